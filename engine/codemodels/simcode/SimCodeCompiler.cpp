/*
 * Turns SimCode source text into 16-bit code words and filled variable tables in two passes. Pass
 * 1 collects symbols, label addresses and sizes; the program arrays are then allocated and seeded,
 * and pass 2 emits the words again with the labels known. Both passes run the same statement
 * handlers, so a handler must emit the same number of words and settle on the same variable
 * numbers each time. Errors are thrown as numbers and caught in Run, which records the source
 * position. Forward targets of blocks are patched when the block's end is reached.
 */
#include "SimCodeCompiler.h"

#include <algorithm>
#include <array>

#include "SimCodeErrors.h"
#include "TextCompare.h"
#include "runtime/NumberFormat.h"

namespace {

// The limit covers everything kept as a real: predefined values, pin times, declared variables,
// TIMES lists, literals and hidden blocks.
constexpr int kMaxReals = 256;
// Variable numbers travel in signed 16-bit code words.
constexpr int kMaxShorts = 32768;
// Limits how many IF and WHILE blocks may be open at once, not how many a program contains.
constexpr std::size_t kMaxBlocks = 255;
constexpr int kPredefinedShorts = 10;
constexpr int kPredefinedReals = 13;

// A name's position is its variable number, so reordering the list would change which short the
// compiled code reads.
constexpr std::array<const char*, kPredefinedShorts> kShortNames = {"tp_param", "tt_param",  "ld_param",   "drv_param",
                                                                    "i_param",  "vth_param", "user_param", "warn_param",
                                                                    "init_sim", "tran_pin"};
// Positions are variable numbers here too. The per-pin reals start right after these 13, where the
// timing checks look for them.
constexpr std::array<const char*, kPredefinedReals> kRealNames = {
    "present_time", "previous_time", "pwr_param", "gnd_param", "vil_param", "vih_param", "vol_param",
    "voh_param",    "v3s_param",     "rol_param", "roh_param", "r3s_param", "sim_temp"};

// The flag bits each header directive sets.
struct TDirective {
  int Keyword;
  uint16_t Flags;
};
// Header directives look up their flags here, and a flag already set makes a directive a
// duplicate. VIL_VIH_VALUE sets two flags, so either of them is enough to reject it.
constexpr TDirective kDirectives[] = {
    {kwPWR_GND_PINS, scfPwrGndPins},       {kwSUPPLY_MIN_MAX, scfSupplyMinMax},
    {kwVIL_VIH_PERCENT, scfVilVihPercent}, {kwVIL_VIH_VALUE, scfVilValue | scfVihValue},
    {kwVOL_VOH_MIN, scfVolVohMin},         {kwIO_PAIRS, scfIoPairs},
};

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + "/" + name;
}

}  // namespace

TSimCodeCompiler::TSimCodeCompiler(int mode, std::FILE* stream, TSimCodeProgram& program, bool libraryMode,
                                   int firstLine, const std::string& fileName, const std::string& modelName,
                                   const TSimCodeOutput& output)
    : mode_(mode),
      reader_(stream, firstLine),
      program_(program),
      libraryMode_(libraryMode),
      fileName_(fileName),
      modelName_(modelName),
      output_(output) {}

// Finish closes the listing and clears the pointer, so a stream is left here only when an error
// ended the compilation early.
TSimCodeCompiler::~TSimCodeCompiler() {
  if (listing_) std::fclose(listing_);
}

// Control does not return from here. Callers rely on that and use a symbol pointer right after a
// failed lookup would have thrown.
void TSimCodeCompiler::Fail(int error) { throw TSimCodeError{error}; }

// Returns the index of the word just added, which If, While and Else keep for patching. Values are
// cut to 16 bits.
int TSimCodeCompiler::Emit(int word) {
  code_.push_back(static_cast<int16_t>(word));
  return Here() - 1;
}

// The token is taken before it is tested, so on a mismatch the reader stands at the offending
// token when Run records the position.
TSimCodeToken TSimCodeCompiler::Expect(const char* symbol, int error) {
  TSimCodeToken token = reader_.Next();
  if (!token.Is(symbol)) Fail(error);
  return token;
}

