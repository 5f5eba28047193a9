// The controlled oscillators sine, square (with the pairs form of its
// table) and triangle, and the one-shot: a waveform in time over one table
// lookup of the control input. Every corner of a waveform is a temporary
// breakpoint.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "CM.h"
#include "CodeModelFunctions.h"
#include "ModelKit.h"

using namespace cmkit;

namespace {
// The messages of each type and the least value its lookup may give.
struct TWaveTexts {
  const char* sizeError;
  const char* clampWarning;
  double floor;
  bool frequency;  // the value must be above the floor, not merely at it
};
enum TWaveType { kSine, kSquare, kTriangle, kOneshot };
const TWaveTexts kWaveTexts[] = {
    {"ERROR: Size of SINE control array different than frequency array\r",
     "WARNING: Extrapolated minimum SINE frequency set to 1e-16\r", 1e-16, true},
    {"ERROR: Size of SQUARE control array different than frequency array\r",
     "WARNING: Extrapolated minimum SQUARE frequency set to 1e-16\r", 1e-16, true},
    {"ERROR: Size of TRIANGLE control array different than frequency array\r",
     "WARNING: Extrapolated minimum TRIANGLE frequency set to 1e-16 Hz\r", 1e-16, true},
    {"ERROR: Size of ONESHOT control array different than pulse-width array",
     "WARNING: Extrapolated ONESHOT Pulse-Width Limited to zero", 0.0, false},
};

// The breakpoints and values, read in place from the parameter elements
// (every second element of the pairs array), so nothing is copied per call.
struct TWaveTable {
  const TCodeModelValue* x;
  const TCodeModelValue* y;
  int stride, n;
  const TWaveTexts* texts;
  double X(int k) const { return x[k * stride].rvalue; }
  double Y(int k) const { return y[k * stride].rvalue; }
};

// The table of two arrays; false, with the type's message, when their sizes
// differ.
bool ArrayTable(TCodeModelPrivate* call, int xp, int yp, TWaveType type, TWaveTable& t) {
  t = {call->param[xp].element.data(), call->param[yp].element.data(), 1, Count(call, xp), &kWaveTexts[type]};
  if (t.n == Count(call, yp) && t.n >= 2) return true;
  cm_report_message(t.texts->sizeError);
  return false;
}

// The table of one array of (control, value) pairs; a last odd element is
// not read.
bool PairTable(TCodeModelPrivate* call, int p, TWaveType type, TWaveTable& t) {
  const TCodeModelValue* e = call->param[p].element.data();
  t = {e, e + 1, 2, Count(call, p) / 2, &kWaveTexts[type]};
  if (t.n >= 2) return true;
  cm_report_message(t.texts->sizeError);
  return false;
}

// Piecewise-linear in the table, the end segments extended beyond it. A
// frequency not above 0 or a pulse width below 0, from wherever in the
// table, would reach the edge-time divisions: it takes the floor, with the
// type's warning.
double Lookup(const TWaveTable& t, double u) {
  const int n = t.n;
  double y = 0.0;
  if (u <= t.X(0)) {
    y = t.Y(0) + (u - t.X(0)) * (t.Y(1) - t.Y(0)) / (t.X(1) - t.X(0));
  } else if (u >= t.X(n - 1)) {
    y = t.Y(n - 1) + (u - t.X(n - 1)) * (t.Y(n - 1) - t.Y(n - 2)) / (t.X(n - 1) - t.X(n - 2));
  } else {
    for (int k = 0; k < n - 1; ++k)
      if (t.X(k) <= u && u < t.X(k + 1)) y = t.Y(k) + (u - t.X(k)) / (t.X(k + 1) - t.X(k)) * (t.Y(k + 1) - t.Y(k));
  }
  // Equal control points give no slope: an infinite or undefined result takes the floor too.
  if ((t.texts->frequency ? !(y > 0.0) : !(y >= 0.0)) || !std::isfinite(y)) {
    cm_report_message(t.texts->clampWarning);
    y = t.texts->floor;
  }
  return y;
}

// Tags first .. first + count - 1, one double each, allocated on the first
// call; pointers at both time points, fetched after the last allocation.
bool States(TCodeModelPrivate* call, int first, int count, double** now, double** last) {
  for (int k = 0; call->init && k < count; ++k)
    if (!cm_analog_alloc(first + k, sizeof(double))) return false;
  for (int k = 0; k < count; ++k) {
    now[k] = static_cast<double*>(cm_analog_get_ptr(first + k, 0));
    last[k] = static_cast<double*>(cm_analog_get_ptr(first + k, 1));
    if (!now[k] || !last[k]) return false;
  }
  return true;
}

// The phase in cycles at this point from the last accepted one; returns the
// fraction of a cycle reached at the last accepted point.
double AdvancePhase(const TCodeModelPrivate* call, double& now, double last, double f) {
  now = last + (call->time - call->t[1]) * f;
  return last - std::trunc(last);
}

constexpr double kPi = 3.141592654;
// An edge of zero would give 0/0 at its corner.
double Edge(double time) { return std::max(time, 1e-12); }

// The square wave's settings: from their own slots, or from the slots the
// pairs form gives them.
struct TSquare {
  TWaveTable table;
  double low, high, duty, rise, fall;
};

void SquareWave(TCodeModelPrivate* call, const TSquare& p) {
  enum { cntl_in, out };
  enum { phase, t1, t2, t3, t4 };
  double* now[5];
  double* last[5];
  if (!States(call, 1, 5, now, last)) return;
  TCodeModelPort& o = Port(call, out);
  if (IsAc(call)) return;
  if (!IsTran(call)) {
    for (int k = t1; k <= t4; ++k) *now[k] = -1.0;
    o.output.rvalue = p.low;
    return;
  }
  const double f = Lookup(p.table, In(call, cntl_in));
  double dphase = AdvancePhase(call, *now[phase], *last[phase], f);
  double t[5];
  for (int k = t1; k <= t4; ++k) t[k] = *last[k];
  const double T = call->time, T1 = call->t[1];
  double y;
  if (t[t1] <= T && T <= t[t2]) {
    t[t3] = T1 + (1.0 - dphase) / f;
    t[t4] = t[t3] + p.fall;
    if (T < t[t2]) cm_analog_set_temp_bkpt(t[t2]);
    cm_analog_set_temp_bkpt(t[t3]);
    cm_analog_set_temp_bkpt(t[t4]);
    y = p.low + (T - t[t1]) / (t[t2] - t[t1]) * (p.high - p.low);
  } else if (t[t2] <= T && T <= t[t3]) {
    t[t3] = T1 + (1.0 - dphase) / f;
    t[t4] = t[t3] + p.fall;
    if (T < t[t3]) cm_analog_set_temp_bkpt(t[t3]);
    cm_analog_set_temp_bkpt(t[t4]);
    y = p.high;
  } else {
    const bool falling = t[t3] <= T && T <= t[t4];
    if (dphase > 1.0 - p.duty) dphase -= 1.0;
    t[t1] = T1 + ((1.0 - p.duty) - dphase) / f;
    t[t2] = t[t1] + p.rise;
    if (falling) {
      if (T < t[t4]) cm_analog_set_temp_bkpt(t[t4]);
      cm_analog_set_temp_bkpt(t[t1]);
      y = p.high + (T - t[t3]) / (t[t4] - t[t3]) * (p.low - p.high);
    } else {
      if (T < t[t1] || T1 == 0.0) cm_analog_set_temp_bkpt(t[t1]);
      y = p.low;
    }
    cm_analog_set_temp_bkpt(t[t2]);
  }
  o.output.rvalue = y;
  for (int k = t1; k <= t4; ++k) *now[k] = t[k];
}
}  // namespace

