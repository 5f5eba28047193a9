// The SimCode expression evaluators (16-bit and real) and their operands,
// with the texts of PROMPT and MESSAGE and the READ_DATA file reader.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SimCodeRun.h"
#include "SimCodeServices.h"
#include "runtime/NumberFormat.h"

namespace {
// Runs compiled expression words on a stack of doubles and builds the message texts. Evaluate
// takes words at pc, applies operator words to the top of the stack and hands the others to
// Operand, which fetches one value from variables, pins, lists, tables or the data file. pc
// travels by reference through these calls, and a reader must leave it just behind its own words,
// or the next word is misread. Pin history sits in fixed slots: shorts from 10 hold a pin's
// earlier state, reals from 13 its last change time. Bad words and values throw a numbered
// TSimCodeFault.
constexpr int32_t kStackSize = 512;

// Saturates and drops the fraction: 40000.7 gives 32767 and -2.9 gives -2. The lower end is
// -32767, not -32768, and NaN comes out as 32767 because fmin returns its other argument.
double Limit16(double x) { return std::trunc(std::fmax(-32767.0, std::fmin(32767.0, x))); }
// Keeps the low 16 bits instead of saturating: 40000 becomes -25536. fmod runs before the cast
// because a double too large for int64_t has no defined conversion; infinities and NaN are settled
// first for the same reason.
int16_t Wrap16(double x) {
  if (!std::isfinite(x)) return x > 0 ? 32767 : x < 0 ? -32767 : 0;
  return static_cast<int16_t>(static_cast<int64_t>(std::fmod(std::trunc(x), 65536.0)));
}

// f is the low byte of a 0x26xx word; 0 and 1 are the two negations that Evaluate handles itself.
// Arguments outside a function's domain are not faulted: log of 0 gives minus infinity, which a
// 16-bit expression then limits to -32767.
double Function(int32_t f, double x) {
  switch (f) {
    case 2: return std::fabs(x);
    case 3: return std::sqrt(x);
    case 4: return std::exp(x);
    case 5: return std::log(x);
    case 6: return std::log10(x);
    case 7: return std::sin(x);
    case 8: return std::cos(x);
    case 9: return std::tan(x);
    case 10: return std::asin(x);
    case 11: return std::acos(x);
    case 12: return std::atan(x);
    case 13: return std::sinh(x);
    case 14: return std::cosh(x);
    case 15: return std::tanh(x);
    default: throw TSimCodeFault{33};
  }
}

// && || ^^ & | ^ >> << on 16-bit values.
int16_t Logic(int32_t op, int16_t a, int16_t b) {
  switch (op) {
    case 0: return (a != 0 && b != 0) ? 1 : 0;
    case 1: return (a != 0 || b != 0) ? 1 : 0;
    case 2: return ((a != 0) != (b != 0)) ? 1 : 0;
    case 3: return static_cast<int16_t>(a & b);
    case 4: return static_cast<int16_t>(a | b);
    case 5: return static_cast<int16_t>(a ^ b);
    // The value is sign-extended to 32 bits and then shifted as unsigned, so counts up to 16 act
    // as an arithmetic shift (-16 >> 4 is -1), while larger ones bring in zeros (-1 >> 20 is
    // 4095).
    case 6: return static_cast<int16_t>(static_cast<uint32_t>(static_cast<int32_t>(a)) >> (b & 31));
    case 7: {
      // Counts from 16 up push out all 16 bits, so they give 0 directly. Shifting the unsigned
      // 16-bit form keeps the result inside an int for the remaining counts.
      const int32_t count = b & 31;
      return count >= 16 ? 0 : static_cast<int16_t>(static_cast<uint16_t>(a) << count);
    }
    default: throw TSimCodeFault{33};
  }
}

// Compares the doubles exactly, without tolerance. With a NaN on either side only != holds.
double Compare(int32_t op, double a, double b) {
  switch (op) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a < b;
    case 3: return a <= b;
    case 4: return a > b;
    case 5: return a >= b;
    default: throw TSimCodeFault{33};
  }
}

// Predefined variables behind PARAM_SET and the device parameters they stand for.
constexpr int32_t kShortParams[] = {4, 5, 8, 6, 7, 9, 10, 11};
// The first entry belongs to real variable 2, so Operand subtracts 2 before indexing: variable 3
// stands for parameter 12.
constexpr int32_t kRealVariableParams[] = {13, 12, 14, 15, 16, 17, 18, 20, 21, 19};
}  // namespace

