/*
 * Serves the analog requests of a code-model function, acting on whichever instance and circuit
 * the run context names at that moment. Storage comes first: an allocation appends doubles to the
 * circuit's state vectors and records the tag on the instance, and integration and the convergence
 * list then accept only addresses inside vector 0. Both lists keep byte offsets rather than
 * pointers, because a further allocation may move the vectors. Integer results are 0 for success
 * and 1 for failure. The smoothing routines are pure arithmetic on their arguments.
 */
#include "CM.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "DevicePellar.h"
#include "TAbstractSimulation.h"
#include "TCodeModelRunInfo.h"
#include "math/Breakpoints.h"
#include "runtime/EngineHeap.h"
#include "CodeModelCall.h"

namespace {
using cmcall::Context;
using cmcall::Current;
using cmcall::Fail;

// The byte offset of p in state vector 0, -1 outside it.
std::ptrdiff_t StateOffset(TAbstractCircuit* circuit, const double* p) {
  // The last accepted address is the start of the last double: with 5 states, offsets run from 0
  // to 32. With no states the limit is -8, so every address is refused.
  const double* s0 = circuit->GetState(0);
  if (!s0 || !p) return -1;
  std::ptrdiff_t b = reinterpret_cast<const char*>(p) - reinterpret_cast<const char*>(s0);
  if (b < 0 || b > static_cast<std::ptrdiff_t>(8) * (circuit->GetNumStates() - 1)) return -1;
  return b;
}

int32_t StateVectorCount(TAbstractCircuit* circuit) {
  int32_t n = circuit->GetMaxOrder() + 2;
  return n < 4 ? 4 : n > CircuitStateVectors ? CircuitStateVectors : n;
}
}  // namespace

// The returned pointer lies in vector 0, which a later allocation reallocates, so a caller with
// several tags has to fetch its pointers again with cm_analog_get_ptr.
void* cm_analog_alloc(int32_t tag, int32_t bytes) {
  TPellarDeviceInstance* instance = Current();
  TAbstractCircuit* circuit = Context().Circuit;
  if (!instance || !circuit) return nullptr;
  for (const TCodeModelAnalogState& s : instance->state)
    if (s.tag == tag) return Fail<void*>("ERROR - cm_analog_alloc - Tag already used in previous call", nullptr);
  // The size rounds down and then adds one, so 8 bytes take 2 doubles and 12 bytes also take 2.
  // The new block starts where the existing states end.
  TCodeModelAnalogState record{tag, circuit->GetNumStates(), bytes / 8 + 1, bytes};
  const int32_t count = record.index + record.doubles;
  for (int32_t i = 0; i < StateVectorCount(circuit); ++i) {
    auto* grown = static_cast<double*>(EngineRealloc(circuit->GetState(i), static_cast<std::ptrdiff_t>(count) * 8));
    if (!grown) return Fail<void*>("ERROR - cm_analog_alloc - Out of memory", nullptr);
    for (int32_t k = record.index; k < count; ++k) grown[k] = 0.0;
    // Stored at once, since the old address may be gone after the reallocation. The state count
    // rises only after every vector has grown.
    circuit->SetState(i, grown);
  }
  circuit->SetNumStates(count);
  instance->state.push_back(record);
  return circuit->GetState(0) + record.index;
}

void* cm_analog_get_ptr(int32_t tag, int32_t timepoint) {
  TPellarDeviceInstance* instance = Current();
  TAbstractCircuit* circuit = Context().Circuit;
  if (!instance || !circuit) return nullptr;
  for (const TCodeModelAnalogState& s : instance->state) {
    if (s.tag != tag) continue;
    // Vector 0 is the working point and vector 1 the one before it. A bad timepoint is reported
    // only when the tag is known.
    if (timepoint != 0 && timepoint != 1) return Fail<void*>("ERROR - cm_analog_get_ptr - Bad timepoint", nullptr);
    return circuit->GetState(timepoint) + s.index;
  }
  return Fail<void*>("ERROR - cm_analog_get_ptr - Bad tag", nullptr);
}

int32_t cm_analog_converge(double* value) {
  TPellarDeviceInstance* instance = Current();
  TAbstractCircuit* circuit = Context().Circuit;
  if (!instance || !circuit) return 1;
  if (circuit->GetNumStates() == 0)
    return Fail("ERROR - cm_analog_converge - Argument must be memory allocated by cm_analog_alloc", 1);
  std::ptrdiff_t b = StateOffset(circuit, value);
  if (b < 0) return Fail("ERROR - cm_analog_converge - Argument must be in state vector 0", 1);
  for (const TCodeModelConvergence& c : instance->conv)
    if (c.byteIndex == b) return 0;
  instance->conv.push_back({static_cast<int32_t>(b), 1e30});
  return 0;
}

