// The extended-digital node bridges: analog inputs sampled into drives,
// drives loading an analog node through a moving conductance, and drives
// turned into ramped voltages.
#include <algorithm>
#include <cstddef>
#include <memory>

#include "CM.h"
#include "CMevt.h"
#include "CodeModelFunctions.h"
#include "DevicePellar.h"
#include "EventNodeTypes.h"
#include "SimCodeDevice.h"
#include "TCodeModelRunInfo.h"
#include "ModelKit.h"

namespace {
using cmkit::Port;
using cmkit::Real;
using cmkit::PortCount;
// A multiple of 8 bytes, so that the event blocks after it stay aligned.
int32_t Bytes(std::size_t n, std::size_t size) { return static_cast<int32_t>((n * size + 7) / 8 * 8); }
// A port without a record reads as one shared default drive, so the bridges below can copy the
// result without testing for null.
const TXdValue& Input(TCodeModelPrivate* call, int c, std::size_t i) {
  static const TXdValue none;
  const auto* v = static_cast<const TXdValue*>(Port(call, c, i).input.pvalue);
  return v ? *v : none;
}
// A sampled voltage as a whole drive record: the event value may be a
// recycled one that still holds another node's fields.
TXdValue Drive(double voltage, double resistance, double transition) {
  // Both levels equal the voltage, so the span v1 - v0 is zero and cm_xdav_bridge takes the
  // voltage directly instead of ramping. Fields not set here keep the defaults of TXdValue.
  TXdValue v;
  v.voltage = v.v0 = v.v1 = v.vth = voltage;
  v.resistance = v.r0 = v.r1 = resistance;
  v.ttlh = v.tthl = transition;
  return v;
}

// Whether this instance printed its pending error: kept with the instance and
// cleared by its first call, so every instance of every run reports once.
struct TBridgeNotes : TCodeModelWorkData {
  bool Reported = false;
};
bool Stopped(TCodeModelPrivate* call, const char* model) {
  auto* instance = dynamic_cast<TPellarDeviceInstance*>(CodeModelRunInfo().Instance);
  bool unkept = false;
  // Without an instance there is nowhere to keep the flag, so it starts as false on each such
  // call.
  if (!instance) return ReportCodeModelError(model, unkept);
  auto* notes = dynamic_cast<TBridgeNotes*>(instance->workData.get());
  // The notes are replaced on an init call, and also when workData is empty or holds another type.
  // The raw pointer taken before the move stays valid, because the instance then owns the same
  // object.
  if (!notes || call->init) {
    auto fresh = std::make_unique<TBridgeNotes>();
    notes = fresh.get();
    instance->workData = std::move(fresh);
  }
  return ReportCodeModelError(model, notes->Reported);
}
}  // namespace

