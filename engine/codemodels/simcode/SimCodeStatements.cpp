// The statements other than declarations and control flow: pins, drive and
// load, delays, tables, timing checks and messages, with their instruction words.

#include "SimCodeCompiler.h"
#include "TextCompare.h"

namespace {

// Lower bound for a literal r0 or r1 in LOAD and DRIVE; it refuses zero and negative resistances
// as well.
constexpr double kMinResistance = 1e-10;
constexpr std::size_t kMaxStateBits = 16;

// The place of a word among names, in any case; -1 when it is none of them.
int FindName(const std::string& text, std::initializer_list<const char*> names) {
  // Callers use the position as a code in the instruction, so the order of the names they pass is
  // part of the compiled format.
  int k = 0;
  for (const char* name : names) {
    if (CiEqual(text, name)) return k;
    ++k;
  }
  return -1;
}

// Upper case only. "U" and "Z" share state 2 and differ in their default strength, 3 and 2.
int StateCode(char c) { return c == 'L' ? 0 : c == 'H' ? 1 : (c == 'U' || c == 'Z') ? 2 : -1; }
int StrengthCode(char c) { return c == 'S' ? 0 : c == 'R' ? 1 : c == 'Z' ? 2 : c == 'U' ? 3 : -1; }
// The strength a literal state has when none is written.
int DefaultStrength(char c) { return c == 'U' ? 3 : c == 'Z' ? 2 : 0; }

}  // namespace

// An item of a LOAD or DRIVE list: its name, and the error a literal value
// below its bound gives.
struct TSimCodeItemRule {
  // kNotNegative accepts zero and kPositive does not, which is the difference between the "t" and
  // "io" items of LOAD.
  enum TBound { kAny, kResistance, kNotNegative, kPositive };
  const char* Name;
  TBound Bound = kAny;
  int Error = 0;
  bool NeedsIoPairs = false;  // else 98
};

namespace {

using enum TSimCodeItemRule::TBound;

// In the order of the instruction's words.
constexpr TSimCodeItemRule kLoadItems[] = {{"v0"},
                                           {"r0", kResistance, 74},
                                           {"v1"},
                                           {"r1", kResistance, 74},
                                           {"t", kNotNegative, 47},
                                           {"io", kPositive, 97, true}};
// Drive tests its required items by their position here and emits them in this order, so a
// reordering changes both.
constexpr TSimCodeItemRule kDriveItems[] = {{"v0"},
                                            {"r0", kResistance, 74},
                                            {"v1"},
                                            {"r1", kResistance, 74},
                                            {"vth"},
                                            {"ttlh", kNotNegative, 75},
                                            {"tthl", kNotNegative, 75}};

// Applied to literals only, as a variable's value is not known until the program runs.
bool BelowBound(TSimCodeItemRule::TBound bound, double v) {
  switch (bound) {
    case kResistance: return v < kMinResistance;
    case kNotNegative: return v < 0;
    case kPositive: return v <= 0;
    case kAny: break;
  }
  return false;
}

}  // namespace

// A list of output pins, or of short variables that hold output numbers.
TSimCodeCompiler::TPinList TSimCodeCompiler::OutputList(std::size_t max) {
  TPinList list;
  for (;;) {
    SkipCommas();
    TSimCodeSymbol* s = PeekSymbol(skOutput | skShort);
    if (!s) break;
    const bool shortVar = s->Kind == skShort;
    // One opcode flag covers the whole list, so pins and short variables cannot be mixed. A change
    // of kind ends the list, and the symbol is left for the caller, which then expects something
    // else.
    if (!list.Numbers.empty() && shortVar != list.ShortVars) break;
    list.ShortVars = shortVar;
    reader_.Next();
    ++s->References;
    list.Numbers.push_back(s->Index);
  }
  if (list.Numbers.empty()) {
    // Takes the offending token first, so that the reader's column points at it when the error is
    // raised.
    reader_.Next();
    Fail(5);
  }
  // A max of 0 means no limit.
  if (max && list.Numbers.size() > max) Fail(92);
  return list;
}

void TSimCodeCompiler::EmitPins(const std::vector<int>& numbers) {
  Emit(static_cast<int>(numbers.size()));
  for (int pin : numbers) Emit(pin);
}