void TSimCodeCompiler::ExpectKeyword(int keyword, int error) {
  if (!reader_.Next().IsKeyword(keyword)) Fail(error);
}

void TSimCodeCompiler::EndOfStatement() { Expect(";", 38); }

bool TSimCodeCompiler::TakeIf(const char* symbol) {
  if (!reader_.Peek().Is(symbol)) return false;
  reader_.Next();
  return true;
}

// Commas are optional separators: lists written as a b, a,b and a,,b read the same.
void TSimCodeCompiler::SkipCommas() {
  while (TakeIf(",")) {
  }
}

// The minus sign is a token of its own and at most one is accepted.
double TSimCodeCompiler::SignedNumber(int error) {
  const bool negative = TakeIf("-");
  const TSimCodeToken token = reader_.Next();
  if (!token.IsNumber()) Fail(error);
  return negative ? -token.Number() : token.Number();
}

void TSimCodeCompiler::AddSymbol(const TSimCodeSymbol& symbol) {
  if (const int error = symbols_.Add(symbol)) Fail(error);
}

// Literals share one hidden constant real per printed value.
int TSimCodeCompiler::Constant(double value) {
  // The leading # marks compiler-made symbols, which Finish leaves out of its list of unreferenced
  // variables.
  std::string name = "#";
  name += FormatGeneral(value, 6);
  // In pass 2 each literal is found here again, so no real is added after the arrays were sized.
  // Literals with the same formatted text share the value of the first one.
  if (TSimCodeSymbol* s = symbols_.Find(name, skReal)) return s->Index;
  if (nextReal_ + 1 > kMaxReals) Fail(27);
  TSimCodeSymbol s;
  s.Name = name;
  s.Kind = skReal;
  s.Index = nextReal_++;
  s.Initial = value;
  s.Size = 1;
  AddSymbol(s);
  return s.Index;
}

// The working reals of a LOAD or FREQUENCY statement, numbered per model.
int TSimCodeCompiler::HiddenBlock(int size) {
  // The counter restarts with each pass, so the nth block has the same name in both and pass 2
  // finds the numbers reserved in pass 1.
  std::string name = "#LD";
  name += std::to_string(blockCounter_++);
  if (TSimCodeSymbol* s = symbols_.FindQuiet(name)) return s->Index;
  if (nextReal_ + size > kMaxReals) Fail(27);
  TSimCodeSymbol s;
  s.Name = name;
  s.Kind = skReal;
  s.Index = nextReal_;
  s.Size = size;
  nextReal_ += size;
  AddSymbol(s);
  return s.Index;
}

// Looks at the next token without taking it, so a caller can choose how to parse it. A token that
// is no identifier, an unknown name and a symbol of another kind all give null.
TSimCodeSymbol* TSimCodeCompiler::PeekSymbol(uint16_t mask) {
  const TSimCodeToken& token = reader_.Peek();
  if (token.Kind != TSimCodeTokenKind::Identifier) return nullptr;
  TSimCodeSymbol* s = symbols_.FindQuiet(token.Text);
  return s && (s->Kind & mask) ? s : nullptr;
}

void TSimCodeCompiler::CreatePredefined() {
  for (int k = 0; k < kPredefinedShorts; ++k) AddSymbol({kShortNames[k], k, skShort, 0, 1, 0.0, {}});
  for (int k = 0; k < kPredefinedReals; ++k) AddSymbol({kRealNames[k], k, skReal, 0, 1, 0.0, {}});
}

