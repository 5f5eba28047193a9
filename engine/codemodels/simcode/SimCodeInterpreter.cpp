// The SimCode interpreter: the main loop, the statements and the output
// setters, the only writers of the instance's output records.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SimCodeErrors.h"
#include "SimCodeRun.h"
#include "WinMessageBox.h"
#include "SimCodeRealSlots.h"

namespace {
// SetState and SetStrength raise a smaller resistance to this floor. DoLoad and DoDrive refuse
// values below the same 1e-10 with fault 74 instead of raising them.
constexpr double kMinResistance = 1e-10;
using namespace simcode_slots;
// The short variable in which DoCaseDelay leaves the pin it is working on, so that a case's
// condition can depend on the pin. Execute needs it to exist: a program with fewer than ten shorts
// ends in fault 15.
constexpr int32_t kTranPin = 9;

struct TOpcodeName {
  int32_t Group;
  const char* Name;
};
constexpr TOpcodeName kGroupNames[] = {
    {0x14, "SET CAPACITANCE"},   {0x15, "LOAD_STATEMENT"},
    {0x16, "DRIVE_STATEMENT"},   {0x17, "SET DELAY"},
    {0x18, "CASE DELAY"},        {0x19, "NO_CHANGE"},
    {0x1b, "IF THEN STATEMENT"}, {0x1c, "IF GOTO STATEMENT"},
    {0x1d, "WHILE STATEMENT"},   {0x1e, "TABLE"},
    {0x1f, "EXTENDED TABLE"},    {0x20, "GOTO STATEMENT"},
    {0x21, "GOSUB STATEMENT"},   {0x22, "RETURN STATEMENT"},
    {0x36, "SETUP/HOLD CHECK"},  {0x37, "WIDTH CHECK"},
    {0x38, "PROMPT STATEMENT"},  {0x39, "MESSAGE_STATEMENT"},
    {0x3b, "FREQUENCY CHECK"},   {0x3c, "SET EVENT"},
};

// The mask matters for a negative code word: Word widens it with its sign, and without 0xFF the
// shifted sign bits would stay in the group.
int32_t Group(int32_t opcode) { return (opcode >> 8) & 0xFF; }
}  // namespace

const char* SimCodeOpcodeName(int32_t opcode) {
  const int32_t low = opcode & 0xFF;
  switch (Group(opcode)) {
    case 0x10:
      return low == 0   ? "SET STATE EXPRESSION"
             : low == 1 ? "SET STATE ZERO"
             : low == 2 ? "SET STATE ONE"
                        : "SET STATE UNKNOWN";
    case 0x11: return "SET STATE_BIT";
    case 0x12:
      return low == 0   ? "SET LEVEL EXPRESSION"
             : low == 1 ? "SET LEVEL ZERO"
             : low == 2 ? "SET LEVEL ONE"
                        : "SET LEVEL UNKNOWN";
    case 0x13: {
      static const char* const kStrength[] = {"SET STRENGTH EXPRESSION", "SET STRENGTH STRONG",
                                              "SET STRENGTH RESISTIVE", "SET STRENGTH HI_IMPEDANCE"};
      // Bit 0x10 says that pins come through short variables and is no part of the strength, so
      // 0x11 and 0x01 both give STRONG.
      const int32_t v = low & ~0x10;
      return v < 4 ? kStrength[v] : "SET STRENGTH UNDETERMINED";
    }
    case 0x1a:
      return low == 0   ? "SET SHORT VARIABLE"
             : low == 1 ? "SET REAL VARIABLE"
             : low == 2 ? "SET SHORT ARRAY"
             : low == 4 ? "SET REAL ARRAY"
                        : "UNKNOWN COMMAND";
    case 0x3a: return low == 0 ? "STEP_ON" : "STEP_OFF";
    default: break;
  }
  for (const TOpcodeName& row : kGroupNames)
    if (row.Group == Group(opcode)) return row.Name;
  return "UNKNOWN COMMAND";
}