// "(name = value, ...)" up to ")": each item once, a literal within its bound.
std::vector<std::optional<TSimCodeCompiler::TValueRef>> TSimCodeCompiler::ItemList(
    std::span<const TSimCodeItemRule> rules, int unknown) {
  // One place per rule, so the result follows the instruction's order however the items were
  // written. An empty place means that the item was absent, and each caller decides which ones it
  // requires.
  std::vector<std::optional<TValueRef>> items(rules.size());
  Expect("(", 44);
  for (;;) {
    SkipCommas();
    if (TakeIf(")")) break;
    const TSimCodeToken name = reader_.Next();
    std::size_t k = 0;
    while (k < rules.size() && !CiEqual(name.Text, rules[k].Name)) ++k;
    if (k == rules.size() || name.Kind != TSimCodeTokenKind::Identifier) Fail(unknown);
    if (items[k]) Fail(64);
    Expect("=", 43);
    const TValueRef v = Value();
    items[k] = v;
    if (v.Literal && BelowBound(rules[k].Bound, v.Value)) Fail(rules[k].Error);
    // The IO_PAIRS flag has to be set before this item is compiled, since it is tested on the
    // spot.
    if (rules[k].NeedsIoPairs && !(directives_ & scfIoPairs)) Fail(98);
  }
  return items;
}

// "[index]" after an array's name: a literal index within the array, or a
// short variable; the opcodes are those of the two forms.
void TSimCodeCompiler::ArrayElement(const TSimCodeSymbol& array, int literalOpcode, int variableOpcode) {
  const int base = array.Index, size = array.Size;
  Expect("[", 84);
  const TSimCodeToken index = reader_.Next();
  if (index.Kind == TSimCodeTokenKind::Integer) {
    if (index.Integer < 0 || index.Integer >= size) Fail(86);
    Emit(literalOpcode);
    // A literal index is resolved here: with base 10 and size 4, "[3]" emits 13 and "[4]" fails
    // with 86. For a variable the base and the variable's number go out as separate words, because
    // their sum is not known yet.
    Emit(base + index.Integer);
  } else {
    TSimCodeSymbol* v = index.Kind == TSimCodeTokenKind::Identifier ? Lookup(index.Text, skShort) : nullptr;
    if (!v) Fail(39);
    Emit(variableOpcode);
    Emit(base);
    Emit(v->Index);
  }
  Expect("]", 85);
}

// A real operand of DRIVE, LOAD, DELAY and the checks: a literal (as a hidden
// constant), a real variable, a constant group or a short variable holding a
// real's number.
TSimCodeCompiler::TValueRef TSimCodeCompiler::Value(bool allowShort) {
  TValueRef v;
  const TSimCodeToken& t = reader_.Peek();
  // The reader delivers a minus sign as its own symbol, so it has to be accepted here as the start
  // of a literal.
  if (t.IsNumber() || t.Is("-")) {
    v.Literal = true;
    v.Value = SignedNumber(28);
    // A literal gets the number of a constant, so callers emit v.Number the same way for literals
    // and variables. Literal and Value are kept just for their bound checks.
    v.Number = Constant(v.Value);
    v.Kind = skReal;
    return v;
  }
  const TSimCodeToken name = reader_.Next();
  TSimCodeSymbol* s = name.Kind == TSimCodeTokenKind::Identifier
                          ? Lookup(name.Text, static_cast<uint16_t>(skReal | skTimes | (allowShort ? skShort : 0)))
                          : nullptr;
  if (!s) Fail(28);
  v.Number = s->Index;
  // A constant group is reported as skReal, because it is addressed by a real's number like a
  // variable. Only skShort tells the caller that the number names a short.
  v.Kind = s->Kind == skShort ? skShort : skReal;
  return v;
}

int TSimCodeCompiler::InputOrShort(int error, int& kind) {
  const TSimCodeToken t = reader_.Next();
  TSimCodeSymbol* s = t.Kind == TSimCodeTokenKind::Identifier ? Lookup(t.Text, skInput | skShort) : nullptr;
  // Fail must not return: s is used right after it, here and throughout these statements.
  if (!s) Fail(error);
  kind = s->Kind;
  return s->Index;
}