// Solves a * integral + history = integrand for the new integral, where history weighs the values
// of earlier time points. An integral must first be seen on the initialization pass, which also
// puts it on the convergence list.
int32_t cm_analog_integrate(double integrand, double* integral, double* partial) {
  TPellarDeviceInstance* instance = Current();
  TAbstractCircuit* circuit = Context().Circuit;
  auto fail = [&](const char* text) {
    if (partial) *partial = 0.0;
    return Fail(text, 1);
  };
  if (!instance || !circuit) return 1;
  if (Context().AnalysisType != cmAnalysisTransient)
    return fail("ERROR - cm_analog_integrate - Called in non-transient analysis");
  if (circuit->GetNumStates() == 0)
    return fail("ERROR - cm_analog_integrate - Integral must be memory allocated by cm_analog_alloc");
  std::ptrdiff_t b = StateOffset(circuit, integral);
  if (b < 0) return fail("ERROR - cm_analog_integrate - Argument must be in state vector 0");
  bool listed = false;
  for (int32_t i : instance->integral) listed = listed || i == b;
  if (!listed) {
    if (!Context().AnalysisInit) return fail("ERROR - cm_analog_integrate - New integral and not initialization pass");
    instance->integral.push_back(static_cast<int32_t>(b));
    if (cm_analog_converge(integral)) {
      // Fail overwrites the one error text, so the message from cm_analog_converge is written out
      // before it is replaced.
      if (circuit->GetSimulation()) circuit->GetSimulation()->WriteErrorLine(Context().ErrorMessage, false);
      return Fail("ERROR - cm_analog_integrate - Failure in cm_analog_converge call", 1);
    }
  }
  const std::size_t at = static_cast<std::size_t>(b) / sizeof(double);
  const int32_t order = circuit->GetOrder(), method = circuit->GetIntegrateMethod();
  double history = 0.0;
  if (method == 1) {
    if (order == 1) history = circuit->GetAg(1) * circuit->GetState(1)[at];
    else if (order == 2) history = -0.5 * circuit->GetAg(0) * circuit->GetState(1)[at];
  } else if (method == 2 && order <= 6) {
    for (int32_t k = 1; k <= order; ++k) history += circuit->GetAg(k) * circuit->GetState(k)[at];
  }
  double a = circuit->GetAg(0);
  // The halved factor matches the one in history: with GetAg(0) = 2e9, a is 1e9 and history is
  // -1e9 times the previous value, so the result is that value plus integrand / 1e9.
  if (method == 1 && order == 2) a *= 0.5;
  *integral = (integrand - history) / a;
  if (partial) *partial = 1.0 / a;
  return 0;
}

int32_t cm_analog_set_temp_bkpt(double time) {
  TAbstractCircuit* circuit = Context().Circuit;
  if (!circuit) return 1;
  const double now = circuit->GetTime(), eps = circuit->GetMinBreak();
  // Time minus the current step is the last accepted point: at 10 us with a 1 us step, 9.5 us is
  // still allowed and 8 us is refused.
  if (now - circuit->GetDelta() + eps > time)
    return Fail("ERROR - cm_analog_set_temp_bkpt - Time < last accepted timepoint", 1);
  const double* breaks = circuit->GetBreaks();
  if (breaks && (std::fabs(time - breaks[0]) < eps || std::fabs(time - breaks[1]) < eps)) return 0;
  if (std::fabs(time - now) < eps) return 0;
  if (time < Context().TemporaryBreakpoint) Context().TemporaryBreakpoint = time;
  return 0;
}

int32_t cm_analog_add_breakpoint(double time) {
  TAbstractCircuit* circuit = Context().Circuit;
  if (!circuit) return 1;
  // A time that is not beyond the present by the minimum break goes to the temporary slot, which
  // keeps the earliest request and may lie back inside the current step.
  if (circuit->GetTime() + circuit->GetMinBreak() > time) return cm_analog_set_temp_bkpt(time);
  InsertBreakpoint(circuit, time);
  return 0;
}

double* CodeModelWorkTable(int32_t count) {
  TPellarDeviceInstance* instance = Current();
  if (!instance || count < 0) return nullptr;
  // Other work data on the instance fails this cast and is replaced. The table only grows, and
  // growing may move it, so a pointer from an earlier call must not be kept.
  auto* table = dynamic_cast<TCodeModelWorkTable*>(instance->workData.get());
  if (!table) {
    auto fresh = std::make_unique<TCodeModelWorkTable>();
    table = fresh.get();
    instance->workData = std::move(fresh);
  }
  if (table->Values.size() < static_cast<std::size_t>(count)) table->Values.resize(static_cast<std::size_t>(count));
  return table->Values.data();
}

void cm_analog_flag_nonconvergence() {
  if (TAbstractCircuit* circuit = Context().Circuit) circuit->SetNonConvergence(circuit->GetNonConvergence() + 1);
}