// Each call builds its own TSimCodeRun, so the return stack and the stepping state do not carry
// over to the next call.
int RunSimCode(TSimCodeRunArgs& args, std::string& errorText) {
  TSimCodeRun run(args);
  return run.Execute(errorText);
}

namespace {
// An element of one of the program's arrays, or the fault of a bad number.
template <typename T>
T& Checked(T* array, int32_t n, int32_t count, int fault) {
  // A missing array counts as one with no elements. The caller's fault number tells which array
  // was missed: 23 for code, 15 for shorts, 16 for reals.
  if (!array || n < 0 || n >= count) throw TSimCodeFault{fault};
  return array[n];
}
}  // namespace

// The 16-bit word is widened with its sign, so an operand can be negative, such as the -1 that
// DoDrive takes as "not given".
int32_t TSimCodeRun::Word(int32_t at) const { return Checked(p_.code, at, p_.code_len, 23); }
int16_t& TSimCodeRun::CodeWord(int32_t at) { return Checked(p_.code, at, p_.code_len, 23); }
int16_t& TSimCodeRun::Short(int32_t n) { return Checked(p_.shorts, n, p_.n_shorts, 15); }
double& TSimCodeRun::Real(int32_t n) { return Checked(p_.reals, n, p_.n_reals, 16); }

// Connection 1 holds the outputs and connection 0 the inputs. The pin must lie within both the
// program's count and the connection's size. Callers also use this purely as a range check before
// they index a_.Outputs or a_.OutCur, which have no check of their own.
TCodeModelPort& TSimCodeRun::OutPort(int32_t pin) {
  if (pin < 0 || pin >= p_.n_out || a_.Call->numConn < 2 || pin >= a_.Call->conn[1].size) throw TSimCodeFault{18};
  return a_.Call->conn[1].port[static_cast<std::size_t>(pin)];
}
TCodeModelPort& TSimCodeRun::InPort(int32_t pin) {
  if (pin < 0 || pin >= p_.n_in || a_.Call->numConn < 1 || pin >= a_.Call->conn[0].size) throw TSimCodeFault{17};
  return a_.Call->conn[0].port[static_cast<std::size_t>(pin)];
}

// Runs instructions until the end word 0x2300, which gives 0, or until a fault, whose number is
// returned with a text in errorText. opAt keeps the instruction's start, because Step may already
// have moved pc_ when the fault is thrown.
int TSimCodeRun::Execute(std::string& errorText) {
  int32_t opcode = 0, opAt = 0;
  try {
    Short(kTranPin) = 0;
    for (;;) {
      opAt = pc_;
      opcode = Word(pc_);
      if (opcode == 0x2300) return 0;
      if (stepping_ == 1) Trace(opcode);
      Step(opcode);
      // Step stores jump targets and return addresses unchecked, and this is where they are
      // tested. Word 0 is not a valid target, so a jump to 0 ends in fault 23.
      if (pc_ < 1 || pc_ >= p_.code_len) throw TSimCodeFault{23};
    }
  } catch (const TSimCodeFault& fault) {
    errorText = SimCodeErrorText(fault.Number) + " in " + SimCodeOpcodeName(opcode) + " @ PC=" + std::to_string(opAt);
    return fault.Number;
  }
}

// The step trace: Yes goes on, No stops it for this run, Cancel for good.
void TSimCodeRun::Trace(int32_t opcode) {
  TMessageBoxRequest box;
  box.caption = "Confirm";
  box.kind = TMessageBoxKind::Confirmation;
  box.buttons = (1u << IDYES) | (1u << IDNO) | (1u << IDCANCEL);
  box.text = std::string("SimCode STEP\r") + SimCodeOpcodeName(opcode) + " @ PC=" + std::to_string(pc_) +
             "\rContinue Stepping?";
  const int answer = ShowMessageBox(box);
  if (answer == IDYES) return;
  // Minus one outlasts this instruction: a later STEP_ON in the same run sees it and does not
  // start the trace again.
  stepping_ = -1;
  // Cancel overwrites the STEP_ON word in the program itself with 0, which Step passes over as an
  // empty instruction.
  if (answer != IDNO && stepOnAt_ >= 0) CodeWord(stepOnAt_) = 0;
}