std::string TSimCodeCompiler::Unescape(const std::string& text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    // A backslash at the very end is kept as it is. Before a character other than n, r or t the
    // backslash is dropped and the character stays, so two backslashes give one.
    if (text[k] != '\\' || k + 1 == text.size()) {
      out += text[k];
      continue;
    }
    const char c = text[++k];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
  }
  return out;
}

// A word count, then the characters two per word, low byte first.
void TSimCodeCompiler::PackedText(const std::string& text) {
  // Rounds up: five characters take three words, the last with a zero high byte. Empty text emits
  // just the count 0.
  const std::size_t words = (text.size() + 1) / 2;
  Emit(static_cast<int>(words));
  for (std::size_t k = 0; k < words; ++k) {
    // Going through unsigned char prevents sign extension, which would spill characters from 0x80
    // up into the other byte. "AB" becomes 0x4241.
    const unsigned low = static_cast<unsigned char>(text[2 * k]);
    const unsigned high = 2 * k + 1 < text.size() ? static_cast<unsigned char>(text[2 * k + 1]) : 0;
    Emit(static_cast<int16_t>(low | (high << 8)));
  }
}

void TSimCodeCompiler::Assignment(const TSimCodeToken& token) {
  TSimCodeSymbol* s = Lookup(token.Text, skShort | skReal | skShortArray | skRealArray);
  // An unknown name followed by "=" or "[" was meant as an assignment and gives 46; anything else
  // is no statement at all and gives 30.
  if (!s) Fail(reader_.Peek().Is("=") || reader_.Peek().Is("[") ? 46 : 30);
  const bool real = s->Kind & (skReal | skRealArray);
  const bool array = s->Kind & (skShortArray | skRealArray);
  if (!array) {
    Emit(real ? 0x1a01 : 0x1a00);
    Emit(s->Index);
  } else {
    // An array element with a literal index uses the scalar opcode, since ArrayElement has already
    // turned it into a plain variable number. With base 10, "[2]" compiles to the same target
    // words as scalar number 12.
    ArrayElement(*s, real ? 0x1a01 : 0x1a00, real ? 0x1a04 : 0x1a02);
  }
  Expect("=", 43);
  Expression(array, false);
  EndOfStatement();
}

// STATE, LEVEL and STRENGTH share one layout: opcode, pin list, then an expression if no name was
// given. The opcode's low digit is 0 for an expression, else the name's position plus 1: LEVEL
// with ONE is 0x1202, or 0x1212 when the pins come from short variables.
void TSimCodeCompiler::StateLike(int keyword) {
  const int base = keyword == kwSTATE ? 0x1000 : keyword == kwLEVEL ? 0x1200 : 0x1300;
  const bool strength = keyword == kwSTRENGTH;
  const TPinList pins = OutputList();
  Expect("=", 43);
  int variant = 0;
  const TSimCodeToken& t = reader_.Peek();
  // The parenthesis is only peeked at, because Expression has to read it itself.
  if (!t.Is("(")) {
    const TSimCodeToken word = reader_.Next();
    variant = strength ? FindName(word.Text, {"STRONG", "RESISTIVE", "HI_IMPEDANCE", "UNDETERMINED"})
                       : FindName(word.Text, {"ZERO", "ONE", "UNKNOWN"});
    // The kind is tested as well, so that a quoted "ONE" is refused.
    if (variant < 0 || word.Kind != TSimCodeTokenKind::Identifier) Fail(strength ? 11 : 10);
    ++variant;
  } else if (strength && mode_ != kSimCodeModeXSimCode) {
    // STRENGTH takes an expression in the XSimCode mode alone; elsewhere one of the four names is
    // required.
    Fail(11);
  }
  Emit(base + variant + (pins.ShortVars ? 0x10 : 0));
  EmitPins(pins.Numbers);
  if (variant == 0) Expression(false, false);
  EndOfStatement();
}

void TSimCodeCompiler::StateBit() {
  // More than sixteen pins fail with 92 inside OutputList.
  const TPinList pins = OutputList(kMaxStateBits);
  Expect("=", 43);
  Emit(0x1100 + (pins.ShortVars ? 0x10 : 0));
  EmitPins(pins.Numbers);
  Expression(false, false);
  EndOfStatement();
}