// Analog calls watch the inputs and queue an event once one has moved by more than min_step since
// its sample; the event call then posts new drives. Analog block 0 holds the present inputs, block
// 1 the samples, and event block 1 the posted voltages.
void cm_xadc_bridge(TCodeModelPrivate* call) {
  enum { in, out };
  enum { r_out, t_time, min_step };
  const std::size_t n = PortCount(call, in);
  double *inputs = nullptr, *sampled = nullptr, *posted = nullptr, *old = nullptr;
  if (call->init) {
    // Each analog allocation may move the state vectors: take both blocks after the last.
    if (!cm_analog_alloc(0, Bytes(n, 8)) || !cm_analog_alloc(1, Bytes(n, 8))) return;
    inputs = static_cast<double*>(cm_analog_get_ptr(0, 0));
    sampled = static_cast<double*>(cm_analog_get_ptr(1, 0));
    posted = old = static_cast<double*>(cm_event_alloc(1, Bytes(n, 8)));
    if (!inputs || !sampled || !posted) return;
    for (std::size_t i = 0; i < n; ++i) sampled[i] = Port(call, in, i).input.rvalue;
  } else {
    inputs = static_cast<double*>(cm_analog_get_ptr(0, 0));
    sampled = static_cast<double*>(cm_analog_get_ptr(1, 0));
    posted = static_cast<double*>(cm_event_get_ptr(1, 0));
    old = static_cast<double*>(cm_event_get_ptr(1, 1));
  }
  if (Stopped(call, "XADC") || !inputs || !sampled || !posted || !old) return;
  for (std::size_t i = 0; i < n; ++i) inputs[i] = Port(call, in, i).input.rvalue;
  // At time zero each output gets its drive with no comparison and no delay, and posted becomes
  // the baseline for later event calls.
  if (call->time == 0.0) {
    for (std::size_t i = 0; i < n; ++i) {
      if (auto* v = static_cast<TXdValue*>(Port(call, out, i).output.pvalue))
        *v = Drive(inputs[i], Real(call, r_out), Real(call, t_time));
      posted[i] = inputs[i];
    }
    return;
  }
  if (call->callType == 0) {
    bool moved = false;
    for (std::size_t i = 0; i < n; ++i) moved = moved || std::abs(inputs[i] - sampled[i]) > Real(call, min_step);
    if (moved) {
      // One moved input resamples the whole group. With min_step 0.1, samples 1.0 and 2.0 and
      // inputs 1.05 and 2.2, the second moved by 0.2, so both samples are replaced and a single
      // event is queued.
      std::copy(inputs, inputs + n, sampled);
      cm_event_queue(call->time);
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    TCodeModelPort& y = Port(call, out, i);
    // The test is exact and ignores min_step, so an input that moved only slightly is also posted
    // when a neighbour caused the event. An equal one clears the changed flag so that its node is
    // left alone.
    if (old[i] == inputs[i]) {
      y.changed = 0;
      continue;
    }
    posted[i] = inputs[i];
    if (auto* v = static_cast<TXdValue*>(y.output.pvalue)) *v = Drive(inputs[i], Real(call, r_out), Real(call, t_time));
    y.delay = Real(call, t_time);
  }
}

// Each input's state drives a control u towards hi or lo over the transition time, and u sets the
// resistance between the analog node and the drive. Event calls only ask for a breakpoint;
// currents and derivatives are computed in the other calls.
void cm_xdac_bridge(TCodeModelPrivate* call) {
  enum { din, rout };
  enum { rmin, tmin, rtran };
  // Stopping just short of 0 and 1 keeps both parts of rtran above zero, so the divisions by b and
  // c below stay finite for a positive rtran.
  constexpr double lo = 1e-10, hi = 0.9999999999, span = 0.9999999998;
  const std::size_t n = PortCount(call, din);
  int32_t *state = nullptr, *oldState = nullptr;
  TXdValue *copy = nullptr, *oldCopy = nullptr;
  double *u = nullptr, *oldU = nullptr;
  // The threshold is the midpoint of the drive's own levels, and a tie counts as high: with levels
  // 0 and 5, 2.5 gives 1. A single-level drive from cm_xadc_bridge sits on its midpoint and also
  // gives 1.
  auto stateOf = [](const TXdValue& v) { return v.voltage >= (v.v0 + v.v1) / 2 ? 1 : 0; };
  if (call->init) {
    // On the first call old and current share one block, so no state change is seen and no
    // breakpoint is requested.
    state = oldState = static_cast<int32_t*>(cm_event_alloc(0, Bytes(n, 4)));
    copy = oldCopy = static_cast<TXdValue*>(cm_event_alloc(1, Bytes(n, sizeof(TXdValue))));
    u = oldU = static_cast<double*>(cm_analog_alloc(0, Bytes(n, 8)));
    if (!state || !copy || !u) return;
    for (std::size_t i = 0; i < n; ++i) {
      copy[i] = Input(call, din, i);
      state[i] = stateOf(copy[i]);
      u[i] = state[i] ? hi : lo;
    }
  } else {
    state = static_cast<int32_t*>(cm_event_get_ptr(0, 0));
    oldState = static_cast<int32_t*>(cm_event_get_ptr(0, 1));
    copy = static_cast<TXdValue*>(cm_event_get_ptr(1, 0));
    oldCopy = static_cast<TXdValue*>(cm_event_get_ptr(1, 1));
    u = static_cast<double*>(cm_analog_get_ptr(0, 0));
    oldU = static_cast<double*>(cm_analog_get_ptr(0, 1));
    if (Stopped(call, "XDAC") || !state || !oldState || !copy || !oldCopy || !u || !oldU) return;
    for (std::size_t i = 0; i < n; ++i) {
      copy[i] = Input(call, din, i);
      state[i] = stateOf(copy[i]);
    }
  }
  if (call->callType == 1) {
    for (std::size_t i = 0; i < n; ++i)
      if (state[i] != oldState[i]) {
        cm_analog_add_breakpoint(call->time);
        break;
      }
    return;
  }
  const double dt = call->time - call->t[1];
  for (std::size_t i = 0; i < n; ++i) {
    const TXdValue &x = copy[i], &y = oldCopy[i];
    const double tr = std::max(Real(call, tmin), x.ttlh), tf = std::max(Real(call, tmin), x.tthl);
    // The old state sets the direction, so when the input switches, u follows the former state
    // until the old block has caught up. With tr = 10 ns and dt = 2 ns a rising u gains about 0.2
    // per step.
    if (call->time == 0.0) u[i] = state[i] ? hi : lo;
    else if (oldState[i] == 1) u[i] = oldU[i] >= hi ? hi : std::min(hi, oldU[i] + dt * span / tr);
    else u[i] = oldU[i] <= lo ? lo : std::max(lo, oldU[i] - dt * span / tf);
    // The breakpoint marks the end of the ramp, measured from the u just computed: about halfway
    // up with tr = 10 ns, it falls about 5 ns ahead.
    if (state[i] != oldState[i])
      cm_analog_add_breakpoint(state[i] ? call->time + tr * (hi - u[i]) / span : call->time + tf * (u[i] - lo) / span);
    const double b = Real(call, rtran) * u[i], c = Real(call, rtran) - b;
    TCodeModelPort& port = Port(call, rout, i);
    if (call->analysisType == 1) {
      port.acGain[rout][i] = {-1.0 / b - 1.0 / c, 0.0};
      continue;
    }
    const double v = port.input.rvalue;
    if (x.twoLevel) {
      // A high u puts most of rtran in series with v0, so v1 dominates, and a low u does the
      // reverse. With u = 0.5, equal resistances and levels 0 and 5, the two currents cancel at
      // 2.5 V.
      const double r0 = b + std::max(Real(call, rmin), x.r0), r1 = c + std::max(Real(call, rmin), x.r1);
      port.output.rvalue = (v - x.v0) / r0 + (v - x.v1) / r1;
      port.partial[rout][i] = 1.0 / r0 + 1.0 / r1;
    } else {
      // An unconnected input's default drive has no resistance.
      const double r = std::max(Real(call, rmin), y.resistance + u[i] * (x.resistance - y.resistance));
      // Voltage and resistance are blended between the previous drive y and the present drive x.
      // When both are equal u drops out, leaving that voltage behind its resistance.
      const double vs = y.voltage + u[i] * (x.voltage - y.voltage);
      port.output.rvalue = (v - vs) / r;
      port.partial[rout][i] = 1.0 / r;
    }
  }
}

// The output follows the drive as a voltage ramp. The level reached is kept in the analog state,
// so each step continues from the previous time point's level rather than from the drive.
void cm_xdav_bridge(TCodeModelPrivate* call) {
  enum { in, out };
  enum { tmin };
  const std::size_t n = PortCount(call, in);
  TXdValue *copy = nullptr, *oldCopy = nullptr;
  double *level = nullptr, *oldLevel = nullptr;
  if (call->init) {
    copy = oldCopy = static_cast<TXdValue*>(cm_event_alloc(0, Bytes(n, sizeof(TXdValue))));
    level = oldLevel = static_cast<double*>(cm_analog_alloc(0, Bytes(n, 8)));
  } else {
    copy = static_cast<TXdValue*>(cm_event_get_ptr(0, 0));
    oldCopy = static_cast<TXdValue*>(cm_event_get_ptr(0, 1));
    level = static_cast<double*>(cm_analog_get_ptr(0, 0));
    oldLevel = static_cast<double*>(cm_analog_get_ptr(0, 1));
  }
  if (Stopped(call, "XDAV") || !copy || !oldCopy || !level || !oldLevel) return;
  for (std::size_t i = 0; i < n; ++i) copy[i] = Input(call, in, i);
  if (call->callType == 1) {
    for (std::size_t i = 0; i < n; ++i)
      if (copy[i].voltage != oldCopy[i].voltage) {
        cm_analog_add_breakpoint(call->time);
        break;
      }
    return;
  }
  if (call->time == 0.0) {
    // There is no earlier level to ramp from at time zero, so the output starts at the drive's
    // voltage.
    for (std::size_t i = 0; i < n; ++i) Port(call, out, i).output.rvalue = level[i] = copy[i].voltage;
    return;
  }
  const double dt = call->time - call->t[1];
  for (std::size_t i = 0; i < n; ++i) {
    const TXdValue &x = copy[i], &y = oldCopy[i];
    // Direction comes from the previous drive's voltage against the present midpoint. With levels
    // 0 and 5, ttlh = 10 ns, an old level of 1 and dt = 2 ns, a rising output reaches 2.
    const double mid = (x.v0 + x.v1) / 2, span = x.v1 - x.v0;
    const double tr = std::max(Real(call, tmin), x.ttlh), tf = std::max(Real(call, tmin), x.tthl);
    const double l = oldLevel[i];
    double v = l;
    // A single-level drive has no span to ramp across: the level is its voltage.
    if (span == 0.0) v = x.voltage;
    else if (y.voltage < mid) v = l <= x.v0 ? x.v0 : std::max(x.v0, l - dt * span / tf);
    else if (y.voltage > mid) v = l >= x.v1 ? x.v1 : std::min(x.v1, l + dt * span / tr);
    level[i] = v;
    // Continuing that ramp from 2 V, the remaining 3 V of 5 take 6 ns, so the breakpoint lands
    // where the output meets its level.
    if (y.voltage != x.voltage && span != 0.0) {
      if (x.voltage > mid) cm_analog_add_breakpoint(call->time + tr * (x.v1 - v) / span);
      else if (x.voltage < mid) cm_analog_add_breakpoint(call->time + tf * (v - x.v0) / span);
    }
    Port(call, out, i).output.rvalue = v;
  }
}
