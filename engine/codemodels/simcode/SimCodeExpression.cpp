// The expression compiler: postfix words with strict left-to-right
// evaluation inside each pair of parentheses, and the operands.
#include <utility>
#include <vector>

#include "SimCodeCompiler.h"
#include "TextCompare.h"

namespace {

// Turns the tokens of an expression into postfix words for an evaluator that works on a stack.
// Expression keeps the pending operators and calls Operand for each value, which passes functions
// on to FunctionOperand, ChangedOperand or ListOperand. They share the state behind expression_,
// through which a real operand switches the whole expression to real arithmetic. Operators have no
// precedence; only parentheses group. Errors go to Fail with a number, and the code after such a
// call relies on it not returning.
constexpr std::size_t kMaxOperators = 255;
// One below the 512 values that the evaluator's stack holds.
constexpr int kMaxOperands = 511;
constexpr int kOpen = -1;  // an opening parenthesis on the operator stack

struct TOperator {
  const char* Text;  // a symbol, or a keyword's name
  // The high byte picks the operator group in the evaluator and the low byte the operation inside
  // it, so these values must change together with the evaluator's cases.
  int Word;
  int Arity;
};
constexpr TOperator kBinary[] = {
    {"+", 0x2500, 2},  {"-", 0x2501, 2},  {"*", 0x2502, 2},  {"/", 0x2503, 2},  {"POW", 0x2504, 2},
    {"&&", 0x2700, 2}, {"||", 0x2701, 2}, {"^^", 0x2702, 2}, {"&", 0x2703, 2},  {"|", 0x2704, 2},
    {"^", 0x2705, 2},  {">>", 0x2706, 2}, {"<<", 0x2707, 2}, {"=", 0x2800, 2},  {"!=", 0x2801, 2},
    {"<", 0x2802, 2},  {"<=", 0x2803, 2}, {">", 0x2804, 2},  {">=", 0x2805, 2},
};
// From ABS on, the low byte is the case number in the evaluator's Function. Operators here must be
// followed by a parenthesis.
constexpr TOperator kUnary[] = {
    {"~", 0x2600, 1},    {"!", 0x2601, 1},    {"ABS", 0x2602, 1},   {"SQRT", 0x2603, 1},
    {"EXP", 0x2604, 1},  {"LOG", 0x2605, 1},  {"LOG10", 0x2606, 1}, {"SIN", 0x2607, 1},
    {"COS", 0x2608, 1},  {"TAN", 0x2609, 1},  {"ASIN", 0x260a, 1},  {"ACOS", 0x260b, 1},
    {"ATAN", 0x260c, 1}, {"HSIN", 0x260d, 1}, {"HCOS", 0x260e, 1},  {"HTAN", 0x260f, 1},
};
// "TRAN_" operands: the low nibble of the word selects the transition.
constexpr const char* kTransitions[] = {"LH", "LX", "HL", "HX", "XL", "XH", nullptr,
                                        "LZ", "ZL", "ZH", "ZX", "HZ", "XZ", "XX"};

// Only symbols and keywords can match, so a string or an identifier with an operator's spelling
// stays an operand. The comparison is exact, including case.
const TOperator* FindOperator(const TSimCodeToken& token, const TOperator* table, std::size_t count) {
  if (token.Kind != TSimCodeTokenKind::Symbol && token.Kind != TSimCodeTokenKind::Keyword) return nullptr;
  for (std::size_t k = 0; k < count; ++k)
    if (token.Text == table[k].Text) return &table[k];
  return nullptr;
}

// These tokens end an expression but are left in the reader for the caller.
bool IsTerminator(const TSimCodeToken& token) {
  return token.Kind == TSimCodeTokenKind::End || token.Is(";") || token.Is(":") || token.IsKeyword(kwTHEN) ||
         token.IsKeyword(kwDO);
}

}  // namespace

// The operator and operand bookkeeping of one expression.
struct TSimCodeExpressionState {
  std::vector<const TOperator*> Operators;  // nullptr: an opening parenthesis
  // Follows what the evaluator's stack will do, so a missing or surplus operand is found at
  // compile time.
  int Depth = 0;                            // values the words leave on the evaluation stack
  bool Real = false;
};