// Gives a finite 1 for zero raised to zero or a negative power, where std::pow could return
// infinity. A negative base gets a whole exponent, since a fractional one would give NaN: -2 to
// the power 2.7 is 4.
double SimCodePow(double base, double exponent) {
  if (base >= 0) return base == 0 && exponent <= 0 ? 1.0 : std::pow(base, exponent);
  return std::pow(base, std::trunc(exponent));
}

// A transition counts when its age fits the window and the two states fit the edge. Modes 1 to 4
// are <, <=, > and >= against limit; mode 0 accepts only a change at this very moment. The slack
// widens every limit by a millionth, so a time that differs from it by rounding alone still
// passes.
bool SimCodeTransition(int32_t prev, int32_t cur, int32_t code, double limit, double elapsed, int32_t mode) {
  const double slack = 1.0 + 1e-6;
  bool window = false;
  switch (mode) {
    case 0: window = elapsed < 1e-32; break;
    case 1: window = elapsed < limit * slack; break;
    case 2: window = elapsed <= limit * slack; break;
    case 3: window = elapsed * slack > limit; break;
    case 4: window = elapsed * slack >= limit; break;
    default: return false;
  }
  if (!window) return false;
  // The low nibble holds the port and limit flags of a CHANGED word and is masked off. States 0, 1
  // and 2 are L, H and Z; an X in the edge means any state but the named one, so LX takes 0 to 1
  // and 0 to 2.
  switch (code & 0xFFF0) {
    case 0x3110: return prev == 0 && cur == 1;
    case 0x3120: return prev == 0 && cur != 0;
    case 0x3130: return prev == 1 && cur == 0;
    case 0x3140: return prev == 1 && cur != 1;
    case 0x3150: return prev != 0 && cur == 0;
    case 0x3160: return prev != 1 && cur == 1;
    case 0x3180: return prev == 0 && cur == 2;
    case 0x3190: return prev == 2 && cur == 0;
    case 0x31a0: return prev == 2 && cur == 1;
    case 0x31b0: return prev == 2 && cur != 2;
    case 0x31c0: return prev == 1 && cur == 2;
    case 0x31d0: return prev != 2 && cur == 2;
    default: return cur != prev;
  }
}

// The header word picks the arithmetic for the whole expression, but the stack holds doubles in
// both cases. On return pc is behind the end word 0x2902, and isReal tells the caller which kind
// was evaluated.
double TSimCodeRun::Evaluate(int32_t& pc, bool& isReal) {
  const bool integer = Word(pc++) == 0x2900;
  isReal = !integer;
  double stack[kStackSize];
  int32_t sp = 0;
  auto need = [&](int32_t n) {
    if (sp < n) throw TSimCodeFault{49};
  };
  for (;;) {
    const int32_t w = Word(pc++);
    const int32_t group = (w >> 8) & 0xFF, low = w & 0xFF;
    if (w == 0x2902) {
      need(1);
      return stack[sp - 1];
    }
    if (group == 0x25) {
      need(2);
      // The right operand lies on top. The left one stays in place and is overwritten by the
      // result, so two values become one.
      const double b = stack[--sp], a = stack[sp - 1];
      double r = 0.0;
      switch (low) {
        case 0: r = a + b; break;
        case 1: r = a - b; break;
        case 2: r = a * b; break;
        case 3:
          if (b == 0.0) throw TSimCodeFault{19};
          r = integer ? std::trunc(a / b) : a / b;
          break;
        case 4: r = SimCodePow(a, b); break;
        default: throw TSimCodeFault{33};
      }
      // In 16-bit arithmetic +, - and * wrap but POW saturates: 200 * 200 gives -25536, while 200
      // POW 2 gives 32767.
      stack[sp - 1] = integer ? (low == 4 ? Limit16(r) : Wrap16(r)) : r;
    } else if (group == 0x26) {
      need(1);
      double& x = stack[sp - 1];
      // The meanings are swapped against C: low byte 0, compiled from "~", is the logical
      // negation, and 1, from "!", flips the bits. So ~5 is 0 and !5 is -6.
      if (low == 0) x = x == 0.0 ? 1.0 : 0.0;
      else if (low == 1) x = static_cast<int16_t>(~static_cast<int16_t>(Limit16(x)));
      else x = integer ? Limit16(Function(low, x)) : Function(low, x);
    } else if (group == 0x27) {
      need(2);
      const double b = stack[--sp], a = stack[sp - 1];
      // Operands are cut to 16 bits even in a real expression, so 0.5 && 1 is 0 because 0.5
      // truncates to 0.
      stack[sp - 1] = Logic(low, static_cast<int16_t>(Limit16(a)), static_cast<int16_t>(Limit16(b)));
    } else if (group == 0x28) {
      need(2);
      const double b = stack[--sp], a = stack[sp - 1];
      stack[sp - 1] = Compare(low, a, b);
    } else {
      if (sp >= kStackSize) throw TSimCodeFault{32};
      bool real = false;
      const double v = Operand(w, pc, real);
      stack[sp++] = integer && real ? Limit16(v) : v;
    }
  }
}