// Library mode: the text declares its own pins, which a device must have.
void TSimCodeCompiler::PreScanLibraryPins() {
  int counts[2] = {0, 0};
  const int missing[2][3] = {{93, 50, 38}, {94, 5, 38}};
  for (int k = 0; k < 2; ++k) {
    if (!reader_.Next().IsKeyword(k == 0 ? kwINPUTS : kwOUTPUTS)) Fail(missing[k][0]);
    for (;;) {
      SkipCommas();
      if (reader_.Peek().Kind != TSimCodeTokenKind::Identifier) break;
      reader_.Next();
      ++counts[k];
    }
    // The offending token is taken first so that the reported column points at it.
    if (counts[k] == 0) {
      reader_.Next();
      Fail(missing[k][1]);
    }
    EndOfStatement();
  }
  // The device may have more pins than the text declares, but not fewer. With 4 device inputs, a
  // text declaring 3 lowers n_in to 3, while one declaring 5 fails.
  if (program_.n_in < counts[0]) Fail(95);
  if (program_.n_out < counts[1]) Fail(96);
  program_.n_in = counts[0];
  program_.n_out = counts[1];
  reader_.Restart();
}

int TSimCodeCompiler::Run(TSimCodeCompileReport& report) {
  int error = 0;
  try {
    // The pin scan must come first, because it can lower the pin counts from which the first free
    // variable numbers are computed.
    if (libraryMode_) PreScanLibraryPins();
    CreatePredefined();
    // Shorts hold the 10 predefined ones, then one per input and output. Reals hold the 13
    // predefined ones, then one per input, one per output and a second one per input. With 3
    // inputs and 2 outputs, declared variables start at short 15 and real 21.
    nextShort_ = 10 + program_.n_in + program_.n_out;
    nextReal_ = 13 + 2 * program_.n_in + program_.n_out;
    Pass(1);
    if (!blocks_.empty()) Fail(34);
    program_.flags = directives_;
    program_.code_len = Here();
    program_.n_shorts = nextShort_;
    program_.n_reals = nextReal_;
    // Pass 1 has fixed all the counts by now, so the arrays can be allocated and the initial
    // values stored. Pass 2 must not need more room than this.
    AllocSimCodeArrays(program_);
    for (const TSimCodeSymbol& s : symbols_.All()) {
      if ((s.Kind & (skShort | skShortArray)) && s.Index >= kPredefinedShorts)
        for (int k = 0; k < s.Size; ++k) program_.shorts[s.Index + k] = static_cast<int16_t>(s.Initial);
      if (s.Kind & skReal) program_.reals[s.Index] = s.Initial;
      if (s.Kind & skTimes)
        for (std::size_t k = 0; k < s.Values.size(); ++k) program_.reals[s.Index + static_cast<int>(k)] = s.Values[k];
    }
    reader_.Restart();
    // The model name becomes part of the listing's file name, so a name with a path separator or
    // two dots gets no listing.
    if (!libraryMode_ && output_.Wanted() && modelName_.find_first_of("/\\") == std::string::npos &&
        modelName_.find("..") == std::string::npos) {
      report.ListingFile = JoinPath(output_.CompileFolder, modelName_ + " simlist.txt");
      listing_ = std::fopen(report.ListingFile.c_str(), "wb");
      // If the listing cannot be opened, compilation simply goes on without it. The hook first
      // writes the words still waiting, so they appear under the source line that produced them.
      if (listing_)
        reader_.OnNewLine = [this](int number, const std::string& line) {
          WriteListingWords();
          std::string text = line;
          if (!text.empty() && text.back() == '\n') text.pop_back();
          if (!text.empty() && text.back() == '\r') text.pop_back();
          std::fprintf(listing_, "\r\n%d:\t%s\r\n", number, text.c_str());
        };
    }
    Pass(2);
    // No further line follows the last one to trigger the hook, so its words are written here.
    WriteListingWords();
    // Declarations and labels leave lastStatement_ alone, so they may follow the final RETURN or
    // EXIT. An assignment resets it and fails here.
    if (lastStatement_ != kwRETURN && lastStatement_ != kwEXIT) Fail(70);
    // Any header directive requires PWR_GND_PINS to be present as well.
    if (directives_ && !(directives_ & scfPwrGndPins)) Fail(78);
    Finish(report);
  } catch (const TSimCodeError& e) {
    error = e.Number;
    ++SimCodeReader().Errors;
    // The position is read from the reader while it still stands where the error was thrown.
    report.Line = reader_.LineNumber();
    report.SourceLine = reader_.Line();
    report.Column = reader_.TokenColumn();
  }
  reader_.OnNewLine = nullptr;
  symbols_.Clear();
  if (error) return error;
  if (libraryMode_) return 0;
  // The declared pins must match the device exactly. Library mode is exempt, since its counts were
  // taken from the text.
  return program_.src_in == program_.n_in && program_.src_out == program_.n_out ? 0 : 69;
}

