// The SimCode timing checks: setup, hold and recovery at clock edges, pulse
// width and frequency. A violation is a message, never a run-time error.
#include <string>
#include <vector>

#include "SimCodeRun.h"
#include "runtime/NumberFormat.h"
#include "SimCodeNumbers.h"

namespace {
using simcode_text::Number;
}  // namespace

// A limit slot (number, kind): kind 8 a real, 4 a short holding a real's number, 0 none.
double TSimCodeRun::Slot(int32_t at, bool& present) {
  const int32_t number = Word(at), kind = Word(at + 1);
  // Kind 0 returns before the number is looked at; callers must test present, because the 0.0
  // returned then is not a limit.
  present = kind != 0;
  if (!present) return 0.0;
  int32_t real = number;
  // Kind 4 adds one step of indirection: with number 12 and Short(12) equal to 40, the limit is
  // Real(40). The range test below therefore applies to the final number.
  if (kind == 4) real = Short(number);
  if (real < 0 || real >= p_.n_reals) throw TSimCodeFault{20};
  return Real(real);
}

// Resolves a pin operand as Slot resolves a limit, going through a short for kind 4. The range
// test comes before InPort and before callers index the pin arrays with the result.
int32_t TSimCodeRun::InputNumber(int32_t number, int32_t kind) {
  const int32_t pin = kind == 4 ? Short(number) : number;
  if (pin < 0 || pin >= p_.n_in) throw TSimCodeFault{17};
  InPort(pin);
  return pin;
}

// Setup and hold details end in a bare number and ask for the unit here; width and frequency
// details already carry theirs. A message of zero or less means that no user text follows.
std::string TSimCodeRun::Violation(const std::string& detail, bool withUnit, int32_t message) {
  std::string line = "Timing violation at " + Number(PresentTime()) + "s (" + detail + (withUnit ? "s" : "") +
                     ") for: " + SimCodeDeviceName(a_);
  if (message > 0) {
    int32_t at = message;
    line += ' ';
    line += PackedText(at);
  }
  return line;
}

void TSimCodeRun::Check(int32_t op) {
  // The end word is read first, so execution continues after the operands whether the check ran,
  // was skipped at time zero or reported something.
  const int32_t end = Word(pc_ + 1);
  if (PresentTime() > 0) {
    const int32_t group = (op >> 8) & 0xFF;
    if (group == 0x35 || group == 0x36) {
      // The hold check runs only if the setup check printed nothing, so one instruction gives at
      // most one message per execution. Group 0x35 runs the setup check alone, under its TR name.
      if (!SetupCheck(op, pc_ + 1) && group == 0x36) HoldCheck(op, pc_ + 1);
    } else if (group == 0x37) {
      WidthCheck(op, pc_ + 1);
    } else {
      FrequencyCheck(op, pc_ + 1);
    }
  }
  pc_ = end;
}

// Words from at: end, message, clock, clock kind, four slots, n, (pin, kind) x n.
bool TSimCodeRun::SetupCheck(int32_t op, int32_t at) {
  const bool recover = ((op >> 8) & 0xFF) == 0x35;
  const int32_t message = Word(at + 1);
  const int32_t clock = InputNumber(Word(at + 2), Word(at + 3));
  const bool rising = (op & 0x40) != 0;
  // Only a clean change between levels 0 and 1 counts as an edge; a clock coming from or going to
  // another value starts no check.
  const bool edge =
      rising ? a_.InCur[clock] == 1 && a_.InOld[clock] == 0 : a_.InCur[clock] == 0 && a_.InOld[clock] == 1;
  if (!edge || !(op & 0x7)) return false;
  bool has0 = false, has1 = false;
  const double limit0 = Slot(at + 4, has0), tsh = Slot(at + 6, has1);
  const char* name = recover ? "TR" : "TS";
  const int32_t n = Word(at + 12);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t pin = InputNumber(Word(at + 13 + 2 * k), Word(at + 14 + 2 * k));
    // Real(13 + pin) is used as the time of the pin's last change, so elapsed is how long the data
    // has been stable at the clock edge.
    const double elapsed = PresentTime() - Real(13 + pin);
    std::string detail;
    // The plain limit is strict, while the L and H variants also report a time equal to the limit.
    // They choose by the pin's present level, which is the one being set up.
    if ((op & 0x1) && has0 && elapsed < limit0)
      detail = std::string(name) + " " + Number(elapsed) + "s < LIMIT " + Number(limit0);
    else if ((op & 0x2) && has0 && a_.InCur[pin] == 0 && elapsed <= limit0)
      detail = std::string(name) + "L " + Number(elapsed) + "s < LIMIT " + Number(limit0);
    else if ((op & 0x4) && has1 && a_.InCur[pin] == 1 && elapsed <= tsh)
      detail = std::string(name) + "H " + Number(elapsed) + "s < LIMIT " + Number(tsh);
    if (detail.empty()) continue;
    PrintTextLines(Violation(detail, true, message));
    // The first pin in violation ends the check, and the true result makes Check skip the hold
    // part.
    return true;
  }
  return false;
}