// Reads a count and that many pin words, and leaves at just behind them. An expression that
// follows the list starts there, so callers must read the pins before they evaluate.
std::vector<int32_t> TSimCodeRun::Pins(int32_t& at, bool viaShorts) {
  const int32_t n = Word(at++);
  if (n < 0 || n > p_.code_len) throw TSimCodeFault{23};
  std::vector<int32_t> pins;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t pin = OutputPin(Word(at++), viaShorts);
    // Called for its range check alone: the setters index the output records with this pin
    // directly.
    OutPort(pin);
    pins.push_back(pin);
  }
  return pins;
}

// With viaShorts the word numbers a short variable that holds the pin. A bad pin found that way is
// fault 15, while a bad literal pin is left to OutPort and its fault 18.
int32_t TSimCodeRun::OutputPin(int32_t word, bool viaShorts) {
  if (!viaShorts) return word;
  const int32_t pin = Short(word);
  if (pin < 0 || pin >= p_.n_out) throw TSimCodeFault{15};
  return pin;
}

// Also true when bit 2 of Mode is set, or when OutCur and OutOld are the same array, since a
// comparison could then never show a change.
bool TSimCodeRun::PinChanged(int32_t pin) const {
  return a_.OutCur[pin] != a_.OutOld[pin] || (a_.Mode & 2) || a_.OutCur == a_.OutOld;
}
void TSimCodeRun::ClearChanged(int32_t pin) { OutPort(pin).changed = 0; }

// Sets state, voltage and resistance together. A strength of 2 overrides the state's own
// resistance: state 1 with strength 2 gives the rVoh voltage behind rR3s. Strengths 0 and 1 act
// alike here.
void TSimCodeRun::SetState(int32_t pin, int32_t strength, int32_t state) {
  TXdValue& out = a_.Outputs[pin];
  a_.OutCur[pin] = state;
  out.voltage = Real(state == 0 ? rVol : state == 1 ? rVoh : rV3s);
  out.resistance = std::fmax(Real(strength == 2 || state == 2 ? rR3s : state == 0 ? rRol : rRoh), kMinResistance);
}

// Leaves the resistance as it is. When a voltage is given, level is ignored and the state is
// derived from the voltage.
void TSimCodeRun::SetLevel(int32_t pin, const double* voltage, int32_t level) {
  TXdValue& out = a_.Outputs[pin];
  int32_t state = level;
  if (voltage) {
    // With rVil at 0.8 and rVih at 2.0, 0.8 gives state 0, 1.5 gives state 2 and 2.0 gives state
    // 1: both thresholds belong to the known states.
    state = *voltage > Real(rVil) ? (*voltage >= Real(rVih) ? 1 : 2) : 0;
    out.voltage = *voltage;
  } else {
    out.voltage = Real(level == 0 ? rVol : level == 1 ? rVoh : rV3s);
  }
  a_.OutCur[pin] = state;
}

// Without a value a strong or resistive drive takes the resistance of the
// output's present state, as SetState does.
void TSimCodeRun::SetStrength(int32_t pin, const double* resistance, int32_t strength) {
  TXdValue& out = a_.Outputs[pin];
  double r = 0.0;
  if (resistance) r = *resistance;
  else if (strength >= 2) r = Real(rR3s);
  else r = Real(a_.OutCur[pin] == 0 ? rRol : a_.OutCur[pin] == 1 ? rRoh : rR3s);
  // A zero or negative expression ends at the floor, and so does a NaN, because fmax returns its
  // other argument then.
  out.resistance = std::fmax(r, kMinResistance);
}