// listedWords_ remembers how far the listing has got, so each call prints only the new words. A
// block target is printed as it stands at that moment, which is 0 if it is patched later.
void TSimCodeCompiler::WriteListingWords() {
  if (!listing_) return;
  for (; listedWords_ < Here(); ++listedWords_) {
    const int word = code_[static_cast<std::size_t>(listedWords_)];
    std::fprintf(listing_, "\t[%d]:\t0x%.4X -> %d\r\n", listedWords_, static_cast<unsigned>(word & 0xffff), word);
  }
}

void TSimCodeCompiler::Finish(TSimCodeCompileReport& report) {
  program_.src_in = inputs_;
  program_.src_out = outputs_;
  // The array was sized by pass 1 and the words come from pass 2, so the copy is bounded by both
  // lengths.
  for (int k = 0; k < program_.code_len && k < Here(); ++k) program_.code[k] = code_[static_cast<std::size_t>(k)];
  // Outputs without a pair, and the extra entry after the last output, hold -1.
  if (program_.io_pairs)
    for (int k = 0; k <= program_.n_out; ++k)
      program_.io_pairs[k] = k < static_cast<int>(ioPairs_.size()) ? ioPairs_[static_cast<std::size_t>(k)] : -1;
  std::FILE* out = nullptr;
  // Append mode lets several library models collect in one compiled text file. Outside library
  // mode the compiled form goes to the end of the listing, if there is one.
  if (libraryMode_ && output_.Wanted()) out = std::fopen(output_.CompiledTextFile.c_str(), "ab");
  if (!libraryMode_) out = listing_;
  if (out) WriteCompiledSimCode(out, modelName_, program_);
  if (out && out != listing_) std::fclose(out);
  if (listing_) {
    std::fclose(listing_);
    // Cleared so that the destructor does not close the stream a second time.
    listing_ = nullptr;
  }
  // Declared variables that nothing reads or writes.
  std::string line = "Unreferenced variable(s) in func: ";
  line += modelName_;
  line += "\rsimcode file: ";
  line += fileName_;
  line += '\r';
  std::size_t limit = line.size() + 40;
  bool any = false;
  for (const TSimCodeSymbol& s : symbols_.All()) {
    // Hidden symbols, used variables and kinds that are not variables are passed over; the next
    // test drops the predefined ones by number.
    if (s.Name[0] == '#' || s.References > 0 || !(s.Kind & (skShort | skReal | skShortArray | skRealArray))) continue;
    if ((s.Kind & (skShort | skReal)) && s.Index < (s.Kind & skShort ? kPredefinedShorts : kPredefinedReals)) continue;
    std::string item = " ";
    item += s.Name;
    if (s.Kind & (skShortArray | skRealArray)) item += '[', item += std::to_string(s.Size), item += ']';
    item += ",";
    if (line.size() + item.size() > limit) {
      report.Unreferenced.push_back(line);
      line.clear();
      limit = 40;
    }
    line += item;
    any = true;
  }
  if (any) {
    // The last character is the comma of the final item, which becomes the full stop.
    line.back() = '.';
    report.Unreferenced.push_back(line);
  }
}

// Everything counted per pass starts afresh, but the symbols and the next free variable numbers
// are kept. Pass 2 depends on those results of pass 1.
void TSimCodeCompiler::Pass(int pass) {
  pass_ = pass;
  code_.clear();
  blocks_.clear();
  ioPairs_.assign(static_cast<std::size_t>(program_.n_out) + 1, -1);
  inputs_ = outputs_ = 0;
  directives_ = 0;
  lastStatement_ = kwNone;
  blockCounter_ = 0;
  listedWords_ = 0;
  for (;;) {
    const TSimCodeToken token = reader_.Next();
    if (token.Kind == TSimCodeTokenKind::End) break;
    Statement(token);
  }
}