// Pins are numbered through, inputs first: with 4 inputs, pin 5 is output 1. An input without a
// value reads as 0 volts.
double TSimCodeRun::PinVoltage(int32_t pin) {
  if (pin < 0 || pin >= p_.n_in + p_.n_out) throw TSimCodeFault{76};
  if (pin < p_.n_in) {
    const auto* value = static_cast<const TXdValue*>(InPort(pin).input.pvalue);
    return value ? value->voltage : 0.0;
  }
  OutPort(pin - p_.n_in);
  return a_.Outputs[pin - p_.n_in].voltage;
}

// Fetches one (number, kind) pair of a list. Pins give their voltage here, not their logic state,
// and an output's number counts from the first output, so n_in is added.
double TSimCodeRun::ListOperand(int32_t number, int32_t kind, bool& isReal) {
  isReal = kind == 1 || kind == 2 || kind == 8 || kind == 32;
  switch (kind) {
    case 1:
      if (number < 0 || number >= p_.n_in) throw TSimCodeFault{17};
      return PinVoltage(number);
    case 2:
      if (number < 0 || number >= p_.n_out) throw TSimCodeFault{18};
      return PinVoltage(p_.n_in + number);
    case 4: return Short(number);
    case 8:
    case 32: return Real(number);
    default: throw TSimCodeFault{33};
  }
}