void TSimCodeCompiler::Capacitance() {
  std::vector<int> pins;
  uint16_t kind = 0;
  for (;;) {
    SkipCommas();
    TSimCodeSymbol* s = PeekSymbol(skInput | skOutput);
    if (!s) break;
    reader_.Next();
    // Inputs and outputs have separate opcodes, so one list holds one kind. Mixing them is an
    // error here, where OutputList would merely end its list.
    if (kind && s->Kind != kind) Fail(4);
    kind = s->Kind;
    ++s->References;
    pins.push_back(s->Index);
  }
  if (pins.empty()) {
    reader_.Next();
    Fail(4);
  }
  Expect("=", 43);
  Emit(kind == skOutput ? 0x1410 : 0x1400);
  EmitPins(pins);
  Expression(false, false);
  EndOfStatement();
}

// v0 through r0 (and v1 through r1) after t; io for paired pins.
void TSimCodeCompiler::Load() {
  const TPinList pins = OutputList();
  Expect("=", 43);
  const auto items = ItemList(kLoadItems, 72);
  const bool pair = items[2] && items[3];
  // v0, r0 and t are required; v1 and r1 must be given together or not at all.
  if (!items[0] || !items[1] || !items[4] || items[2].has_value() != items[3].has_value()) Fail(72);
  const int block = HiddenBlock(6);
  // Flags add up: direct pins with v1, r1 and io give 0x1500 + 0x20 + 0x40 = 0x1560.
  Emit(0x1500 + (pins.ShortVars ? 0x10 : 0) + (pair ? 0x20 : 0) + (items[5] ? 0x40 : 0));
  Emit(block);
  // An absent item is written as 0, which is also a valid real's number, so the reader of these
  // words must go by the 0x20 and 0x40 flags.
  for (const auto& item : items) Emit(item ? item->Number : 0);
  Emit(static_cast<int>(pins.Numbers.size()));
  // Each pin is followed by a zero word, which is why EmitPins does not fit here.
  for (int pin : pins.Numbers) Emit(pin), Emit(0);
  EndOfStatement();
}

void TSimCodeCompiler::Drive() {
  const TPinList pins = OutputList();
  Expect("=", 43);
  const auto items = ItemList(kDriveItems, 73);
  // v0, v1, ttlh and tthl are required, while r0, r1 and vth may be left out.
  if (!items[0] || !items[2] || !items[5] || !items[6]) Fail(73);
  Emit(0x1600 + (pins.ShortVars ? 0x10 : 0));
  // -1 cannot be a real's number, so absent items need no opcode flags as they do in Load.
  for (const auto& item : items) Emit(item ? item->Number : -1);
  EmitPins(pins.Numbers);
  EndOfStatement();
}

void TSimCodeCompiler::Delay() {
  const TPinList pins = OutputList();
  Expect("=", 43);
  // Three forms are told apart by the first token: CASE, a parenthesised expression, or a single
  // value.
  if (reader_.Peek().IsKeyword(kwCASE)) return DelayCases(pins);
  const int sv = pins.ShortVars ? 0x10 : 0;
  if (reader_.Peek().Is("(")) {
    Emit(0x1702 + sv);
    // Holds the address behind the expression, patched once the expression's length is known.
    const int after = Emit(0);
    EmitPins(pins.Numbers);
    Expression(true, false);
    Patch(after, Here());
    EndOfStatement();
    return;
  }
  // A bare integer is refused with 28, so "5" fails while "5n" or "5.0" passes as a real.
  if (reader_.Peek().Kind == TSimCodeTokenKind::Integer) {
    reader_.Next();
    Fail(28);
  }
  const TValueRef v = Value();
  // Zero is refused here, although LOAD accepts it for its t item.
  if (v.Literal && v.Value <= 0) Fail(47);
  Emit((v.Kind == skShort ? 0x1700 : 0x1701) + sv);
  Emit(v.Number);
  EmitPins(pins.Numbers);
  EndOfStatement();
}

