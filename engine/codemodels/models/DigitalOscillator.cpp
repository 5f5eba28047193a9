// The controlled digital oscillator: its phase is integrated in the analog
// load at the frequency the control input selects, and the edges it
// schedules for itself drive the output in the event-driven pass.
#include <cmath>
#include <vector>

#include "CM.h"
#include "CMevt.h"
#include "CodeModelFunctions.h"
#include "DevicePellar.h"
#include "DigitalKit.h"
#include "TCodeModelRunInfo.h"

namespace {
using namespace dkit;
enum { cntl_in, out };
enum { cntl_array, freq_array, duty_cycle, init_phase, rise_delay, fall_delay };
constexpr double kLeastFrequency = 1e-16;
const char* const kSizeMismatch = "ERROR: Size of D_OSC control array different than frequency array";
const char* const kNegativeFrequency =
    "ERROR: The extrapolated value for D_OSC frequency\nhas been found to be negative... \n Lower frequency level has "
    "been clamped to 0.0 Hz";

// The control and frequency points, copied once per first call.
struct TOscillatorTable : TCodeModelWorkData {
  std::vector<double> x, y;
};

TOscillatorTable* Table(TCodeModelPrivate* call) {
  auto* instance = dynamic_cast<TPellarDeviceInstance*>(CodeModelRunInfo().Instance);
  if (!instance) return nullptr;
  auto* table = dynamic_cast<TOscillatorTable*>(instance->workData.get());
  if (!table || call->init) {
    auto fresh = std::make_unique<TOscillatorTable>();
    for (int32_t i = 0; i < call->param[cntl_array].size; ++i) {
      fresh->x.push_back(call->param[cntl_array].element[static_cast<std::size_t>(i)].rvalue);
      fresh->y.push_back(call->param[freq_array].element[static_cast<std::size_t>(i)].rvalue);
    }
    table = fresh.get();
    instance->workData = std::move(fresh);
  }
  return table;
}

// The piecewise-linear frequency, extrapolated past either end. A frequency
// that is not positive (a table not ascending matches no segment and gives
// 0) is clamped, since the edge times divide by it.
double Frequency(const TOscillatorTable& table, double u) {
  const std::vector<double>&x = table.x, &y = table.y;
  const std::size_t n = x.size();
  double f = 0.0;
  if (u <= x[0]) {
    f = y[0] + (u - x[0]) * (y[1] - y[0]) / (x[1] - x[0]);
  } else if (u >= x[n - 1]) {
    f = y[n - 1] + (u - x[n - 1]) * (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]);
  } else {
    for (std::size_t i = 0; i + 1 < n; ++i)
      if (x[i] <= u && u < x[i + 1]) f = y[i] + (u - x[i]) / (x[i + 1] - x[i]) * (y[i + 1] - y[i]);
  }
  // Equal control points give no slope: an infinite or undefined result takes the floor too.
  if (!(f > 0.0) || !std::isfinite(f)) {
    cm_report_message(kNegativeFrequency);
    f = kLeastFrequency;
  }
  return f;
}

struct TPhase {
  double* phase = nullptr;
  double* previous = nullptr;
  double* rise = nullptr;  // the time of the next rising edge
  double* fall = nullptr;
};

TPhase PhaseState(TCodeModelPrivate* call) {
  TPhase s;
  // Each allocation may move the state vectors: the pointers come after the last.
  if (call->init)
    for (int32_t tag = 0; tag < 3; ++tag)
      if (!cm_analog_alloc(tag, sizeof(double))) return s;
  s.phase = static_cast<double*>(cm_analog_get_ptr(0, 0));
  s.previous = call->init ? s.phase : static_cast<double*>(cm_analog_get_ptr(0, 1));
  s.rise = static_cast<double*>(cm_analog_get_ptr(1, 0));
  s.fall = static_cast<double*>(cm_analog_get_ptr(2, 0));
  return s;
}

void StartPhase(TCodeModelPrivate* call, const TPhase& s) {
  double phase = Real(call, init_phase);
  if (phase < 0.0) phase += 360.0;
  *s.phase = *s.previous = phase / 360.0;
  *s.rise = *s.fall = -1.0;
}

void AnalogCall(TCodeModelPrivate* call, const TPhase& s) {
  if (call->time == 0.0) {
    StartPhase(call, s);
  } else if (!call->init) {
    // The edge times carry from the last accepted point: state 0 of a new
    // point holds an older point's values until written.
    *s.rise = *static_cast<double*>(cm_analog_get_ptr(1, 1));
    *s.fall = *static_cast<double*>(cm_analog_get_ptr(2, 1));
  }
  const TOscillatorTable* table = Table(call);
  if (!table) return;
  const double f = Frequency(*table, Port(call, cntl_in).input.rvalue);
  const double time = call->time, t1 = call->t[1];
  *s.phase = *s.previous + f * (time - t1);
  double d = *s.previous - std::trunc(*s.previous);
  const double D = Real(call, duty_cycle);
  if (*s.rise <= time && time <= *s.fall) {
    *s.fall = t1 + (1.0 - d) / f;
    if (time < *s.fall) cm_event_queue(*s.fall);
  } else if (*s.fall <= time && time <= *s.rise) {
    if (d > 1.0 - D) d -= 1.0;
    *s.rise = t1 + ((1.0 - D) - d) / f;
    if (time < *s.rise) cm_event_queue(*s.rise);
  } else {
    if (d > 1.0 - D) d -= 1.0;
    *s.rise = t1 + ((1.0 - D) - d) / f;
    if (time < *s.rise || t1 == 0.0) cm_event_queue(*s.rise);
    *s.fall = t1 + (1.0 - d) / f;
  }
}

void EventCall(TCodeModelPrivate* call, const TPhase& s) {
  if (call->time == 0.0) StartPhase(call, s);
  TCodeModelPort& y = Port(call, out);
  SetStrength(y, kStrong);
  const double time = call->time;
  if (time == *s.rise) {
    SetState(y, kOne);
    y.delay = Real(call, rise_delay);
  } else if (time == *s.fall) {
    SetState(y, kZero);
    y.delay = Real(call, fall_delay);
  } else {
    if (time != 0.0) y.changed = 0;
    SetState(y, *s.rise < time && time < *s.fall ? kOne : kZero);
  }
}
}  // namespace

void cm_d_osc(TCodeModelPrivate* call) {
  if (call->param[cntl_array].size != call->param[freq_array].size) return cm_report_message(kSizeMismatch);
  if (call->callType == 0 && call->analysisType == cmAnalysisAC) return;
  const TPhase s = PhaseState(call);
  if (!s.phase || !s.previous || !s.rise || !s.fall) return;
  if (call->callType == 0) AnalogCall(call, s);
  else EventCall(call, s);
}