void TSimCodeCompiler::Statement(const TSimCodeToken& token) {
  // Labels, and the declarations handled further down, return before lastStatement_ is set, so
  // Run's test for a closing RETURN or EXIT looks past them.
  if (token.Kind == TSimCodeTokenKind::Label) return LabelDefinition(token);
  if (token.Kind == TSimCodeTokenKind::Identifier) {
    lastStatement_ = kwNone;
    return Assignment(token);
  }
  if (token.Kind != TSimCodeTokenKind::Keyword) Fail(30);
  const int keyword = token.Keyword;
  switch (keyword) {
    case kwINPUTS:
    case kwOUTPUTS: PinDeclaration(keyword == kwINPUTS); return;
    case kwINTEGERS:
    case kwREALS: VariableDeclaration(keyword == kwREALS); return;
    case kwTIMES: TimesDeclaration(); return;
    case kwPWR_GND_PINS:
    case kwSUPPLY_MIN_MAX:
    case kwVIL_VIH_PERCENT:
    case kwVIL_VIH_VALUE:
    case kwVOL_VOH_MIN:
    case kwIO_PAIRS: HeaderDirective(keyword); return;
    default: break;
  }
  lastStatement_ = keyword;
  switch (keyword) {
    case kwSTATE:
    case kwLEVEL:
    case kwSTRENGTH: StateLike(keyword); return;
    case kwSTATE_BIT: StateBit(); return;
    case kwCAPACITANCE: Capacitance(); return;
    case kwLOAD: Load(); return;
    case kwDRIVE: Drive(); return;
    case kwDELAY: Delay(); return;
    case kwNO_CHANGE: NoChange(); return;
    case kwIF: If(); return;
    case kwWHILE: While(); return;
    case kwELSE: Else(); return;
    case kwEND: End(); return;
    case kwGOTO: Jump(0x2000); return;
    case kwGOSUB: Jump(0x2100); return;
    case kwRETURN:
      Emit(0x2200);
      EndOfStatement();
      return;
    case kwEXIT:
      Emit(0x2300);
      EndOfStatement();
      return;
    case kwSTEP_ON:
      Emit(0x3a00);
      EndOfStatement();
      return;
    case kwSTEP_OFF:
      Emit(0x3a01);
      EndOfStatement();
      return;
    case kwTABLE:
    case kwEXT_TABLE: Table(keyword == kwEXT_TABLE); return;
    case kwSETUP_HOLD:
    case kwRECOVER:
    case kwWIDTH:
    case kwFREQUENCY: TimingCheck(keyword); return;
    case kwPROMPT: PromptOrMessage(0x3800); return;
    case kwMESSAGE: PromptOrMessage(0x3900); return;
    case kwEVENT:
      Emit(0x3c00);
      Expect("=", 43);
      Expression(true, false);
      EndOfStatement();
      return;
    default: Fail(30);
  }
}

// Symbols are added in pass 1 only, but the pins are counted in both passes because Finish reports
// the counts of pass 2. Several declarations of one kind continue the same numbering.
void TSimCodeCompiler::PinDeclaration(bool inputs) {
  int declared = 0;
  for (;;) {
    SkipCommas();
    if (reader_.Peek().Kind != TSimCodeTokenKind::Identifier) break;
    const TSimCodeToken name = reader_.Next();
    if (pass_ == 1)
      AddSymbol(
          {name.Text, inputs ? inputs_ : outputs_, static_cast<uint16_t>(inputs ? skInput : skOutput), 0, 1, 0.0, {}});
    (inputs ? inputs_ : outputs_)++;
    ++declared;
  }
  if (declared == 0) {
    reader_.Next();
    Fail(inputs ? 50 : 5);
  }
  EndOfStatement();
}