// With stopAtClose the expression ends at the parenthesis that matches its first one; otherwise it
// runs on to a terminator, so (A) + (B) is taken whole. The outer state is put back at the end, so
// an expression compiled inside another leaves that one's bookkeeping intact.
void TSimCodeCompiler::Expression(bool real, bool stopAtClose) {
  TSimCodeExpressionState state;
  TSimCodeExpressionState* outer = expression_;
  expression_ = &state;
  // The header is provisional: whether an operand is real is known only at the end, when this word
  // may be patched to 0x2901.
  const int header = Emit(real ? 0x2901 : 0x2900);
  Expect("(", 2);
  state.Operators.push_back(nullptr);
  bool afterOpen = true;
  auto emitOperator = [&](const TOperator* op) {
    if (state.Depth < op->Arity) Fail(49);
    // A binary operator turns two values into one; a unary one leaves the depth as it is.
    state.Depth -= op->Arity - 1;
    Emit(op->Word);
  };
  // After each operand the pending operator is applied at once.
  auto operandDone = [&]() {
    if (state.Depth > kMaxOperands) Fail(32);
    // Applying the operator here is what makes 2 + 3 * 4 give 20: the 3 completes the sum before *
    // is read, and the words become 2 3 + 4 *. An opening parenthesis on top holds the operator
    // below it back until the group is closed.
    if (!state.Operators.empty() && state.Operators.back()) {
      emitOperator(state.Operators.back());
      state.Operators.pop_back();
    }
  };
  auto push = [&](const TOperator* op) {
    if (state.Operators.size() >= kMaxOperators) Fail(48);
    state.Operators.push_back(op);
  };
  for (;;) {
    const TSimCodeToken& token = reader_.Peek();
    if (token.Is("(")) {
      reader_.Next();
      push(nullptr);
      afterOpen = true;
      continue;
    }
    if (token.Is(")")) {
      reader_.Next();
      // Applies what is still pending in the group. In (A + ABS(B)) the inner parenthesis applies
      // ABS alone, and the + is emitted here, giving A B ABS +.
      while (!state.Operators.empty() && state.Operators.back()) {
        emitOperator(state.Operators.back());
        state.Operators.pop_back();
      }
      if (state.Operators.empty()) Fail(33);
      state.Operators.pop_back();
      afterOpen = false;
      // Leaves before operandDone, as no operator can be pending once the stack is empty.
      if (state.Operators.empty() && stopAtClose) break;
      operandDone();
      continue;
    }
    if (IsTerminator(token)) break;
    if (const TOperator* op = FindOperator(token, kBinary, std::size(kBinary))) {
      reader_.Next();
      // A minus is a sign only directly after an opening parenthesis; elsewhere it is pushed as a
      // subtraction that needs a left operand.
      if (afterOpen && op->Word == 0x2501) {
        // A sign: a negative literal, or zero minus what follows.
        afterOpen = false;
        const TSimCodeToken& next = reader_.Peek();
        if (next.IsNumber()) {
          const TSimCodeToken number = reader_.Next();
          if (number.Kind == TSimCodeTokenKind::Integer) {
            Emit(0x2404);
            Emit(-number.Integer);
          } else {
            Emit(0x2403);
            Emit(Constant(-number.Real));
            state.Real = true;
          }
          ++state.Depth;
          operandDone();
          continue;
        }
        // There is no word for a unary minus, so (-A) is compiled as 0 A -, with the zero as the
        // left operand.
        Emit(0x2404);
        Emit(0);
        ++state.Depth;
      }
      push(op);
      afterOpen = false;
      continue;
    }
    if (const TOperator* op = FindOperator(token, kUnary, std::size(kUnary))) {
      reader_.Next();
      // The parenthesis puts a marker above the operator, so it waits for the complete argument
      // and is applied when the group closes.
      if (!reader_.Peek().Is("(")) {
        reader_.Next();
        Fail(44);
      }
      push(op);
      continue;
    }
    Operand();
    ++state.Depth;
    afterOpen = false;
    operandDone();
  }
  // A marker left over is a parenthesis that was not closed.
  for (const TOperator* op : state.Operators)
    if (!op) Fail(3);
  Emit(0x2902);
  // More than one value means operands without an operator between them, as in (A B); none at all
  // means an empty expression such as ().
  if (state.Depth > 1) Fail(55);
  if (state.Depth == 0) Fail(12);
  if (state.Real) Patch(header, 0x2901);
  expression_ = outer;
}