// CASE (condition) : value ... END. The words of a case name its value
// before its condition, so the condition is compiled first and moved.
void TSimCodeCompiler::DelayCases(const TPinList& pins) {
  // The flag for short variables is 1 in this opcode, not 0x10 as in the single-value delays.
  Emit(0x1800 + (pins.ShortVars ? 1 : 0));
  const int end = Emit(0);
  EmitPins(pins.Numbers);
  int cases = 0;
  while (reader_.Peek().IsKeyword(kwCASE)) {
    reader_.Next();
    const int start = Here();
    Expression(false, true);
    // Copies the compiled condition out and cuts the code back, so that the value's two words can
    // go in front. The condition lands two places further on, so its words must not contain
    // absolute code addresses.
    const std::vector<int16_t> condition(code_.begin() + start, code_.end());
    code_.resize(static_cast<std::size_t>(start));
    Expect(":", 67);
    if (reader_.Peek().Is("(")) {
      Emit(0x1804);
      // Address of the next case, patched behind the value expression so that a case that does not
      // apply can be skipped.
      const int next = Emit(0);
      code_.insert(code_.end(), condition.begin(), condition.end());
      Expression(true, true);
      Patch(next, Here());
    } else {
      const TValueRef v = Value();
      if (v.Literal && v.Value <= 0) Fail(47);
      Emit(v.Kind == skShort ? 0x1802 : 0x1803);
      Emit(v.Number);
      code_.insert(code_.end(), condition.begin(), condition.end());
    }
    ++cases;
  }
  if (cases == 0) {
    reader_.Next();
    Fail(28);
  }
  ExpectKeyword(kwEND, 34);
  Emit(0x1805);
  // Points behind the closing 0x1805, where execution goes on once a case has been chosen.
  Patch(end, Here());
}

void TSimCodeCompiler::NoChange() {
  const TPinList pins = OutputList();
  Emit(0x1900 + (pins.ShortVars ? 0x10 : 0));
  EmitPins(pins.Numbers);
  EndOfStatement();
}