// The block holds v0, r0, v1, r1, the delay and the io resistance in that order. In a pair, bit 2
// of code keeps r0 and bit 1 keeps r1, and a side whose bit is clear gets the io resistance. A
// single load still reads block + 5, so that real must exist.
void TSimCodeRun::SetLoad(int32_t pin, bool pair, int32_t code, int32_t block) {
  TXdValue& out = a_.Outputs[pin];
  const double v0 = Real(block), r0 = Real(block + 1), v1 = Real(block + 2), r1 = Real(block + 3), io = Real(block + 5);
  if (!pair) {
    out.voltage = v0;
    out.resistance = r0;
    out.v0 = Real(rGnd);
    out.v1 = Real(rPwr);
    return;
  }
  out.twoLevel = 1;
  out.v0 = v0;
  out.v1 = v1;
  out.r0 = (code & 2) ? r0 : io;
  out.r1 = (code & 1) ? r1 : io;
  const double g0 = 1.0 / out.r0, g1 = 1.0 / out.r1;
  // The voltage is the mean of v0 and v1 weighted by conductance, and the resistance is the
  // harmonic mean of r0 and r1. With 0 and 5 volts behind 1000 ohms each, this gives 2.5 volts and
  // 1000 ohms.
  out.voltage = out.v1 + (out.v0 - out.v1) * g0 / (g0 + g1);
  out.resistance = 2.0 / (g0 + g1);
}