// A declaration takes either an array size or an initial value, not both. The variable numbers
// advance in pass 1 only.
void TSimCodeCompiler::VariableDeclaration(bool reals) {
  int declared = 0;
  for (;;) {
    SkipCommas();
    if (reader_.Peek().Is(";")) break;
    const TSimCodeToken name = reader_.Next();
    if (name.Kind != TSimCodeTokenKind::Identifier) Fail(41);
    TSimCodeSymbol s;
    s.Name = name.Text;
    s.Kind = reals ? skReal : skShort;
    s.Size = 1;
    if (TakeIf("[")) {
      const TSimCodeToken size = reader_.Next();
      if (size.Kind != TSimCodeTokenKind::Integer || size.Integer < 1) Fail(39);
      s.Size = size.Integer;
      s.Kind = reals ? skRealArray : skShortArray;
      Expect("]", 85);
    } else if (TakeIf("=")) {
      const bool negative = TakeIf("-");
      const TSimCodeToken value = reader_.Next();
      // The literal must match the declared type: an integer literal is rejected for a real
      // variable, and a real one for an integer.
      if (value.Kind != (reals ? TSimCodeTokenKind::Real : TSimCodeTokenKind::Integer)) Fail(reals ? 40 : 39);
      s.Initial = negative ? -value.Number() : value.Number();
    }
    int& counter = reals ? nextReal_ : nextShort_;
    s.Index = counter;
    if (pass_ == 1) {
      // Comparing the size with the room left avoids adding a huge declared size to the counter,
      // which could overflow int.
      if (s.Size > (reals ? kMaxReals : kMaxShorts) - counter) Fail(reals ? 27 : 31);
      AddSymbol(s);
      counter += s.Size;
    }
    ++declared;
  }
  if (declared == 0) {
    reader_.Next();
    Fail(41);
  }
  EndOfStatement();
}

void TSimCodeCompiler::TimesDeclaration() {
  const TSimCodeToken name = reader_.Next();
  if (name.Kind != TSimCodeTokenKind::Identifier) Fail(54);
  Expect("=", 43);
  TSimCodeSymbol s;
  s.Name = name.Text;
  s.Kind = skTimes;
  // The values occupy consecutive reals from this number on. SignedNumber creates no constants, so
  // nothing can take a number in between.
  s.Index = nextReal_;
  for (;;) {
    SkipCommas();
    if (reader_.Peek().Is(";")) break;
    const double value = SignedNumber(42);
    // Pass 2 numbers from the final count; the limit was checked in pass 1.
    if (pass_ == 1 && s.Index + static_cast<int>(s.Values.size()) + 1 > kMaxReals) Fail(27);
    s.Values.push_back(value);
  }
  if (s.Values.empty()) {
    reader_.Next();
    Fail(42);
  }
  s.Size = static_cast<int>(s.Values.size());
  if (pass_ == 1) {
    AddSymbol(s);
    nextReal_ += s.Size;
  }
  EndOfStatement();
}

void TSimCodeCompiler::LabelDefinition(const TSimCodeToken& token) {
  // The address is the number of words emitted before the label in pass 1. It holds in pass 2 only
  // because the handlers emit equally many words both times.
  if (pass_ == 1) AddSymbol({token.Text, Here(), skLabel, 0, 0, 0.0, {}});
}