double TSimCodeRun::Operand(int32_t w, int32_t& pc, bool& isReal) {
  const int32_t group = (w >> 8) & 0xFF;
  isReal = false;
  switch (w) {
    case 0x2400: return InState(Word(pc++));
    case 0x2401: return OutState(Word(pc++));
    case 0x2402: return Short(Word(pc++));
    case 0x2403: isReal = true; return Real(Word(pc++));
    case 0x2404: return Word(pc++);
    case 0x2405:
    case 0x2406: {
      const int32_t base = Word(pc++);
      // The second word names a short variable that holds the index: base 20 with an index value
      // of 3 reads element 23.
      const int32_t element = base + Short(Word(pc++));
      if (w == 0x2406) {
        isReal = true;
        return Real(element);
      }
      if (element < 0 || element >= p_.n_shorts) throw TSimCodeFault{86};
      return Short(element);
    }
    case 0x2a04:
    case 0x2a08: {
      const int32_t number = Word(pc++);
      int32_t id = -1;
      if (w == 0x2a04 && number >= 0 && number < 8) id = kShortParams[number];
      if (w == 0x2a08 && number >= 2 && number < 12) id = kRealVariableParams[number - 2];
      // Gives 1 only for a parameter that the call has and that is not null; a variable without a
      // table entry gives 0.
      return id >= 0 && id < a_.Call->numParam && !a_.Call->param[id].isNull ? 1 : 0;
    }
    case 0x2b00: {
      const int32_t position = Short(Word(pc++));
      const int32_t count = Word(pc++);
      if (position < 0 || position >= count) throw TSimCodeFault{66};
      // Positions count from 0 and a pair takes two words: position 1 of 3 reads the pair at pc +
      // 2, and pc moves on by 6. Only the chosen item is evaluated.
      const int32_t at = pc + 2 * position;
      pc += 2 * count;
      Word(pc - 1);
      return ListOperand(Word(at), Word(at + 1), isReal);
    }
    case 0x2b10: isReal = true; return MinTypMax(pc);
    case 0x2c00: {
      const int32_t count = Word(pc++);
      int32_t value = 0;
      // The first item becomes the highest bit: states 1, 0, 1 give 5. A pin counts as set only in
      // state 1, so the third state adds a 0. Sixteen set items give -1, and with more than
      // sixteen the earliest ones drop out.
      for (int32_t k = 0; k < count; ++k) {
        const int32_t number = Word(pc++), kind = Word(pc++);
        bool set = false;
        if (kind == 1) set = InState(number) == 1;
        else if (kind == 2) set = OutState(number) == 1;
        else set = Short(number) != 0;
        value = ((value << 1) | (set ? 1 : 0)) & 0xFFFF;
      }
      return static_cast<int16_t>(value);
    }
    case 0x2d01:
    case 0x2d02:
    case 0x2d04: {
      isReal = true;
      int32_t pin = Word(pc++);
      if (w == 0x2d04) pin = Short(pin);
      else if (w == 0x2d01 && (pin < 0 || pin >= p_.n_in)) throw TSimCodeFault{17};
      return PinVoltage(pin);
    }
    case 0x2e01:
    case 0x2e02: {
      isReal = true;
      const int32_t pin = Word(pc++);
      if (pin < 0 || pin >= p_.n_in + p_.n_out) throw TSimCodeFault{w == 0x2e01 ? 17 : 18};
      // Change times occupy one real per pin from 13 on, in the numbering of PinVoltage. The width
      // times that 0x2f00 reads follow them, one per input: with 4 inputs and 2 outputs they start
      // at real 19.
      return Real(13 + pin);
    }
    case 0x2f00: {
      isReal = true;
      const int32_t pin = Word(pc++);
      InPort(pin);
      return Real(13 + p_.n_in + p_.n_out + pin);
    }
    case 0x3002:
    case 0x3004: {
      isReal = true;
      int32_t pin = Word(pc++);
      if (w == 0x3004) {
        pin = Short(pin);
        // The variable counts outputs from 0, whereas the one behind 0x2d04 counts inputs first.
        if (pin < 0 || pin >= p_.n_out) throw TSimCodeFault{76};
      }
      return OutPort(pin).totalLoad;
    }
    case 0x3200: {
      isReal = true;
      const double x = Real(Word(pc++));
      const int32_t count = Word(pc++);
      if (count < 4 || count % 2 || count > p_.code_len) throw TSimCodeFault{87};
      // The whole list is read before the search, because pc has to end behind it whichever point
      // is found. Values alternate x and y, and count counts values, not points.
      std::vector<double> v(static_cast<std::size_t>(count));
      bool unused = false;
      for (int32_t k = 0; k < count; ++k) {
        const int32_t number = Word(pc++), kind = Word(pc++);
        v[static_cast<std::size_t>(k)] = ListOperand(number, kind, unused);
      }
      const std::size_t n = v.size() / 2;
      if (x < v[0]) return v[1];
      if (x >= v[2 * (n - 1)]) return v[2 * n - 1];
      // Needs ascending x values. The first point above x closes the segment, so x0 <= x < x1 and
      // the divisor is not zero. For points (0,1) and (2,5), x = 0.5 gives 1 + 2 * 0.5 = 2.
      // Outside the table the end values hold.
      for (std::size_t i = 1; i < n; ++i)
        if (v[2 * i] > x) {
          const double x0 = v[2 * i - 2], y0 = v[2 * i - 1], x1 = v[2 * i], y1 = v[2 * i + 1];
          return y0 + (y0 - y1) / (x0 - x1) * (x - x0);
        }
      return v[2 * n - 1];
    }
    case 0x3300: return PackedText(pc) == a_.InstanceName ? 1 : 0;
    case 0x3400: return ReadData(pc);
    default: break;
  }
  if (w >= 0x2411 && w <= 0x241e && w != 0x2417) {
    // Short 9 names the output whose transition is tested. It compares OutOld with OutCur, unlike
    // CHANGED, and passes mode 0 with zero age so that the time window is open.
    const int32_t pin = Short(9);
    if (pin < 0 || pin >= p_.n_out) throw TSimCodeFault{18};
    return SimCodeTransition(a_.OutOld[pin], a_.OutCur[pin], 0x3100 + 16 * (w & 0xF), 0, 0, 0) ? 1 : 0;
  }
  if (group == 0x31) {
    const int32_t pin = Word(pc++), limitWord = Word(pc++);
    const bool output = (w & 2) != 0;
    int32_t cur = 0, number = pin;
    if (output) {
      OutPort(pin);
      cur = a_.OutCur[pin];
      number = p_.n_in + pin;
    } else {
      InPort(pin);
      cur = a_.InCur[pin];
    }
    const int32_t prev = Short(10 + number);
    if (prev == cur) return 0;
    const double elapsed = PresentTime() - Real(13 + number);
    // The limit word packs the comparison mode into its top four bits and the number of a real
    // into the other twelve: 0x1014 means "<" against real 20. With flag 8 the twelve bits name a
    // short variable whose value is that number.
    const int32_t mode = (limitWord >> 12) & 0xF;
    int32_t limitNumber = limitWord & 0xFFF;
    double limit = 0.0;
    if (mode != 0) {
      if (w & 8) limitNumber = Short(limitNumber);
      if (limitNumber < 0 || limitNumber >= p_.n_reals) throw TSimCodeFault{20};
      limit = Real(limitNumber);
    }
    return SimCodeTransition(prev, cur, w & 0xFFF0, limit, elapsed, mode) ? 1 : 0;
  }
  throw TSimCodeFault{33};
}