void cm_sine(TCodeModelPrivate* call) {
  enum { cntl_in, out };
  enum { cntl_array, freq_array, out_low, out_high };
  TWaveTable table;
  if (!ArrayTable(call, cntl_array, freq_array, kSine, table)) return;
  double* now[1];
  double* last[1];
  if (!States(call, 1, 1, now, last)) return;
  const double low = Real(call, out_low), high = Real(call, out_high);
  TCodeModelPort& o = Port(call, out);
  if (IsAc(call)) return;
  if (!IsTran(call)) {
    *now[0] = 0.0;
    o.output.rvalue = (high + low) / 2.0;
    return;
  }
  AdvancePhase(call, *now[0], *last[0], Lookup(table, In(call, cntl_in)));
  o.output.rvalue = (high - low) / 2.0 * std::sin(2.0 * *now[0] * kPi) + (high + low) / 2.0;
}

void cm_square(TCodeModelPrivate* call) {
  enum { cntl_array, freq_array, out_low, out_high, duty_cycle, rise_time, fall_time };
  TSquare p{};
  if (!ArrayTable(call, cntl_array, freq_array, kSquare, p.table)) return;
  p.low = Real(call, out_low), p.high = Real(call, out_high), p.duty = Real(call, duty_cycle);
  p.rise = Edge(Real(call, rise_time)), p.fall = Edge(Real(call, fall_time));
  SquareWave(call, p);
}