void TSimCodeCompiler::HeaderDirective(int keyword) {
  uint16_t flags = 0;
  for (const TDirective& d : kDirectives)
    if (d.Keyword == keyword) flags = d.Flags;
  // Directives are gathered anew in each pass, so only a repetition within the text itself is
  // caught.
  if (directives_ & flags) Fail(77);
  directives_ |= flags;
  Expect("(", 44);
  // IoPairs takes the closing parenthesis and the semicolon itself, so the common ending below
  // must be skipped.
  if (keyword == kwIO_PAIRS) return IoPairs();
  if (keyword == kwPWR_GND_PINS) {
    int* pins[] = {&program_.pwr_pin, &program_.gnd_pin};
    for (int* pin : pins) {
      SkipCommas();
      const TSimCodeToken name = reader_.Next();
      // Only an input that is already declared is found, so in pass 1 the INPUTS statement has to
      // come before this directive.
      TSimCodeSymbol* s = name.Kind == TSimCodeTokenKind::Identifier ? Lookup(name.Text, skInput) : nullptr;
      if (!s) Fail(50);
      *pin = s->Index;
    }
  } else {
    const int count = keyword == kwVOL_VOH_MIN ? 3 : 2;
    double v[3] = {0, 0, 0};
    for (int k = 0; k < count; ++k) {
      SkipCommas();
      v[k] = SignedNumber(9);
      // Percentages must be above 0 and at most 100; they are stored as fractions, so 30 becomes
      // 0.3.
      if (keyword == kwVIL_VIH_PERCENT && (v[k] <= 0 || v[k] > 100)) Fail(71);
    }
    switch (keyword) {
      case kwSUPPLY_MIN_MAX: program_.supply_min = v[0], program_.supply_max = v[1]; break;
      case kwVIL_VIH_PERCENT: program_.vil = v[0] / 100, program_.vih = v[1] / 100; break;
      case kwVIL_VIH_VALUE:
        if (v[0] > v[1]) Fail(90);
        program_.vil = v[0], program_.vih = v[1];
        break;
      default: program_.vol_delta = v[0], program_.voh_delta = v[1], program_.min_swing = v[2]; break;
    }
  }
  Expect(")", 45);
  EndOfStatement();
}

// A name written against its colon arrives as one label token, whose last character is cut off.
// Otherwise the colon is a separate token, and a pin may even be spelled like a keyword.
std::string TSimCodeCompiler::NameBeforeColon(int error) {
  const TSimCodeToken token = reader_.Next();
  if (token.Kind == TSimCodeTokenKind::Label) return token.Text.substr(0, token.Text.size() - 1);
  if (token.Kind != TSimCodeTokenKind::Identifier && token.Kind != TSimCodeTokenKind::Keyword) Fail(error);
  Expect(":", 67);
  return token.Text;
}

void TSimCodeCompiler::IoPairs() {
  for (;;) {
    SkipCommas();
    if (TakeIf(")")) break;
    TSimCodeSymbol* in = Lookup(NameBeforeColon(50), skInput);
    if (!in) Fail(50);
    const TSimCodeToken name = reader_.Next();
    TSimCodeSymbol* out = name.Kind == TSimCodeTokenKind::Identifier ? Lookup(name.Text, skOutput) : nullptr;
    if (!out) Fail(5);
    if (in->Index > program_.n_out) Fail(99);
    // The table is indexed by output and holds the input's number: pairing input 2 with output 0
    // stores 2 in entry 0. If an output is named twice, the later pair wins.
    if (out->Index < static_cast<int>(ioPairs_.size()))
      ioPairs_[static_cast<std::size_t>(out->Index)] = static_cast<int16_t>(in->Index);
  }
  EndOfStatement();
}

// Control flow: IF and WHILE blocks keep the word that must point past them.
void TSimCodeCompiler::If() {
  // The target word sits before the words of the condition, so its index is kept and its value
  // filled in later.
  const int opcode = Emit(0x1b00);
  const int target = Emit(0);
  Expression(false, true);
  ExpectKeyword(kwTHEN, 13);
  const TSimCodeToken next = reader_.Next();
  if (next.IsKeyword(kwGOTO)) {
    // Only after THEN is it known which form this is. The GOTO form gets its own opcode, and its
    // target is the label's address instead of the end of a block.
    Patch(opcode, 0x1c00);
    const TSimCodeToken label = reader_.Next();
    if (label.Kind != TSimCodeTokenKind::Label) Fail(8);
    TSimCodeSymbol* s = Lookup(label.Text, skLabel);
    // In pass 1 the label may still lie ahead, so 0 is stored for the time being. By pass 2 the
    // labels have been collected, and an unknown one is an error.
    if (!s && pass_ == 2) Fail(29);
    Patch(target, s ? s->Index : 0);
    EndOfStatement();
    return;
  }
  if (!next.IsKeyword(kwBEGIN)) Fail(14);
  if (blocks_.size() >= kMaxBlocks) Fail(36);
  blocks_.push_back({kwIF, target, 0});
}