// Carries out one instruction. at walks over the operands while pc_ stays on the opcode. Cases
// that break continue at at, whereas jumps and the Do methods set pc_ themselves and return.
void TSimCodeRun::Step(int32_t op) {
  const int32_t low = op & 0xFF;
  const bool viaShorts = (op & 0x10) != 0;
  int32_t at = pc_ + 1;
  bool isReal = false;
  switch (Group(op)) {
    case 0x00:
      // Zero is an empty instruction, which is also what Trace leaves in place of a cancelled
      // STEP_ON.
      if (op != 0) throw TSimCodeFault{30};
      pc_ = at;
      return;
    case 0x10: {
      const int32_t v = low & 0xF;
      const std::vector<int32_t> pins = Pins(at, viaShorts);
      int32_t state = v == 1 ? 0 : v == 2 ? 1 : 2;
      if (v == 0) {
        const double x = Evaluate(at, isReal);
        state = x > Real(rVil) ? (x >= Real(rVih) ? 1 : 2) : 0;
      }
      for (int32_t pin : pins) SetState(pin, state == 2 ? 2 : 0, state);
      break;
    }
    case 0x11: {
      const std::vector<int32_t> pins = Pins(at, viaShorts);
      // Bit k goes to the k-th pin of the list: 5 on three pins sets 1, 0, 1. The step through
      // int16_t lets -1 stand for sixteen set bits.
      const auto bits = static_cast<uint16_t>(static_cast<int16_t>(Evaluate(at, isReal)));
      for (std::size_t k = 0; k < pins.size(); ++k) SetState(pins[k], 0, (bits >> k) & 1);
      break;
    }
    case 0x12:
    case 0x13: {
      // LEVEL and STRENGTH: an expression's value, or a named one (a level
      // past UNKNOWN is UNKNOWN).
      const bool level = Group(op) == 0x12;
      const auto set = level ? &TSimCodeRun::SetLevel : &TSimCodeRun::SetStrength;
      const int32_t v = low & 0xF;
      const std::vector<int32_t> pins = Pins(at, viaShorts);
      if (v == 0) {
        const double x = Evaluate(at, isReal);
        for (int32_t pin : pins) (this->*set)(pin, &x, 0);
      } else {
        // Named values are numbered from 1 because 0 means an expression. Level words 1, 2 and 3
        // become states 0, 1 and 2, and 4 or more also becomes 2.
        const int32_t named = level ? std::min(v - 1, 2) : v - 1;
        for (int32_t pin : pins) (this->*set)(pin, nullptr, named);
      }
      break;
    }
    case 0x14: {
      // Capacitance is accepted only while both names refer to one array, the same condition that
      // makes PinChanged report a change for each pin.
      if (a_.OutCur != a_.OutOld) throw TSimCodeFault{82};
      const int32_t n = Word(at++);
      std::vector<TCodeModelPort*> ports;
      for (int32_t k = 0; k < n; ++k) {
        const int32_t pin = Word(at++);
        // In this instruction bit 0x10 picks output ports over input ports, and the pin number is
        // read directly in both cases.
        ports.push_back(viaShorts ? &OutPort(pin) : &InPort(pin));
      }
      const double c = Evaluate(at, isReal);
      for (TCodeModelPort* port : ports) port->load = c;
      break;
    }
    case 0x15: DoLoad(op); return;
    case 0x16: DoDrive(op); return;
    case 0x17: DoDelay(op); return;
    case 0x18: DoCaseDelay(op); return;
    case 0x19:
      for (int32_t pin : Pins(at, viaShorts)) ClearChanged(pin);
      break;
    case 0x1a: {
      int32_t target = Word(at++);
      if (low == 2 || low == 4) {
        // An array element is the array's base number plus the value of a short variable. A short
        // element out of range gets fault 86 here, a real one fault 16 from Real.
        const int32_t index = Short(Word(at++));
        target += index;
        if (low == 2 && (target < 0 || target >= p_.n_shorts)) throw TSimCodeFault{86};
      } else if (low != 0 && low != 1) {
        throw TSimCodeFault{30};
      }
      const double x = Evaluate(at, isReal);
      if (low == 0 || low == 2) {
        int16_t& s = Short(target);
        // A real result is clamped first and then cut toward zero: 40000.0 becomes 32767 and -2.7
        // becomes -2.
        s = isReal ? static_cast<int16_t>(std::trunc(std::fmax(-32767.0, std::fmin(32767.0, x))))
                   : static_cast<int16_t>(x);
      } else {
        Real(target) = x;
      }
      break;
    }
    case 0x1b:
    case 0x1c:
    case 0x1d: {
      const int32_t target = Word(at++);
      const bool zero = Evaluate(at, isReal) == 0.0;
      // IF THEN and WHILE jump to target when the condition is zero, and IF GOTO jumps when it is
      // not. The expression has to be evaluated first, since that moves at to the next
      // instruction.
      pc_ = zero == (Group(op) != 0x1c) ? target : at;
      return;
    }
    case 0x1e: DoTable(op); return;
    case 0x1f: DoExtTable(); return;
    case 0x20: pc_ = Word(at); return;
    case 0x21:
      if (depth_ >= 256) throw TSimCodeFault{21};
      // at points to the target word, so the instruction after the GOSUB is one further on. The
      // limit above must not exceed the room in returns_.
      returns_[depth_++] = at + 1;
      pc_ = Word(at);
      return;
    case 0x22:
      if (depth_ == 0) throw TSimCodeFault{22};
      pc_ = returns_[--depth_];
      return;
    case 0x35:
    case 0x36:
    case 0x37:
    case 0x3b: Check(op); return;
    case 0x38:
    case 0x39: DoText(op); return;
    case 0x3a:
      // STEP_OFF ends the trace that STEP_ON began.
      if (low == 0) {
        // Kept so that Cancel in Trace knows which word to blank.
        stepOnAt_ = pc_;
        if (stepping_ != -1) stepping_ = 1;
      } else if (stepping_ != -1) {
        stepping_ = 0;
      }
      break;
    case 0x3c: {
      const double t = EvaluateReal(at);
      // A time that is not in the future leaves an earlier request in place.
      if (t > PresentTime()) p_.next_event = t;
      break;
    }
    default: throw TSimCodeFault{30};
  }
  pc_ = at;
}