// TABLE and EXT_TABLE: the row variable, the input and output pins, then
// rows of one entry per input and per output, up to ";".
void TSimCodeCompiler::Table(bool extended) {
  const TSimCodeToken rowName = reader_.Next();
  TSimCodeSymbol* row = rowName.Kind == TSimCodeTokenKind::Identifier ? Lookup(rowName.Text, skShort) : nullptr;
  if (!row) Fail(39);
  std::vector<int> inputs, outputs;
  uint16_t inputKind = 0;
  for (;;) {
    // TABLE also accepts short variables as inputs and EXT_TABLE only pins. An output symbol
    // matches neither mask, which is how the input list ends.
    TSimCodeSymbol* s = PeekSymbol(static_cast<uint16_t>(extended ? skInput : skInput | skShort));
    if (!s) break;
    reader_.Next();
    // A single opcode flag describes all inputs, so they have to be of one kind.
    if (inputKind && s->Kind != inputKind) Fail(50);
    inputKind = s->Kind;
    ++s->References;
    inputs.push_back(s->Index);
  }
  if (inputs.empty()) {
    reader_.Next();
    Fail(50);
  }
  for (;;) {
    TSimCodeSymbol* s = PeekSymbol(skOutput);
    if (!s) break;
    reader_.Next();
    ++s->References;
    outputs.push_back(s->Index);
  }
  if (outputs.empty()) {
    reader_.Next();
    Fail(5);
  }
  const int ni = static_cast<int>(inputs.size()), no = static_cast<int>(outputs.size());
  Emit(extended ? 0x1f00 : 0x1e00 + (inputKind == skShort ? 0x10 : 0));
  const int end = Emit(0);
  Emit(row->Index);
  Emit(ni);
  Emit(no);
  for (int pin : inputs) Emit(pin);
  for (int pin : outputs) Emit(pin);
  // Inputs are packed from the low bits up: eight 2-bit codes to a word, or four 4-bit codes for
  // EXT_TABLE, whose code 4 needs a third bit.
  const int perInputWord = extended ? 4 : 8;
  const int inputBits = extended ? 4 : 2;
  int rows = 0;
  while (!TakeIf(";")) {
    if (reader_.Peek().Kind == TSimCodeTokenKind::End) {
      reader_.Next();
      // Text that ends before ";" gives 38 if rows were read, 53 if the table is still empty.
      Fail(rows ? 38 : 53);
    }
    // Rounds up, so nine TABLE inputs take two words. A row beginning 0 1 X stores 0 + (1 << 2) +
    // (2 << 4) = 0x24.
    std::vector<int> words(static_cast<std::size_t>((ni + perInputWord - 1) / perInputWord), 0);
    for (int k = 0; k < ni; ++k) {
      const TSimCodeToken t = reader_.Next();
      int code = -1;
      // Compares the text, because the reader makes "01" a single integer of value 1. Neighbouring
      // entries therefore need a blank between them.
      if (t.Kind == TSimCodeTokenKind::Integer && (t.Text == "0" || t.Text == "1")) code = t.Integer;
      else if (t.Kind == TSimCodeTokenKind::Identifier && t.Text == "X") code = 2;
      else if (extended && t.Is("^")) code = 3;
      else if (extended && t.Kind == TSimCodeTokenKind::Identifier && t.Text == "V") code = 4;
      if (code < 0) Fail(51);
      words[static_cast<std::size_t>(k / perInputWord)] |= code << (inputBits * (k % perInputWord));
    }
    for (int w : words) Emit(w);
    if (!extended) {
      std::vector<int> out(static_cast<std::size_t>((no + 3) / 4), 0);
      for (int k = 0; k < no; ++k) {
        const TSimCodeToken t = reader_.Next();
        const bool shape = t.Kind == TSimCodeTokenKind::Identifier && t.Text.size() <= 2;
        const int state = shape ? StateCode(t.Text[0]) : -1;
        const int strength = !shape ? -1 : t.Text.size() == 2 ? StrengthCode(t.Text[1]) : DefaultStrength(t.Text[0]);
        if (state < 0 || strength < 0) Fail(52);
        // Four bits per output, strength * 4 + state: "L" is 0, "HR" is 5 and "Z" is 10. A row of
        // these three packs to 0x0A50.
        out[static_cast<std::size_t>(k / 4)] |= (strength * 4 + state) << (4 * (k % 4));
      }
      for (int w : out) Emit(w);
    } else {
      for (int k = 0; k < no; ++k) {
        // The prefixes are read in this order, so "~-" is accepted and "-~" is not.
        const bool invert = TakeIf("~");
        const bool previous = TakeIf("-");
        const TSimCodeToken t = reader_.Next();
        const bool label = t.Kind == TSimCodeTokenKind::Label;
        // A colon touching the name arrives as part of a label token and is cut off here; one set
        // apart by a blank is taken by TakeIf below. Both spellings then lead to the strength
        // letter.
        const std::string name = label ? t.Text.substr(0, t.Text.size() - 1) : t.Text;
        if (t.Kind != TSimCodeTokenKind::Identifier && !label) Fail(52);
        int strength = -1;
        if (label || TakeIf(":")) {
          const TSimCodeToken st = reader_.Next();
          strength = st.Text.size() == 1 ? StrengthCode(st.Text[0]) : -1;
          if (strength < 0) Fail(11);
        }
        // A lone L, H, U or Z without a prefix is a literal state and wins over a pin of that
        // name.
        const int literal = !invert && !previous && name.size() == 1 ? StateCode(name[0]) : -1;
        if (literal >= 0) {
          // The strength sits in the high byte: "H:R" is 0x0101, and a plain "Z" is 0x0202.
          Emit((strength < 0 ? DefaultStrength(name[0]) : strength) * 256 + literal);
          continue;
        }
        TSimCodeSymbol* s = Lookup(name, skInput | skOutput);
        if (!s) Fail(52);
        // Outputs are numbered on from the inputs: with n_in 8, output 2 becomes 10.
        const int pin = s->Kind == skInput ? s->Index : program_.n_in + s->Index;
        // 0x4000 tells a pin from a literal, and 0x800 says that no strength was written. An
        // inverted output 2 with strength R and n_in 8 gives 0x4000 + 0x1000 + 0x100 + 10 =
        // 0x510A. The pin number has to stay below 256 to keep clear of the strength bits.
        Emit(0x4000 + pin + (previous ? 0x2000 : 0) + (invert ? 0x1000 : 0) + (strength < 0 ? 0x800 : strength * 256));
      }
    }
    ++rows;
  }
  if (rows == 0) Fail(53);
  Patch(end, Here());
}