double TSimCodeRun::MinTypMax(int32_t& pc) {
  const int32_t selector = Word(pc++);
  const int32_t chosen = Short(selector);
  int32_t numbers[3];
  for (int32_t& n : numbers) n = Word(pc++);
  if (chosen < 0 || chosen > 2) throw TSimCodeFault{79};
  double v[3] = {};
  bool present[3] = {};
  for (int32_t k = 0; k < 3; ++k) {
    if (numbers[k] == -1) continue;
    // A bad number is a fault only for the chosen entry; for another one it counts as missing,
    // like the -1 of a null.
    if (numbers[k] < 0 || numbers[k] >= p_.n_reals) {
      if (k == chosen) throw TSimCodeFault{16};
      continue;
    }
    v[k] = Real(numbers[k]);
    present[k] = true;
  }
  double value = v[chosen];
  if (!present[chosen]) {
    double fmin = 0.5, fmax = 1.5;
    SimCodeScaleFactorPair(selector, fmin, fmax);
    const bool &hasMin = present[0], &hasTyp = present[1], &hasMax = present[2];
    // Derives a missing value from its neighbours, the typical one first. With factors 0.5 and
    // 1.5, a maximum of 30 alone gives a minimum of 30 * 0.5 / 1.5 = 10, and a typical value of 10
    // gives 5.
    if (chosen == 0 && (hasTyp || hasMax)) value = hasTyp ? v[1] * fmin : v[2] * fmin / fmax;
    else if (chosen == 1 && (hasMin || hasMax))
      value = hasMin && hasMax ? (v[0] + v[2]) / 2 : hasMax ? v[2] / fmax : v[0] / fmin;
    else if (chosen == 2 && (hasTyp || hasMin)) value = hasTyp ? v[1] * fmax : v[0] * fmax / fmin;
    else throw TSimCodeFault{80};
  }
  SimCodeParameterVariation(a_.InstanceName, selector, value);
  return value;
}