void cm_report_message(const char* text) {
  TAbstractCircuit* circuit = Context().Circuit;
  TAbstractSimulation* simulation = circuit ? circuit->GetSimulation() : nullptr;
  if (!simulation || !text) return;
  const std::string message = text;
  if (TPellarDeviceInstance* instance = Current()) {
    // Each distinct text is written once per instance; without a current instance it is written
    // every time.
    if (std::find(instance->reported.begin(), instance->reported.end(), message) != instance->reported.end()) return;
    instance->reported.push_back(message);
  }
  const std::string name = Context().Instance && Context().Instance->GetName() ? Context().Instance->GetName() : "";
  std::string upper;
  for (char c : message) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (upper.find("ERROR") != std::string::npos) {
    simulation->WriteErrorLine(message + " for", false);
    simulation->WriteErrorLine("  Device instance: " + name, false);
  } else {
    simulation->WriteSimLine(message, false, true);
    simulation->WriteSimLine("for: " + name, false, true);
  }
}

// One parabola replaces the corner of two lines within domain of the center and meets both in
// value and slope. For a center at 0,0, domain 1 and slopes 0 and 1, a is 0.25, b 0.5 and c 0.25:
// y is 0 at -1, 0.25 at 0 and 1 at 1. domain must not be 0.
void cm_corner_smoothing(double x, double xCenter, double yCenter, double domain, double lowerSlope, double upperSlope,
                         double* y, double* dydx) {
  const double a = (upperSlope - lowerSlope) / 4.0 * (1.0 / domain);
  const double xu = xCenter + domain, yu = yCenter + upperSlope * domain;
  const double b = upperSlope - 2.0 * a * xu;
  const double c = yu - a * xu * xu - b * xu;
  *y = a * x * x + b * x + c;
  *dydx = 2.0 * a * x + b;
}

void cm_step_smoothing(double x, double xLower, double yLower, double xUpper, double yUpper, double* y, double* dydx) {
  if (x < xLower) {
    *y = yLower;
    *dydx = 0.0;
    return;
  }
  if (x >= xUpper) {
    *y = yUpper;
    *dydx = 0.0;
    return;
  }
  // Two parabolas meet at the midpoint with slope s, twice the average slope. From 0,0 to 1,1 the
  // lower half is 2x^2 and the upper half -2x^2 + 4x - 1, both 0.5 at x = 0.5. Equal limits are
  // already answered by the early returns, so they do not reach the divisions.
  const double xc = (xLower + xUpper) / 2.0, yc = (yLower + yUpper) / 2.0;
  const double s = 2.0 * (yUpper - yLower) / (xUpper - xLower);
  double a, b, c;
  if (x < xc) {
    a = s / (xUpper - xLower);
    b = s - 2.0 * a * xc;
    c = yc - a * xc * xc - b * xc;
  } else {
    a = -s / (xUpper - xLower);
    b = -2.0 * a * xUpper;
    c = yUpper - a * xUpper * xUpper - b * xUpper;
  }
  *y = a * x * x + b * x + c;
  *dydx = 2.0 * a * x + b;
}

void cm_smooth_limiter(double input, double inputOffset, double upperControl, double lowerControl, double lowerDelta,
                       double upperDelta, double limitRange, double gain, int32_t percent, double* output,
                       double* dOutdIn, double* dOutdLower, double* dOutdUpper) {
  const double lower = lowerControl + lowerDelta, upper = upperControl - upperDelta;
  // As a fraction, 0.1 between levels 0 and 10 becomes a range of 1, so the corners span -1 to 1
  // and 9 to 11.
  if (percent != 0) limitRange *= upper - lower;
  const double thLower = lower + limitRange, thUpper = upper - limitRange;
  const double out = gain * (inputOffset + input);
  double y = out, dIn = gain, dLower = 0.0, dUpper = 0.0, d = 0.0;
  if (out < thLower) {
    // With a zero range every value below thLower lands here, so the corner routine is not called
    // with a domain of 0. The upper branch works the same way.
    if (out <= lower - limitRange) {
      y = lower;
      dIn = 0.0;
      dLower = 1.0;
    } else {
      cm_corner_smoothing(out, lower, lower, limitRange, 0.0, 1.0, &y, &d);
      dIn = gain * d;
      // A level carries its corner with it: y = level + q(out - level).
      dLower = 1.0 - d;
    }
  } else if (out > thUpper) {
    if (out >= upper + limitRange) {
      y = upper;
      dIn = 0.0;
      dUpper = 1.0;
    } else {
      cm_corner_smoothing(out, upper, upper, limitRange, 1.0, 0.0, &y, &d);
      dIn = gain * d;
      dUpper = 1.0 - d;
    }
  }
  *output = y;
  *dOutdIn = dIn;
  *dOutdLower = dLower;
  *dOutdUpper = dUpper;
}