// SETUP_HOLD, RECOVER, WIDTH and FREQUENCY: pins, named limits, and an
// optional text appended to the violation message.
void TSimCodeCompiler::TimingCheck(int keyword) {
  // Bit is added to the opcode and Slot is the place of the value in the instruction. Names that
  // share a slot, such as TS and TSL, exclude each other.
  struct TLimit {
    const char* Name;
    int Bit;
    int Slot;
  };
  static const TLimit kSetupHold[] = {{"TS", 0x1, 0}, {"TSL", 0x2, 0},  {"TSH", 0x4, 1},
                                      {"TH", 0x8, 2}, {"THL", 0x10, 2}, {"THH", 0x20, 3}};
  static const TLimit kRecover[] = {{"TREC", 0x1, 0}, {"TRECL", 0x2, 0}, {"TRECH", 0x4, 1}};
  static const TLimit kWidth[] = {{"TWL", 0x1, 0}, {"TWH", 0x2, 1}};
  // The slots start at 1 because slot 0 is filled with a hidden block further down.
  static const TLimit kFrequency[] = {{"MIN", 0x1, 1}, {"MAX", 0x2, 2}};
  const bool clocked = keyword == kwSETUP_HOLD || keyword == kwRECOVER;
  const TLimit* limits = keyword == kwSETUP_HOLD ? kSetupHold
                         : keyword == kwRECOVER  ? kRecover
                         : keyword == kwWIDTH    ? kWidth
                                                 : kFrequency;
  const int nLimits = keyword == kwSETUP_HOLD ? 6 : keyword == kwRECOVER ? 3 : 2;
  const int unknown = keyword == kwSETUP_HOLD ? 61 : keyword == kwRECOVER ? 65 : keyword == kwWIDTH ? 63 : 104;
  const int duplicate = keyword == kwSETUP_HOLD ? 62 : 64;
  const int slots = keyword == kwSETUP_HOLD || keyword == kwRECOVER ? 4 : keyword == kwWIDTH ? 2 : 3;
  auto findLimit = [&](const TSimCodeToken& t) -> const TLimit* {
    if (t.Kind != TSimCodeTokenKind::Identifier) return nullptr;
    for (int k = 0; k < nLimits; ++k)
      if (CiEqual(t.Text, limits[k].Name)) return &limits[k];
    return nullptr;
  };
  Expect("(", 44);
  int clock = 0, clockKind = 0, edge = 0;
  if (clocked) {
    clock = InputOrShort(50, clockKind);
    Expect("=", 43);
    const TSimCodeToken e = reader_.Next();
    // 0 doubles as "no edge named", which is then refused with 60.
    edge = CiEqual(e.Text, "LH") ? 0x40 : CiEqual(e.Text, "HL") ? 0x80 : 0;
    if (!edge) Fail(60);
  }
  std::vector<std::pair<int, int>> pins;
  for (;;) {
    SkipCommas();
    // Limit names are tested before symbols, so the pin list ends at a limit even if a pin bears
    // the same name.
    if (findLimit(reader_.Peek()) || !PeekSymbol(skInput | skShort)) break;
    int kind = 0;
    const int pin = InputOrShort(50, kind);
    // The kind is kept with each pin, so this list may mix input pins and short variables, unlike
    // that of TABLE.
    pins.emplace_back(pin, kind);
  }
  if (pins.empty()) {
    reader_.Next();
    Fail(50);
  }
  std::vector<std::pair<int, int>> slot(static_cast<std::size_t>(slots), {0, 0});
  int bits = 0;
  std::string text;
  bool hasText = false;
  for (;;) {
    SkipCommas();
    if (TakeIf(")")) break;
    const TSimCodeToken t = reader_.Next();
    if (t.Kind == TSimCodeTokenKind::String) {
      text = Unescape(t.Text);
      hasText = true;
      continue;
    }
    if (clocked && keyword == kwRECOVER && t.Kind == TSimCodeTokenKind::Identifier &&
        FindName(t.Text, {"TS", "TSL", "TSH", "TH", "THL", "THH"}) >= 3)
      Fail(65);
    const TLimit* limit = findLimit(t);
    if (!limit) Fail(unknown);
    const auto taken = slot[static_cast<std::size_t>(limit->Slot)];
    // A kind of 0 marks a free slot, since Value returns skReal or skShort. The second test
    // catches a different name for the same slot, such as TS after TSL.
    if ((bits & limit->Bit) || taken.second != 0) Fail(duplicate);
    Expect("=", 43);
    const TValueRef v = Value();
    if (keyword == kwFREQUENCY && v.Literal && v.Value <= 0) Fail(104);
    bits |= limit->Bit;
    slot[static_cast<std::size_t>(limit->Slot)] = {v.Number, v.Kind};
  }
  if (!bits) Fail(unknown);
  const int base = keyword == kwSETUP_HOLD ? 0x3600
                   : keyword == kwRECOVER  ? 0x3500
                   : keyword == kwWIDTH    ? 0x3700
                                           : 0x3b00;
  // The block is requested with the number of pins and takes the slot that no FREQUENCY limit
  // uses.
  if (keyword == kwFREQUENCY) slot[0] = {HiddenBlock(static_cast<int>(pins.size())), skReal};
  // For SETUP_HOLD with LH, TSL and THH the opcode is 0x3600 + 0x40 + 0x2 + 0x20 = 0x3662.
  Emit(base + edge + bits);
  const int end = Emit(0);
  // Stays 0 when there is no text. That cannot be mistaken for an address, as a text always lies
  // behind its own opcode.
  const int message = Emit(0);
  if (clocked) Emit(clock), Emit(clockKind);
  for (const auto& s : slot) Emit(s.first), Emit(s.second);
  Emit(static_cast<int>(pins.size()));
  for (const auto& p : pins) Emit(p.first), Emit(p.second);
  if (hasText) {
    Patch(message, Here());
    PackedText(text);
  }
  Patch(end, Here());
  EndOfStatement();
}