void TSimCodeCompiler::Operand() {
  const TSimCodeToken token = reader_.Next();
  TSimCodeExpressionState& state = *expression_;
  switch (token.Kind) {
    case TSimCodeTokenKind::Integer:
      Emit(0x2404);
      Emit(token.Integer);
      return;
    case TSimCodeTokenKind::Real:
      Emit(0x2403);
      Emit(Constant(token.Real));
      state.Real = true;
      return;
    case TSimCodeTokenKind::Keyword: return FunctionOperand(token.Keyword);
    case TSimCodeTokenKind::Identifier: break;
    default: Fail(33);
  }
  // Transition names are tried before symbols, so they hide a variable of the same name. TRAN_LZ
  // is entry 7 and becomes 0x2418; a name with another ending goes on to the symbol lookup.
  if (token.Text.size() == 7 && CiEqual(token.Text.substr(0, 5), "TRAN_")) {
    for (std::size_t k = 0; k < std::size(kTransitions); ++k)
      if (kTransitions[k] && CiEqual(token.Text.substr(5), kTransitions[k])) {
        Emit(0x2411 + static_cast<int>(k));
        return;
      }
  }
  TSimCodeSymbol* s = Lookup(token.Text, skInput | skOutput | skShort | skReal | skTimes | skShortArray | skRealArray);
  if (!s) Fail(46);
  switch (s->Kind) {
    case skInput: Emit(0x2400), Emit(s->Index); return;
    case skOutput: Emit(0x2401), Emit(s->Index); return;
    case skShort: Emit(0x2402), Emit(s->Index); return;
    case skReal:
      Emit(0x2403), Emit(s->Index);
      state.Real = true;
      return;
    // Yields the number of the time as an integer, not the time itself. A short variable can hold
    // that number and serve as the limit of CHANGED.
    case skTimes: Emit(0x2404), Emit(s->Index); return;
    default: break;
  }
  const bool real = s->Kind == skRealArray;
  // The first word reads a plain variable, the second a base plus an index taken from a short
  // variable.
  ArrayElement(*s, real ? 0x2403 : 0x2402, real ? 0x2406 : 0x2405);
  state.Real = state.Real || real;
}

void TSimCodeCompiler::FunctionOperand(int keyword) {
  TSimCodeExpressionState& state = *expression_;
  // The range test and the table in ChangedOperand both depend on the CHANGED keywords being
  // consecutive and in the table's order.
  if (keyword >= kwCHANGED && keyword <= kwCHANGED_HZ) return ChangedOperand(keyword);
  if (keyword == kwNUMBER || keyword == kwREAD_DATA || keyword == kwSELECT_VALUE || keyword == kwMIN_TYP_MAX ||
      keyword == kwPWL_TABLE)
    return ListOperand(keyword);
  Expect("(", 44);
  const TSimCodeToken arg = reader_.Next();
  // Anything but an identifier gives nullptr, so a wrong token and an unsuitable name end in the
  // same error.
  auto symbol = [&](uint16_t mask) {
    return arg.Kind == TSimCodeTokenKind::Identifier ? Lookup(arg.Text, mask) : nullptr;
  };
  TSimCodeSymbol* s = nullptr;
  switch (keyword) {
    case kwVALUE:
    case kwCHANGE_TIME:
      s = symbol(skInput | skOutput | (keyword == kwVALUE ? skShort : 0));
      if (!s) Fail(4);
      // A short variable holds a pin number that is looked up at run time. Outputs are numbered
      // behind the inputs: with 4 inputs, output 1 is written as pin 5.
      if (s->Kind == skShort) Emit(0x2d04), Emit(s->Index);
      else if (s->Kind == skInput) Emit(keyword == kwVALUE ? 0x2d01 : 0x2e01), Emit(s->Index);
      else Emit(keyword == kwVALUE ? 0x2d02 : 0x2e02), Emit(program_.n_in + s->Index);
      state.Real = true;
      break;
    case kwWIDTH_TIME:
      if (!(s = symbol(skInput))) Fail(50);
      Emit(0x2f00), Emit(s->Index);
      state.Real = true;
      break;
    case kwCAPACITANCE:
      if (!(s = symbol(skOutput | skShort))) Fail(5);
      // The output's own index is written here, without n_in, because the evaluator passes it
      // straight to OutPort.
      Emit(s->Kind == skOutput ? 0x3002 : 0x3004), Emit(s->Index);
      state.Real = true;
      break;
    case kwPARAM_SET:
      s = symbol(skShort | skReal);
      if (!s || s->Index > (s->Kind == skShort ? 7 : 12)) Fail(83);
      Emit(s->Kind == skShort ? 0x2a04 : 0x2a08), Emit(s->Index);
      break;
    case kwINSTANCE:
      if (arg.Kind != TSimCodeTokenKind::String) Fail(59);
      Emit(0x3300);
      PackedText(arg.Text);
      break;
    default: Fail(33);
  }
  Expect(")", 45);
}