// The rows of the data file into the listed arrays; the row count or a
// negative code (-1 no name, -2 not opened, -4 element outside, -6 a short line).
double TSimCodeRun::ReadData(int32_t& pc) {
  const int32_t count = Word(pc++), rows = Word(pc++);
  if (count < 0 || count > p_.code_len) throw TSimCodeFault{23};
  std::vector<std::pair<int32_t, int32_t>> arrays;
  // The list is consumed before the file is touched, so pc is right even when the name is empty or
  // the file does not open.
  for (int32_t k = 0; k < count; ++k) {
    const int32_t base = Word(pc++), kind = Word(pc++);
    arrays.emplace_back(base, kind);
  }
  if (a_.DataFile.empty()) return -1;
  std::FILE* file = std::fopen(a_.DataFile.c_str(), "r");
  if (!file) return -2;
  char line[255];
  int32_t row = 0, result = 0;
  while (row < rows && std::fgets(line, sizeof line, file)) {
    std::vector<std::string> values;
    // A run of separators counts as one, so an empty field between two commas is not seen as a
    // value. Blank lines are skipped without using up a row; surplus values on a line are ignored.
    for (char* token = std::strtok(line, " ,\r\n"); token; token = std::strtok(nullptr, " ,\r\n"))
      values.emplace_back(token);
    if (values.empty()) continue;
    if (values.size() < arrays.size()) {
      result = -6;
      break;
    }
    bool outside = false;
    for (std::size_t k = 0; k < arrays.size() && !outside; ++k) {
      // Column k of row r goes to element r of the k-th array. Values are stored as they are
      // checked, so those before a failing one remain.
      const int32_t element = arrays[k].first + row;
      const bool real = arrays[k].second == 128 || arrays[k].second == 8;
      if (element < 0 || element >= (real ? p_.n_reals : p_.n_shorts)) {
        outside = true;
        break;
      }
      // A value that is no number reads as 0.
      if (real) p_.reals[element] = std::strtod(values[k].c_str(), nullptr);
      else p_.shorts[element] = static_cast<int16_t>(std::atoi(values[k].c_str()));
    }
    if (outside) {
      result = -4;
      break;
    }
    ++row;
  }
  std::fclose(file);
  return result < 0 ? result : row;
}

// Two characters share a word, low byte first: 0x4241 is "AB". Zero bytes are dropped as padding,
// and at ends behind the text.
std::string TSimCodeRun::PackedText(int32_t& at) const {
  const int32_t words = Word(at++);
  if (words < 0 || words > p_.code_len) throw TSimCodeFault{23};
  std::string text;
  for (int32_t k = 0; k < words; ++k) {
    const auto w = static_cast<uint16_t>(Word(at++));
    for (const char c : {static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)})
      if (c) text += c;
  }
  return text;
}

// Expects one (kind, number) pair behind the format for each directive, in the same order; "%%"
// has none. Pins print their logic state here, not their voltage.
std::string TSimCodeRun::FormatText(int32_t& at) {
  const std::string format = PackedText(at);
  std::string out;
  for (std::size_t k = 0; k < format.size(); ++k) {
    if (format[k] != '%') {
      out += format[k];
      continue;
    }
    if (k + 1 < format.size() && format[k + 1] == '%') {
      out += '%';
      ++k;
      continue;
    }
    std::size_t end = k + 1;
    while (end < format.size() && std::strchr("-.0123456789", format[end])) ++end;
    if (end >= format.size()) break;
    const std::string flags = format.substr(k + 1, end - k - 1);
    const char conversion = format[end];
    k = end;
    const int32_t kind = Word(at++), number = Word(at++);
    double value = 0.0;
    std::string named;
    if (kind == 1) value = InState(number);
    else if (kind == 2) value = OutState(number);
    else if (kind == 4) value = Short(number);
    else if (kind == 8 || kind == 32) value = Real(number);
    else if (kind == 256) named = number == 1 ? a_.InstanceName : number == 2 ? a_.Func : number == 3 ? a_.File : "";
    else throw TSimCodeFault{41};
    char piece[128];
    std::string directive = "%";
    // The flags are cut to 20 characters and snprintf is bounded by the size of piece, so a long
    // width in the program's text cannot overrun the buffer.
    directive.append(flags, 0, 20);
    switch (conversion) {
      case 'd':
      case 'x':
        std::snprintf(piece, sizeof piece, (directive + conversion).c_str(), static_cast<int>(value));
        out += piece;
        break;
      case 'e':
      case 'g':
        std::snprintf(piece, sizeof piece, (directive + conversion).c_str(), value);
        out += piece;
        break;
      case 'f': {
        // Only the width is taken from the flags: "8.3" pads to 8 and the digits are left to
        // PrintNumber. A minus sign is dropped, so the text is right-aligned in either case.
        std::string number_text;
        PrintNumber(number_text, false, value);
        // The width comes from the program: no wider than a SimCode string.
        const long width = std::labs(std::strtol(flags.c_str(), nullptr, 10));
        out += PadLeft(number_text, static_cast<int>(std::min(width, 255L)));
        break;
      }
      case 's': out += named; break;
      // The pair of an unknown conversion has already been read, so the directives after it still
      // meet their own values.
      default: out += '?';
    }
  }
  return out;
}