// Copies the load's values into its block, then updates the listed pins. Pins are skipped when
// neither the values, their state nor their pair code changed.
void TSimCodeRun::DoLoad(int32_t op) {
  int32_t at = pc_ + 1;
  const int32_t block = Word(at++);
  // The instruction carries six numbers in both formats, but the sixth, the io resistance, is
  // stored for format 1 alone. The loop still has to step over it.
  const int32_t values = p_.format == 1 ? 6 : 5;
  bool changed = false;
  for (int32_t k = 0; k < 6; ++k) {
    const int32_t number = Word(at++);
    if (k >= values) continue;
    const double v = Real(number);
    double& stored = Real(block + k);
    // The comparison must come before the store, or no change would ever be seen.
    changed = changed || stored != v;
    stored = v;
  }
  const bool pair = (op & 0x20) != 0;
  // SetLoad divides by these resistances, so they are tested before it runs. By then the block
  // already holds the new values.
  if (Real(block + 1) < 1e-10 || (pair && Real(block + 3) < 1e-10)) throw TSimCodeFault{74};
  const int32_t n = Word(at++);
  if (n < 0 || n > p_.code_len) throw TSimCodeFault{23};
  for (int32_t k = 0; k < n; ++k) {
    const int32_t word = Word(at++);
    // In format 1 each pin word is followed by a work word inside the code, which remembers the
    // pin's last pair code from one execution to the next.
    const int32_t work = p_.format == 1 ? at++ : -1;
    const int32_t pin = OutputPin(word, (op & 0x10) != 0);
    TCodeModelPort& port = OutPort(pin);
    int32_t code = 3;
    if ((op & 0x40) && pair && p_.io_pairs && (p_.flags & scfIoPairs)) {
      const int32_t partner = p_.io_pairs[pin];
      if (partner >= 0) {
        if (partner >= p_.n_in) throw TSimCodeFault{17};
        // The partner input's state selects the side that keeps its own resistance: a non-zero
        // state keeps r0, zero keeps r1. Without a partner, code 3 keeps both.
        code = a_.InCur[partner] != 0 ? 2 : 1;
      }
    }
    bool pinChanged = changed || PinChanged(pin);
    if (work >= 0 && CodeWord(work) != code) {
      CodeWord(work) = static_cast<int16_t>(code);
      pinChanged = true;
    }
    if (!pinChanged) {
      port.changed = 0;
      continue;
    }
    SetLoad(pin, pair, code, block);
    if (Real(block + 4) > 0) port.delay = Real(block + 4);
    else port.changed = 0;
  }
  pc_ = at;
}

// Takes seven numbers in the order of the fields array below. A -1 leaves that field of the output
// record alone. The limits are tested before a pin is written, so a bad value changes no output.
void TSimCodeRun::DoDrive(int32_t op) {
  int32_t at = pc_ + 1;
  double values[7] = {};
  bool given[7] = {};
  for (int32_t k = 0; k < 7; ++k) {
    const int32_t number = Word(at++);
    if (number == -1) continue;
    values[k] = Real(number);
    given[k] = true;
  }
  if ((given[1] && values[1] < 1e-10) || (given[3] && values[3] < 1e-10)) throw TSimCodeFault{74};
  if ((given[5] && values[5] < 0) || (given[6] && values[6] < 0)) throw TSimCodeFault{75};
  for (int32_t pin : Pins(at, (op & 0x10) != 0)) {
    TXdValue& out = a_.Outputs[pin];
    double* fields[7] = {&out.v0, &out.r0, &out.v1, &out.r1, &out.vth, &out.ttlh, &out.tthl};
    for (int32_t k = 0; k < 7; ++k)
      if (given[k]) *fields[k] = values[k];
  }
  pc_ = at;
}

// The operand is a short holding a real's number (0), a real's number (1), or unused because an
// expression follows the pins (2). Pins that did not change get their changed mark cleared instead
// of a delay.
void TSimCodeRun::DoDelay(int32_t op) {
  const int32_t low = op & 0xF;
  int32_t at = pc_ + 1;
  const int32_t operand = Word(at++);
  const std::vector<int32_t> pins = Pins(at, (op & 0x10) != 0);
  double value = 0.0;
  if (low == 0) value = Real(Short(operand));
  else if (low == 1) value = Real(operand);
  else if (low == 2) {
    if (Word(at) != 0x2901) throw TSimCodeFault{16};
    value = EvaluateReal(at);
  } else {
    throw TSimCodeFault{30};
  }
  // Written as a negation so that NaN is refused as well.
  if (!(value > 0.0)) throw TSimCodeFault{47};
  for (int32_t pin : pins)
    if (PinChanged(pin)) OutPort(pin).delay = value;
    else ClearChanged(pin);
  pc_ = at;
}