void TSimCodeCompiler::ChangedOperand(int keyword) {
  // Codes of CHANGED and its variants; the third-state ones read outputs only.
  static constexpr int kCodes[] = {0x3100, 0x3110, 0x3120, 0x3130, 0x3140, 0x3180, 0x3190, 0x31a0, 0x31b0, 0x31c0};
  const int code = kCodes[keyword - kwCHANGED];
  const bool outputsOnly = keyword >= kwCHANGED_LZ;
  Expect("(", 44);
  const TSimCodeToken pin = reader_.Next();
  TSimCodeSymbol* s = pin.Kind == TSimCodeTokenKind::Identifier
                          ? Lookup(pin.Text, static_cast<uint16_t>(outputsOnly ? skOutput : skInput | skOutput))
                          : nullptr;
  if (!s) Fail(outputsOnly ? 5 : 4);
  // The low nibble collects flags: 1 input, 2 output, 4 limit given by its number, 8 limit number
  // held in a short variable. CHANGED_LH on an output with a literal limit becomes 0x3110 + 2 + 4
  // = 0x3116.
  int opcode = code + (s->Kind == skInput ? 1 : 2);
  int limit = 0;
  // Without a comparison the limit word stays 0, and the evaluator then accepts only a change at
  // the present time.
  if (!reader_.Peek().Is(")")) {
    static constexpr const char* kModes[] = {"<", "<=", ">", ">="};
    const TSimCodeToken op = reader_.Next();
    int mode = 0;
    for (int k = 0; k < 4; ++k)
      if (op.Is(kModes[k])) mode = k + 1;
    if (!mode) Fail(57);
    const TSimCodeToken t = reader_.Next();
    int number = 0;
    if (t.IsNumber()) {
      number = Constant(t.Number());
      opcode += 4;
    } else {
      TSimCodeSymbol* v =
          t.Kind == TSimCodeTokenKind::Identifier ? Lookup(t.Text, skTimes | skReal | skShort) : nullptr;
      if (!v) Fail(7);
      number = v->Index;
      opcode += v->Kind == skShort ? 8 : 4;
    }
    // The mode, 1 to 4, goes above the low twelve bits, which leaves room for numbers up to 4095:
    // "<=" with number 20 gives 8212.
    limit = mode * 4096 + number;
  }
  Expect(")", 45);
  Emit(opcode);
  Emit(s->Index);
  Emit(limit);
}

