#pragma once
// The SimCode source reader: reads a model text line by line from the model
// library (a line is read in pieces of at most 254 characters) and cuts it
// into tokens. "#" anywhere ends the model text, since the next model's header
// starts with it.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// The upper-case keywords, in the order the language lists them.
enum TSimCodeKeyword : int {
  kwNone = -1,
  kwINPUTS,
  kwOUTPUTS,
  kwINTEGERS,
  kwREALS,
  kwTIMES,
  kwPWR_GND_PINS,
  kwSUPPLY_MIN_MAX,
  kwVIL_VIH_PERCENT,
  kwVIL_VIH_VALUE,
  kwVOL_VOH_MIN,
  kwIO_PAIRS,
  kwSTATE,
  kwSTATE_BIT,
  kwLEVEL,
  kwSTRENGTH,
  kwCAPACITANCE,
  kwLOAD,
  kwDRIVE,
  kwDELAY,
  kwCASE,
  kwNO_CHANGE,
  kwIF,
  kwTHEN,
  kwELSE,
  kwBEGIN,
  kwEND,
  kwWHILE,
  kwDO,
  kwGOTO,
  kwGOSUB,
  kwRETURN,
  kwEXIT,
  kwTABLE,
  kwEXT_TABLE,
  kwSETUP_HOLD,
  kwRECOVER,
  kwWIDTH,
  kwFREQUENCY,
  kwPROMPT,
  kwMESSAGE,
  kwSTEP_ON,
  kwSTEP_OFF,
  kwEVENT,
  kwVALUE,
  kwCHANGED,
  kwCHANGED_LH,
  kwCHANGED_LX,
  kwCHANGED_HL,
  kwCHANGED_HX,
  kwCHANGED_LZ,
  kwCHANGED_ZL,
  kwCHANGED_ZH,
  kwCHANGED_ZX,
  kwCHANGED_HZ,
  kwCHANGE_TIME,
  kwWIDTH_TIME,
  kwNUMBER,
  kwREAD_DATA,
  kwSELECT_VALUE,
  kwMIN_TYP_MAX,
  kwPWL_TABLE,
  kwPARAM_SET,
  kwINSTANCE,
  kwPOW,
  kwABS,
  kwSQRT,
  kwEXP,
  kwLOG,
  kwLOG10,
  kwSIN,
  kwCOS,
  kwTAN,
  kwASIN,
  kwACOS,
  kwATAN,
  kwHSIN,
  kwHCOS,
  kwHTAN,
  kwCount
};

enum class TSimCodeTokenKind { End, Identifier, Label, Keyword, Integer, Real, String, Symbol };

struct TSimCodeToken {
  TSimCodeTokenKind Kind = TSimCodeTokenKind::End;
  std::string Text;  // identifiers and labels (with the colon), symbols, string contents
  int Keyword = kwNone;
  int32_t Integer = 0;
  double Real = 0.0;
  int Column = 0;  // where the token starts in the reader's current line
  bool Is(const char* symbol) const { return Kind == TSimCodeTokenKind::Symbol && Text == symbol; }
  bool IsKeyword(int keyword) const { return Kind == TSimCodeTokenKind::Keyword && Keyword == keyword; }
  bool IsNumber() const { return Kind == TSimCodeTokenKind::Integer || Kind == TSimCodeTokenKind::Real; }
  double Number() const { return Kind == TSimCodeTokenKind::Integer ? Integer : Real; }
};

// A compile error; the reader keeps the line and the token at fault.
struct TSimCodeError {
  int Number = 0;
};

// Module state of the reader, reset when an engine run begins.
struct SimCodeReaderState {
  int Errors = 0;
  int Line = 0;
  long Position = -1;  // stream offset where the model text starts
  long Mark = 0;
  bool Eof = false;
};
SimCodeReaderState& SimCodeReader();
void ResetSimCodeState();

class TSimCodeReader {
public:
  // Reads from the stream's present position; firstLine is the number of
  // library lines before the model text.
  TSimCodeReader(std::FILE* stream, int firstLine);
  // Back to where the model text starts, for the next pass.
  void Restart();
  TSimCodeToken Next();
  const TSimCodeToken& Peek();
  // The line the last token came from, and its number counted from 1 in the file.
  const std::string& Line() const { return line_; }
  int LineNumber() const { return SimCodeReader().Line; }
  int TokenColumn() const { return tokenColumn_; }
  // Called whenever a new line is started, with its number and text.
  std::function<void(int, const std::string&)> OnNewLine;

private:
  bool ReadLine();
  TSimCodeToken Scan();
  TSimCodeToken ScanNumber();
  std::FILE* stream_;
  int firstLine_;
  std::string line_;
  std::size_t at_ = 0;
  bool lineRead_ = false;
  bool hasPeek_ = false;
  TSimCodeToken peek_;
  int tokenColumn_ = 0;
};

const char* SimCodeKeywordName(int keyword);