// PROMPT and MESSAGE: a format and one argument per directive.
void TSimCodeCompiler::PromptOrMessage(int opcode) {
  Expect("(", 44);
  const TSimCodeToken format = reader_.Next();
  if (format.Kind != TSimCodeTokenKind::String) Fail(59);
  const std::string text = Unescape(format.Text);
  std::string conversions;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '%') continue;
    // "%%" stands for a percent sign and takes no argument.
    if (k + 1 < text.size() && text[k + 1] == '%') {
      ++k;
      continue;
    }
    ++k;
    while (k < text.size() && (text[k] == '-' || text[k] == '.' || (text[k] >= '0' && text[k] <= '9'))) ++k;
    const char c = k < text.size() ? text[k] : '\0';
    // After the minus, dot and digits just one of these letters may follow, so forms such as "%+d"
    // or "%ld" fail with 68.
    if (!c || std::string("cdxefgs").find(c) == std::string::npos) Fail(68);
    conversions += c;
  }
  Emit(opcode);
  PackedText(text);
  for (char c : conversions) {
    SkipCommas();
    const TSimCodeToken arg = reader_.Next();
    if (c == 's') {
      const int which = FindName(arg.Text, {"INSTANCE", "FUNC", "FILE"});
      // The reader delivers INSTANCE as a keyword but FUNC and FILE as identifiers, so the kind is
      // checked only to rule out strings.
      if (which < 0 || arg.Kind == TSimCodeTokenKind::String) Fail(89);
      // 256 takes the place of the symbol kind, followed by 1, 2 or 3, so that each conversion
      // yields a pair of words.
      Emit(256), Emit(which + 1);
      continue;
    }
    // e, f and g need a real variable; c, d and x need a pin or a short. Literal arguments are
    // refused with 41.
    const uint16_t mask = c == 'e' || c == 'f' || c == 'g' ? skReal : skInput | skOutput | skShort;
    TSimCodeSymbol* s = arg.Kind == TSimCodeTokenKind::Identifier ? Lookup(arg.Text, mask) : nullptr;
    if (!s) Fail(41);
    Emit(s->Kind), Emit(s->Index);
  }
  SkipCommas();
  Expect(")", 45);
  EndOfStatement();
}