// The operands that take a list: NUMBER, READ_DATA, SELECT_VALUE,
// MIN_TYP_MAX and PWL_TABLE. Their counts are known only at the end.
void TSimCodeCompiler::ListOperand(int keyword) {
  TSimCodeExpressionState& state = *expression_;
  Expect("(", 44);
  auto item = [&](uint16_t mask, int error, int& number, int& kind) {
    const TSimCodeToken t = reader_.Peek();
    if (t.IsNumber() || t.Is("-")) {
      if (!(mask & skReal)) {
        reader_.Next();
        Fail(error);
      }
      number = Constant(SignedNumber(error));
      kind = skReal;
      return;
    }
    reader_.Next();
    TSimCodeSymbol* s = t.Kind == TSimCodeTokenKind::Identifier ? Lookup(t.Text, mask) : nullptr;
    if (!s) Fail(error);
    number = s->Index;
    // The index of a time already numbers a real, so the evaluator can read it like a real
    // variable.
    kind = s->Kind == skTimes ? static_cast<int>(skReal) : s->Kind;
  };
  // The (number, kind) items up to ")" behind a count word: the word's
  // address and the count.
  auto items = [&](uint16_t mask, int error) {
    // Reserves the count word; the caller patches it once its own check of the count has passed.
    const int count = Emit(0);
    int n = 0;
    for (;;) {
      SkipCommas();
      if (TakeIf(")")) break;
      int number = 0, kind = 0;
      item(mask, error, number, kind);
      Emit(number), Emit(kind);
      ++n;
    }
    return std::pair{count, n};
  };
  if (keyword == kwNUMBER || keyword == kwREAD_DATA) {
    const bool read = keyword == kwREAD_DATA;
    Emit(read ? 0x3400 : 0x2c00);
    const int count = Emit(0);
    const int rows = read ? Emit(0) : 0;
    int n = 0, smallest = 0;
    for (;;) {
      SkipCommas();
      if (TakeIf(")")) break;
      const TSimCodeToken t = reader_.Next();
      TSimCodeSymbol* s = t.Kind == TSimCodeTokenKind::Identifier
                              ? Lookup(t.Text, read ? skShortArray | skRealArray : skInput | skShort)
                              : nullptr;
      if (!s) Fail(read ? 91 : 50);
      // The shortest array limits the rows to read, so sizes 10 and 8 give 8 rows and neither
      // array is overrun.
      if (read && (n == 0 || s->Size < smallest)) smallest = s->Size;
      if (read) Emit(s->Index), Emit(s->Kind);
      else Emit(s->Index), Emit(s->Kind);
      ++n;
    }
    if (n == 0) Fail(read ? 91 : 50);
    Patch(count, n);
    if (read) Patch(rows, smallest);
    return;
  }
  // NUMBER and READ_DATA have returned by now and leave the expression's kind alone; the remaining
  // lists make it real, even if their items are short variables.
  state.Real = true;
  if (keyword == kwPWL_TABLE) {
    TSimCodeSymbol* x = Lookup(NameBeforeColon(40), skReal);
    if (!x) Fail(40);
    Emit(0x3200);
    Emit(x->Index);
    const auto [count, n] = items(skReal | skShort | skTimes, 87);
    // Counts single values, so four are two points, the least that can be interpolated; an odd
    // count would leave an x without its y.
    if (n < 4 || n % 2) Fail(88);
    Patch(count, n);
    return;
  }
  TSimCodeSymbol* selector = Lookup(NameBeforeColon(39), skShort);
  if (!selector) Fail(39);
  if (keyword == kwSELECT_VALUE) {
    Emit(0x2b00);
    Emit(selector->Index);
    const auto [count, n] = items(skReal | skTimes | skInput | skOutput | skShort, 28);
    if (n == 0) Fail(66);
    Patch(count, n);
    return;
  }
  // No count word is written, since the evaluator reads exactly three numbers behind the selector.
  Emit(0x2b10);
  Emit(selector->Index);
  int n = 0, given = 0;
  for (;;) {
    SkipCommas();
    if (TakeIf(")")) break;
    if (n == 3) Fail(81);
    if (reader_.Peek().Kind == TSimCodeTokenKind::Identifier && CiEqual(reader_.Peek().Text, "null")) {
      reader_.Next();
      // Marks a value to be derived from the other ones at run time, which is why at least one of
      // the three must be given.
      Emit(-1);
    } else {
      Emit(Constant(SignedNumber(81)));
      ++given;
    }
    ++n;
  }
  if (n != 3) Fail(81);
  if (given == 0) Fail(80);
}