void cm_square_pairs(TCodeModelPrivate* call) {
  enum { cntl_freq_array, out_low, out_high, duty_cycle, rise_time, fall_time };
  TSquare p{};
  if (!PairTable(call, cntl_freq_array, kSquare, p.table)) return;
  p.low = Real(call, out_low), p.high = Real(call, out_high), p.duty = Real(call, duty_cycle);
  p.rise = Edge(Real(call, rise_time)), p.fall = Edge(Real(call, fall_time));
  SquareWave(call, p);
}

void cm_triangle(TCodeModelPrivate* call) {
  enum { cntl_in, out };
  enum { cntl_array, freq_array, out_low, out_high, duty_cycle };
  enum { phase, t1, t2, t3 };
  TWaveTable table;
  if (!ArrayTable(call, cntl_array, freq_array, kTriangle, table)) return;
  double* now[4];
  double* last[4];
  if (!States(call, 1, 4, now, last)) return;
  const double low = Real(call, out_low), high = Real(call, out_high), duty = Real(call, duty_cycle);
  TCodeModelPort& o = Port(call, out);
  if (IsAc(call)) return;
  if (!IsTran(call)) {
    *now[t1] = *now[t2] = -1.0;
    *now[t3] = 0.0;
    o.output.rvalue = low;
    return;
  }
  const double f = Lookup(table, In(call, cntl_in));
  double dphase = AdvancePhase(call, *now[phase], *last[phase], f);
  double t[4];
  for (int k = t1; k <= t3; ++k) t[k] = *last[k];
  const double T = call->time, T1 = call->t[1];
  double y;
  if (t[t1] <= T && T <= t[t2]) {
    t[t2] = T1 + (1.0 - dphase) / f;
    if (T < t[t2]) cm_analog_set_temp_bkpt(t[t2]);
    t[t3] = t[t2];
    y = high - (T - t[t1]) / (t[t2] - t[t1]) * (high - low);
  } else {
    if (dphase > duty) dphase -= 1.0;
    t[t1] = T1 + (duty - dphase) / f;
    t[t2] = T1 + (1.0 - dphase) / f;
    if (T < t[t1] || T1 == 0.0) cm_analog_set_temp_bkpt(t[t1]);
    cm_analog_set_temp_bkpt(t[t2]);
    y = low + (T - t[t3]) / (t[t1] - t[t3]) * (high - low);
  }
  o.output.rvalue = y;
  for (int k = t1; k <= t3; ++k) *now[k] = t[k];
}

