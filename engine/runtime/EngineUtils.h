#pragma once
// The engine's small library of character, string, path, text-file, token and
// number services. Engine strings are zero-terminated and live on the engine
// heap; case-insensitive comparisons fold ASCII letters only.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "TComplex.h"
#include "TextCompare.h"

// Character tests.
bool IsBlank(int c);  // codes 9 to 13 and 32
bool IsDigit(int c);
bool IsAlpha(int c);
bool IsAlnum(int c);
bool IsLower(int c);

// Result-vector flags: bit 0 real, bit 1 complex.
inline bool IsRealVector(int flags) { return (flags & 1) != 0; }
inline bool IsComplexVector(int flags) { return (flags & 2) != 0; }
inline double RealPart(const TComplex& c) { return c.Real; }
inline double ImagPart(const TComplex& c) { return c.Imag; }

// Text files: a class-library style text file over a C stream.
class TTextFile {
public:
  TTextFile() = default;
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;
  ~TTextFile() { Close(); }
  bool IsOpen() const { return Handle != nullptr; }
  void Close();
  // Next line without its line end (CR LF or LF); false at end of file. A
  // file whose first line end is a CR alone was written with CR line ends
  // (an old Mac editor): there each CR ends a line. Elsewhere a CR is text.
  bool ReadLine(std::string& line);
  bool Write(const std::string& text);
  std::FILE* Handle = nullptr;

private:
  enum class TLineEnds { Unknown, LineFeed, CarriageReturn };
  TLineEnds LineEnds = TLineEnds::Unknown;
};

bool OpenTextForRead(TTextFile& file, const std::string& name);
bool OpenTextForWrite(TTextFile& file, const std::string& name);
bool OpenTextForAppend(TTextFile& file, const std::string& name);
void DeleteFileQuiet(const std::string& name);
bool FileExists(const std::string& name);

// Paths: both "\" and "/" separate folders in names read from decks.
void StripTrailingBackslash(std::string& path);
std::string ResolveRelativePath(const std::string& netlistName, const std::string& fileName);

// Strings.
bool IsPrefix(const char* prefix, const char* text);
char* CopyString(const char* text);
char* CopyPascalString(const std::string& text);
// Puts a copy of text in slot and frees what slot held. The copy comes first:
// when it fails (out of memory raises), slot still holds its old text, so
// whatever frees it later frees a live block.
void ReplaceEngineString(char*& slot, const std::string& text);
bool StrSubstr(const char* pattern, const char* text);
// Appends in place: the text must have room for one more character.
void AppendChar(char* text, char c);
int ParseInt(const char* text);
bool TryStrToInt(const std::string& text, int& value);
bool TryStrToFloat(const std::string& text, float& value);
int CiCompare(const char* a, const char* b);
bool CiPrefixN(const char* a, const char* b, int n);
bool CiPrefix(const char* prefix, const char* text);
const char* CiStrSubstr(const char* text, const char* pattern);
const char* CiIndex(const char* text, char c);
const char* CiRIndex(const char* text, char c);
const char* StrIndex(const char* text, char c);
bool SameCString(const char* a, const char* b);
bool StrEqual(const std::string& a, const std::string& b);
void CopyBytes(const void* source, void* destination, std::size_t count);
void ZeroBytes(void* block, std::size_t count);
void StrNCopy(char* destination, const char* source, std::size_t n);
char* StrTok(char* text, const char* delimiters);
bool ReplaceColons(char* text);

// Tokenizers. Tokens have no length limit.
char* NextToken(const char*& cursor);
bool NextTokenStr(std::string& text, std::string& token);
bool LastTokenStr(std::string& text, std::string& token);

// Number reading.
float StrToFloatScaled(const std::string& text);
double ReadNumberStr(const char* text, bool& error);

// Module state of this unit.
struct EngineUtilsState {
  char* StrTokPosition = nullptr;
};
void ResetEngineUtils();