bool TSimCodeRun::HoldCheck(int32_t op, int32_t at) {
  if (!(op & 0x38)) return false;
  const int32_t message = Word(at + 1);
  const int32_t clock = InputNumber(Word(at + 2), Word(at + 3));
  const bool rising = (op & 0x40) != 0;
  bool has2 = false, has3 = false;
  const double limit2 = Slot(at + 8, has2), thh = Slot(at + 10, has3);
  double since = PresentTime() - Real(13 + clock);
  // If the clock has already returned to its inactive level, the width of the finished pulse is
  // added to reach back to the active edge. A clock that rose at 100 ns and fell at 120 ns gives 5
  // + 20 = 25 ns at 125 ns.
  if (a_.InCur[clock] == (rising ? 0 : 1)) since += Real(13 + p_.n_in + p_.n_out + clock);
  if (!((has2 && since < limit2) || (has3 && since < thh))) return false;
  const int32_t n = Word(at + 12);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t pin = InputNumber(Word(at + 13 + 2 * k), Word(at + 14 + 2 * k));
    // Only a pin that changes in this step can break a hold time. The variants below look at its
    // old level, the one that should have been held.
    if (a_.InCur[pin] == a_.InOld[pin]) continue;
    std::string detail;
    if ((op & 0x8) && has2 && since < limit2) detail = "TH " + Number(since) + "s < LIMIT " + Number(limit2);
    else if ((op & 0x10) && has2 && a_.InOld[pin] == 0 && since < limit2)
      detail = "THL " + Number(since) + "s < LIMIT " + Number(limit2);
    else if ((op & 0x20) && has3 && a_.InOld[pin] == 1 && since < thh)
      detail = "THH " + Number(since) + "s < LIMIT " + Number(thh);
    if (detail.empty()) continue;
    PrintTextLines(Violation(detail, true, message));
    return true;
  }
  return false;
}

// Words from at: end, message, TWL slot, TWH slot, n, (pin, kind) x n.
bool TSimCodeRun::WidthCheck(int32_t op, int32_t at) {
  const int32_t message = Word(at + 1);
  bool hasL = false, hasH = false;
  const double twl = Slot(at + 2, hasL), twh = Slot(at + 4, hasH);
  const int32_t n = Word(at + 6);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t pin = InputNumber(Word(at + 7 + 2 * k), Word(at + 8 + 2 * k));
    if (a_.InCur[pin] == a_.InOld[pin]) continue;
    // The second per-input block of reals, after the inputs and outputs, supplies the width of the
    // level that just ended; InOld tells which level that was. A width that is not positive is
    // skipped.
    const double w = Real(13 + p_.n_in + p_.n_out + pin);
    if (!(w > 0)) continue;
    std::string detail;
    if ((op & 1) && hasL && a_.InOld[pin] == 0 && w <= twl)
      detail = "TWL " + Number(w) + "s < LIMIT " + Number(twl) + "s";
    else if ((op & 2) && hasH && a_.InOld[pin] == 1 && w <= twh)
      detail = "TWH " + Number(w) + "s < LIMIT " + Number(twh) + "s";
    if (detail.empty()) continue;
    PrintTextLines(Violation(detail, false, message));
    return true;
  }
  return false;
}

// Words from at: end, message, block slot, MIN slot, MAX slot, n, (pin, kind) x n.
bool TSimCodeRun::FrequencyCheck(int32_t op, int32_t at) {
  const int32_t message = Word(at + 1);
  const int32_t block = Word(at + 2);
  bool hasMin = false, hasMax = false;
  const double fmin = Slot(at + 4, hasMin), fmax = Slot(at + 6, hasMax);
  // A missing limit, or one that is not positive, leaves the period bound at 0, which switches its
  // test off below.
  const double pmax = hasMin && fmin > 0 ? 1.0 / (fmin * 1.000001) : 0.0;
  // The factor allows a small margin: a 1 MHz maximum gives a bound of about 0.999999 us, so a
  // period of exactly 1 us is not reported.
  const double pmin = hasMax && fmax > 0 ? 1.0 / (fmax * 1.000001) : 0.0;
  const int32_t n = Word(at + 8);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t pin = InputNumber(Word(at + 9 + 2 * k), Word(at + 10 + 2 * k));
    if (!(a_.InCur[pin] == 1 && a_.InOld[pin] == 0)) continue;
    // One real per pin carries the state between calls: 0 before the first rising edge, then the
    // time of the last one, and negative once a violation was printed. Being a reference, it is
    // updated in place.
    double& e = Real(block + k);
    if (e < 0) continue;
    const double period = PresentTime() - e;
    if (e != 0 && period > 0) {
      std::string detail;
      if ((op & 2) && pmin > 0 && period < pmin)
        detail = "FMAX " + Number(1.0 / period) + "Hz > LIMIT " + Number(1.0 / pmin) + "Hz";
      else if ((op & 1) && pmax > 0 && period > pmax)
        detail = "FMIN " + Number(1.0 / period) + "Hz < LIMIT " + Number(1.0 / pmax) + "Hz";
      if (!detail.empty()) {
        // The negative mark silences this pin from now on, so a clock that is too fast prints one
        // message and not one per cycle.
        e = -1;
        PrintTextLines(Violation(detail, false, message));
        return true;
      }
    }
    e = PresentTime();
  }
  return false;
}