void TSimCodeCompiler::While() {
  const int opcode = Emit(0x1d00);
  const int target = Emit(0);
  Expression(false, true);
  ExpectKeyword(kwDO, 13);
  ExpectKeyword(kwBEGIN, 14);
  if (blocks_.size() >= kMaxBlocks) Fail(36);
  // The opcode's index is kept as well, since End must jump back to it to have the condition
  // tested again.
  blocks_.push_back({kwWHILE, target, opcode});
}

void TSimCodeCompiler::Else() {
  if (blocks_.empty() || blocks_.back().Kind != kwIF) Fail(35);
  // The jump ends the THEN part and must be emitted before the false target is patched. If the
  // jump takes words 20 and 21, a false condition goes to 22, where the ELSE part starts.
  Emit(0x2000);
  const int target = Emit(0);
  Patch(blocks_.back().TargetWord, Here());
  // The ELSE entry replaces the IF entry, so one END closes both parts and a second ELSE for the
  // same IF fails.
  blocks_.back() = {kwELSE, target, 0};
}

void TSimCodeCompiler::End() {
  if (blocks_.empty()) Fail(37);
  EndOfStatement();
  const TBlock block = blocks_.back();
  blocks_.pop_back();
  // The jump back comes before the patch, so a false condition lands behind it. For a loop opening
  // at word 40 whose jump takes words 52 and 53, word 53 holds 40 and word 41 gets 54.
  if (block.Kind == kwWHILE) {
    Emit(0x2000);
    Emit(block.Loop);
  }
  Patch(block.TargetWord, Here());
}

void TSimCodeCompiler::Jump(int opcode) {
  Emit(opcode);
  const TSimCodeToken label = reader_.Next();
  if (label.Kind != TSimCodeTokenKind::Label) Fail(8);
  TSimCodeSymbol* s = Lookup(label.Text, skLabel);
  if (!s && pass_ == 2) Fail(29);
  // An unresolved label in pass 1 still takes its word, which keeps the later addresses the same
  // in both passes.
  Emit(s ? s->Index : 0);
  EndOfStatement();
}

std::string SimCodeSourceLineReport(int error, const TSimCodeCompileReport& report) {
  // For a blank line the search finds nothing, and the minimum turns that result into the line's
  // length, leaving an empty text.
  const std::size_t first = std::min(report.SourceLine.find_first_not_of(" \t"), report.SourceLine.size());
  const std::string line = report.SourceLine.substr(first);
  const std::size_t column = static_cast<std::size_t>(std::max(report.Column, 0));
  // The column counts from the unstripped line, so the removed indent is subtracted. With 2
  // leading blanks and column 6, the first 5 characters are repeated and the caret follows them; a
  // column inside the indent leaves the caret alone.
  const std::size_t upTo = column >= first ? std::min(column - first + 1, line.size()) : 0;
  std::string marked = line.substr(0, upTo);
  while (!marked.empty() && (marked.back() == '\n' || marked.back() == '\r')) marked.pop_back();
  return SimCodeErrorText(error) + " on line " + std::to_string(report.Line) + ":\r" + line + marked + "^";
}

int CompileSimCode(int mode, std::FILE* stream, TSimCodeProgram& program, bool libraryMode, int firstLine,
                   const std::string& fileName, const std::string& modelName, const TSimCodeOutput& output,
                   TSimCodeCompileReport& report) {
  TSimCodeCompiler compiler(mode, stream, program, libraryMode, firstLine, fileName, modelName, output);
  // Returns 0 or an error number. The report's position fields are set only for errors thrown
  // while compiling, not for the final comparison of pin counts.
  return compiler.Run(report);
}