void cm_oneshot(TCodeModelPrivate* call) {
  enum { clk, cntl_in, clear, out };
  enum {
    cntl_array,
    pw_array,
    clk_trig,
    pos_edge_trig,
    out_low,
    out_high,
    rise_time,
    rise_delay,
    fall_delay,
    fall_time,
    retrig
  };
  TWaveTable table;
  if (!ArrayTable(call, cntl_array, pw_array, kOneshot, table)) return;
  // Tags 1 to 4 the pulse times, 5 the edge lock, 6 the trigger flag, 7 the
  // clock level, 9 the retrigger lock and 8 the output level, in that order.
  const struct { int tag, bytes; } kStates[] = {{1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 4}, {6, 4}, {7, 8}, {9, 4}, {8, 8}};
  for (const auto& s : kStates)
    if (call->init && !cm_analog_alloc(s.tag, s.bytes)) return;
  void* now[10] = {};
  void* last[10] = {};
  for (const auto& s : kStates)
    if (!(now[s.tag] = cm_analog_get_ptr(s.tag, 0)) || !(last[s.tag] = cm_analog_get_ptr(s.tag, 1))) return;
  auto real = [](void* p) -> double& { return *static_cast<double*>(p); };
  auto flag = [](void* p) -> int32_t& { return *static_cast<int32_t*>(p); };
  enum { edgeLock = 5, trigger = 6, clock = 7, level = 8, retrigLock = 9 };
  TCodeModelPort& o = Port(call, out);
  if (IsAc(call)) return;
  const double low = Real(call, out_low), high = Real(call, out_high), trig = Real(call, clk_trig);
  const double rise = Edge(Real(call, rise_time)), fall = Edge(Real(call, fall_time));
  const double riseDelay = Real(call, rise_delay), fallDelay = Real(call, fall_delay);
  const bool retriggers = call->param[retrig].element[0].bvalue != 0;
  if (!IsTran(call)) {
    for (int k = 1; k <= 4; ++k) real(now[k]) = -1.0;
    flag(now[edgeLock]) = flag(now[retrigLock]) = flag(now[trigger]) = 0;
    real(now[level]) = low;
    o.output.rvalue = low;
    return;
  }
  double t[5];
  for (int k = 1; k <= 4; ++k) t[k] = real(last[k]);
  int32_t lock = flag(last[edgeLock]), triggered = flag(last[trigger]), relock = flag(last[retrigLock]);
  const double clk0 = In(call, clk), clk1 = real(last[clock]), oldOut = real(last[level]);
  real(now[clock]) = clk0;
  const double T = call->time, T1 = call->t[1];
  double y = low;
  if (!ConnNull(call, clear) && In(call, clear) > trig) {
    for (int k = 1; k <= 4; ++k) t[k] = -1.0;
    lock = relock = triggered = 0;
  } else {
    const double pw = Lookup(table, ConnNull(call, cntl_in) ? 0.0 : In(call, cntl_in));
    // A negative-edge trigger is the positive one with the clock mirrored.
    const double sign = call->param[pos_edge_trig].element[0].bvalue ? 1.0 : -1.0;
    if (!lock && sign * clk0 > sign * clk1 && sign * clk0 > sign * trig) triggered = lock = 1;
    if (sign * clk0 < sign * clk1 && sign * clk0 < sign * trig) lock = 0;
    if (triggered && oldOut - low < 1e-20 && !relock) {
      t[1] = T + riseDelay;
      t[2] = t[1] + rise;
      t[3] = t[2] + pw + fallDelay;
      t[4] = t[3] + fall;
      if (!retriggers) relock = 1;
      if (T < t[1] || T1 == 0.0) cm_analog_set_temp_bkpt(t[1]);
      for (int k = 2; k <= 4; ++k) cm_analog_set_temp_bkpt(t[k]);
      triggered = 0;
    } else if (triggered && oldOut - high < 1e-20 && !relock) {
      t[3] = T + pw + riseDelay + fallDelay + rise;
      t[4] = t[3] + fall;
      cm_analog_set_temp_bkpt(t[3]);
      cm_analog_set_temp_bkpt(t[4]);
      triggered = 0;
    }
    if (triggered && relock) triggered = 0;
    if (T < t[1]) y = low;
    else if (T < t[2]) y = low + (T - t[1]) / (t[2] - t[1]) * (high - low);
    else if (T < t[3]) y = high;
    else if (T < t[4]) y = high + (T - t[3]) / (t[4] - t[3]) * (low - high);
    else if (!retriggers) relock = 0;
    // A temporary breakpoint lasts one step: the next corner is asked for
    // again on every call until the step lands on it.
    for (int k = 1; k <= 4; ++k)
      if (T < t[k]) {
        cm_analog_set_temp_bkpt(t[k]);
        break;
      }
  }
  o.output.rvalue = y;
  for (int k = 1; k <= 4; ++k) real(now[k]) = t[k];
  flag(now[edgeLock]) = lock;
  flag(now[trigger]) = triggered;
  real(now[level]) = y;
  flag(now[retrigLock]) = relock;
}
