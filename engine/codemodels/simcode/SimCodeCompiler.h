#pragma once
// The SimCode compiler: two passes over one model text. Pass 1 enters the
// declarations, labels and literal constants and counts the words every
// statement takes; pass 2 emits the instruction words of the program record.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "SimCodeProgram.h"
#include "SimCodeReader.h"
#include "SimCodeSymbols.h"

// Where the compiler writes its listing and compiled text.
struct TSimCodeOutput {
  std::string CompileFolder;  // resolved already; empty: nowhere
  bool CreateCompiledOutput = false;
  std::string CompiledTextFile;  // the ".bin" file of library mode
  // Both the listing and the compiled text are written only when compiled
  // output is on and a folder is set.
  bool Wanted() const { return CreateCompiledOutput && !CompileFolder.empty(); }
};

// What a failed or finished compilation leaves for the caller's report.
struct TSimCodeCompileReport {
  int Line = 0;            // number of the line at fault, from 1 in the file
  std::string SourceLine;  // that line as read
  int Column = 0;          // where the offending token starts in it
  std::string ListingFile;
  std::vector<std::string> Unreferenced;  // lines for the simulation listing
};

enum { kSimCodeModeXSimCode = 1 };

struct TSimCodeExpressionState;
struct TSimCodeItemRule;

// Compiles the model text at the stream's position into program. n_in and
// n_out of program are the device's pins (in library mode they become the
// declared ones). Answers 0 or the error number.
int CompileSimCode(int mode, std::FILE* stream, TSimCodeProgram& program, bool libraryMode, int firstLine,
                   const std::string& fileName, const std::string& modelName, const TSimCodeOutput& output,
                   TSimCodeCompileReport& report);

// The source-line report of a compile error: "%s on line %d:\r%s%s".
std::string SimCodeSourceLineReport(int error, const TSimCodeCompileReport& report);

class TSimCodeCompiler {
public:
  TSimCodeCompiler(int mode, std::FILE* stream, TSimCodeProgram& program, bool libraryMode, int firstLine,
                   const std::string& fileName, const std::string& modelName, const TSimCodeOutput& output);
  ~TSimCodeCompiler();
  int Run(TSimCodeCompileReport& report);

private:
  struct TBlock {
    int Kind;        // the keyword that opened it: IF, ELSE or WHILE
    int TargetWord;  // the word to point past the block
    int Loop;        // a WHILE's opcode address
  };
  struct TValueRef {
    int Number = 0;
    int Kind = 0;  // skShort or skReal
    bool Literal = false;
    double Value = 0.0;
  };
  struct TPinList {
    bool ShortVars = false;
    std::vector<int> Numbers;
  };

  // passes
  void PreScanLibraryPins();
  void CreatePredefined();
  void Pass(int pass);
  void Statement(const TSimCodeToken& token);
  void Finish(TSimCodeCompileReport& report);

  // declarations and header directives
  void PinDeclaration(bool inputs);
  void VariableDeclaration(bool reals);
  void TimesDeclaration();
  void LabelDefinition(const TSimCodeToken& token);
  void HeaderDirective(int keyword);
  void IoPairs();

  // statements
  void Assignment(const TSimCodeToken& token);
  void StateLike(int keyword);
  void StateBit();
  void Capacitance();
  void Load();
  void Drive();
  void Delay();
  void DelayCases(const TPinList& pins);
  void NoChange();
  void If();
  void While();
  void Else();
  void End();
  void Jump(int opcode);
  void Table(bool extended);
  void TimingCheck(int keyword);
  void PromptOrMessage(int opcode);

  // expressions and operands (SimCodeExpression.cpp)
  void Expression(bool real, bool stopAtClose);
  void Operand();
  void FunctionOperand(int keyword);
  void ChangedOperand(int keyword);
  void ListOperand(int keyword);

  // helpers
  int Emit(int word);
  void Patch(int address, int word) { code_[static_cast<std::size_t>(address)] = static_cast<int16_t>(word); }
  int Here() const { return static_cast<int>(code_.size()); }
  [[noreturn]] void Fail(int error);
  TSimCodeToken Expect(const char* symbol, int error);
  void ExpectKeyword(int keyword, int error);
  void EndOfStatement();
  bool TakeIf(const char* symbol);
  void SkipCommas();
  double SignedNumber(int error);
  int Constant(double value);
  int HiddenBlock(int size);
  void AddSymbol(const TSimCodeSymbol& symbol);
  TSimCodeSymbol* Lookup(const std::string& name, uint16_t mask) { return symbols_.Find(name, mask); }
  TSimCodeSymbol* PeekSymbol(uint16_t mask);
  TPinList OutputList(std::size_t max = 0);
  TValueRef Value(bool allowShort = true);
  std::vector<std::optional<TValueRef>> ItemList(std::span<const TSimCodeItemRule> rules, int unknown);
  void EmitPins(const std::vector<int>& numbers);
  void ArrayElement(const TSimCodeSymbol& array, int literalOpcode, int variableOpcode);
  int InputOrShort(int error, int& kind);
  std::string NameBeforeColon(int error);
  void PackedText(const std::string& text);
  static std::string Unescape(const std::string& text);
  void WriteListingWords();

  int mode_;
  TSimCodeReader reader_;
  TSimCodeProgram& program_;
  bool libraryMode_;
  std::string fileName_, modelName_;
  TSimCodeOutput output_;
  TSimCodeSymbols symbols_;
  std::vector<int16_t> code_;
  std::vector<TBlock> blocks_;
  std::vector<int16_t> ioPairs_;
  int pass_ = 1;
  int inputs_ = 0, outputs_ = 0;
  int nextShort_ = 0, nextReal_ = 0;
  uint16_t directives_ = 0;
  int lastStatement_ = kwNone;
  int blockCounter_ = 0;
  std::FILE* listing_ = nullptr;
  int listedWords_ = 0;
  TSimCodeExpressionState* expression_ = nullptr;  // the expression being compiled
};