// For each changed pin, the first case whose condition holds sets the delay, and the last case
// applies even when its condition fails. With no cases at all the pin is left as it was. Here bit
// 1 of the opcode, not 0x10, marks pins held in short variables.
void TSimCodeRun::DoCaseDelay(int32_t op) {
  int32_t at = pc_ + 1;
  const int32_t end = Word(at++);
  const std::vector<int32_t> pins = Pins(at, (op & 1) != 0);
  const int32_t cases = at;
  for (int32_t pin : pins) {
    if (!PinChanged(pin)) {
      ClearChanged(pin);
      continue;
    }
    // Set for each pin before the cases are evaluated again, so the same conditions can come out
    // differently from pin to pin.
    Short(kTranPin) = static_cast<int16_t>(pin);
    int32_t q = cases;
    for (int32_t kind = Word(q); kind != 0x1805; kind = Word(q)) {
      int32_t c = q + 2;
      int32_t next = 0;
      if (kind == 0x1804) next = Word(q + 1);
      else if (kind != 0x1802 && kind != 0x1803) throw TSimCodeFault{30};
      const bool holds = EvaluateReal(c) != 0.0;
      // Kind 0x1804 names the next case in its second word, because a delay expression follows its
      // condition. For the other kinds the next case begins where the condition ended.
      if (kind != 0x1804) next = c;
      // The next case must lie further on, or damaged code could loop here without end.
      if (next <= q) throw TSimCodeFault{23};
      if (!holds && Word(next) != 0x1805) {
        q = next;
        continue;
      }
      double value = 0.0;
      if (kind == 0x1802) value = Real(Short(Word(q + 1)));
      else if (kind == 0x1803) value = Real(Word(q + 1));
      else {
        if (Word(c) != 0x2901) throw TSimCodeFault{16};
        value = EvaluateReal(c);
      }
      if (!(value > 0.0)) throw TSimCodeFault{47};
      OutPort(pin).delay = value;
      break;
    }
  }
  pc_ = end;
}

// Both tables share this layout: end address, row variable, input count, output count, the two pin
// lists, then the rows.
TSimCodeRun::TTableHeader TSimCodeRun::TableHeader() {
  int32_t at = pc_ + 1;
  const int32_t end = Word(at++);
  const int32_t rowVar = Word(at++);
  const int32_t ni = Word(at++), no = Word(at++);
  if (ni < 0 || no < 0 || ni + no > p_.code_len) throw TSimCodeFault{23};
  return {end, rowVar, ni, no, at, at + ni, at + ni + no};
}

// Applies the first row whose input codes all match. The row variable counts the rows tried, so
// without a match it ends at the number of rows and the outputs stay as they are.
void TSimCodeRun::DoTable(int32_t op) {
  const auto [end, rowVar, ni, no, inputs, outputs, rows] = TableHeader();
  // Inputs take 2 bits each, eight to a word, and outputs 4 bits, four to a word. Nine inputs and
  // five outputs make 2 + 2 = 4 words. A width of zero would never advance the row loop.
  const int32_t rowWords = (ni + 7) / 8 + (no + 3) / 4;
  if (rowWords <= 0) throw TSimCodeFault{23};
  Short(rowVar) = 0;
  for (int32_t row = rows; row + rowWords <= end; row += rowWords) {
    ++Short(rowVar);
    bool match = true;
    for (int32_t k = 0; k < ni && match; ++k) {
      // The cast to uint16_t keeps the sign of the word out of the upper codes. Input 9 is read
      // from the second word, shifted by 2. Code 2 matches any value.
      const int32_t code = (static_cast<uint16_t>(Word(row + k / 8)) >> (2 * (k % 8))) & 3;
      if (code == 2) continue;
      const int32_t word = Word(inputs + k);
      int32_t value = 0;
      if (op & 0x10) value = Short(word);
      else {
        InPort(word);
        value = a_.InCur[word];
      }
      match = code == value;
    }
    if (!match) continue;
    const int32_t codes = row + (ni + 7) / 8;
    for (int32_t k = 0; k < no; ++k) {
      const int32_t pin = Word(outputs + k);
      OutPort(pin);
      const int32_t code = (static_cast<uint16_t>(Word(codes + k / 4)) >> (4 * (k % 4))) & 0xF;
      // The upper two bits are the strength and the lower two the state: code 9 is strength 2 with
      // state 1.
      SetState(pin, code >> 2, code & 3);
    }
    break;
  }
  pc_ = end;
}

// Like DoTable, but its inputs can also match edges and its outputs can copy other pins. The row
// variable stays 0 when no row matches.
void TSimCodeRun::DoExtTable() {
  const auto [end, rowVar, ni, no, inputs, outputs, rows] = TableHeader();
  const int32_t rowWords = (ni + 3) / 4 + no;
  if (rowWords <= 0) throw TSimCodeFault{23};
  // SetState overwrites OutCur while the row is applied. An output that copies another must see
  // the value from before the row, whatever the order of the pins.
  std::vector<int32_t> before(static_cast<std::size_t>(p_.n_out));
  for (int32_t k = 0; k < p_.n_out; ++k) before[static_cast<std::size_t>(k)] = a_.OutCur[k];
  Short(rowVar) = 0;
  int32_t number = 0;
  for (int32_t row = rows; row + rowWords <= end; row += rowWords) {
    ++number;
    bool match = true;
    for (int32_t k = 0; k < ni && match; ++k) {
      const int32_t code = (static_cast<uint16_t>(Word(row + k / 4)) >> (4 * (k % 4))) & 0xF;
      const int32_t pin = Word(inputs + k);
      InPort(pin);
      const int32_t cur = a_.InCur[pin], old = a_.InOld[pin];
      // Codes 0 and 1 match a level, 2 anything, 3 a change to 1 and 4 a change to 0. A step from
      // state 2 to 1 counts as a rise, since the old state need only differ from 1.
      match = code == 2 || ((code == 0 || code == 1) && cur == code) || (code == 3 && cur == 1 && old != 1) ||
              (code == 4 && cur == 0 && old != 0);
    }
    if (!match) continue;
    Short(rowVar) = static_cast<int16_t>(number);
    const int32_t entries = row + (ni + 3) / 4;
    for (int32_t k = 0; k < no; ++k) {
      const int32_t pin = Word(outputs + k);
      OutPort(pin);
      const int32_t w = Word(entries + k);
      int32_t state = w & 3, strength = (w >> 8) & 3;
      if (w & 0x4000) {
        // Sources count the inputs first and then the outputs: with three inputs, source 4 is
        // output 1.
        const int32_t source = w & 0xFF;
        const bool previous = (w & 0x2000) != 0;
        if (source < p_.n_in) state = previous ? a_.InOld[source] : a_.InCur[source];
        else if (source - p_.n_in < p_.n_out)
          state = previous ? a_.OutOld[source - p_.n_in] : before[static_cast<std::size_t>(source - p_.n_in)];
        else throw TSimCodeFault{18};
        // Inversion swaps 0 and 1 and leaves state 2 alone.
        if ((w & 0x1000) && state < 2) state = 1 - state;
        strength = (w & 0x800) ? (state == 2 ? 2 : 0) : (w >> 8) & 3;
      }
      SetState(pin, strength, state);
    }
    break;
  }
  pc_ = end;
}

void TSimCodeRun::DoText(int32_t op) {
  int32_t at = pc_ + 1;
  const std::string text = FormatText(at);
  // Moved on before the text is shown, as both ways out of this method need it.
  pc_ = at;
  if (Group(op) == 0x39) {
    PrintTextLines(text);
    return;
  }
  TMessageBoxRequest box;
  box.caption = "Information";
  box.kind = TMessageBoxKind::Information;
  box.text = "SimCode Device: " + a_.InstanceName + " (" + a_.Func + ")\r" + text;
  ShowMessageBox(box);
}
