// The analog-digital node bridges: thresholds with delays into digital
// nodes, and ramped levels out of them.
#include "CM.h"
#include "CMevt.h"
#include "CodeModelFunctions.h"
#include "EventNodeTypes.h"
#include "DigitalKit.h"

namespace {
using cmkit::Port;
using cmkit::Real;
using dkit::kOne;
using dkit::kUnknown;
using dkit::kZero;
using cmkit::PortCount;

// A ramp from the old level: down to a floor or up to a ceiling, never past
// it; a level already beyond it takes it at once.
double Down(double old, double floor, double step) { return old > floor && old - step > floor ? old - step : floor; }
// With ceiling 5 and step 2, a level of 1 goes to 3, while 4 and 6 both give 5.
double Up(double old, double ceiling, double step) {
  return old < ceiling && old + step < ceiling ? old + step : ceiling;
}
}  // namespace

// Analog and event calls share the work: an analog call (callType 0) that finds a level different
// from the last accepted one queues an event for the present time, and the event call then posts
// the new state with its delay.
void cm_adc_bridge(TCodeModelPrivate* call) {
  enum { in, out };
  enum { in_low, in_high, rise_delay, fall_delay };
  const std::size_t n = PortCount(call, in);
  double* inputs = nullptr;
  int32_t *present = nullptr, *previous = nullptr;
  if (call->init) {
    inputs = static_cast<double*>(cm_analog_alloc(0, static_cast<int32_t>(8 * n)));
    // No accepted state exists on the first call, so both pointers name the same block.
    present = previous = static_cast<int32_t*>(cm_event_alloc(1, static_cast<int32_t>(4 * n)));
  } else {
    inputs = static_cast<double*>(cm_analog_get_ptr(0, 0));
    present = static_cast<int32_t*>(cm_event_get_ptr(1, 0));
    previous = static_cast<int32_t*>(cm_event_get_ptr(1, 1));
  }
  if (!inputs || !present || !previous) return;
  // Both thresholds are inclusive and the low one is tested first. With in_low 1 and in_high 2, an
  // input of 1 is ZERO, 1.5 UNKNOWN and 2 ONE.
  auto level = [&](double v) { return v <= Real(call, in_low) ? kZero : v >= Real(call, in_high) ? kOne : kUnknown; };
  for (std::size_t i = 0; i < n; ++i) inputs[i] = Port(call, in, i).input.rvalue;
  // At time zero the state is set directly, with no delay and no comparison. The output pointer is
  // tested because it can be null here.
  if (call->time == 0.0) {
    for (std::size_t i = 0; i < n; ++i) {
      present[i] = level(inputs[i]);
      if (auto* value = static_cast<TDigitalValue*>(Port(call, out, i).output.pvalue)) *value = {present[i], 0};
    }
    return;
  }
  if (call->callType == 0) {
    for (std::size_t i = 0; i < n; ++i)
      if (level(inputs[i]) != previous[i]) cm_event_queue(call->time);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    TCodeModelPort& y = Port(call, out, i);
    present[i] = level(inputs[i]);
    if (present[i] == previous[i]) {
      // Posts nothing for this port, so an unchanged level causes no event.
      y.changed = 0;
      continue;
    }
    *static_cast<TDigitalValue*>(y.output.pvalue) = {present[i], 0};
    // UNKNOWN takes its direction from where it came: after ZERO it counts as rising, after ONE as
    // falling.
    const bool rising = present[i] == kOne || (present[i] == kUnknown && previous[i] == kZero);
    y.delay = Real(call, rising ? rise_delay : fall_delay);
  }
}

// Event calls merely watch for changed inputs and request a breakpoint; analog calls move the
// output levels along their ramps. The state kept per port is the digital input and the level
// reached.
void cm_dac_bridge(TCodeModelPrivate* call) {
  enum { in, out };
  enum { out_low, out_high, out_undef, input_load, t_rise, t_fall };
  const std::size_t n = PortCount(call, in);
  // Must run before the levels are read below. A missing out_undef becomes the midpoint, 2.5 for
  // levels 0 and 5, and clearing isNull marks it as given.
  if (call->init && !call->param[out_low].isNull && !call->param[out_high].isNull && call->param[out_undef].isNull) {
    call->param[out_undef].element[0].rvalue = (Real(call, out_low) + Real(call, out_high)) / 2.0;
    call->param[out_undef].isNull = 0;
  }
  const double low = Real(call, out_low), high = Real(call, out_high), undef = Real(call, out_undef);
  // A state outside the three known ones yields the fallback, which the callers set to the level
  // already held.
  auto target = [&](int32_t state, double otherwise) {
    return state == kZero ? low : state == kOne ? high : state == kUnknown ? undef : otherwise;
  };
  auto inputState = [&](std::size_t i) {
    const auto* value = static_cast<const TDigitalValue*>(Port(call, in, i).input.pvalue);
    return value ? value->state : kUnknown;
  };
  int32_t *present = nullptr, *previous = nullptr;
  double *levels = nullptr, *oldLevels = nullptr;
  if (call->init) {
    present = previous = static_cast<int32_t*>(cm_event_alloc(0, static_cast<int32_t>(4 * n)));
    levels = oldLevels = static_cast<double*>(cm_analog_alloc(0, static_cast<int32_t>(8 * n)));
    if (!present || !levels) return;
    for (std::size_t i = 0; i < n; ++i) {
      present[i] = inputState(i);
      levels[i] = target(present[i], levels[i]);
      if (call->callType == 0) Port(call, out, i).output.rvalue = levels[i];
      Port(call, in, i).load = Real(call, input_load);
    }
  } else {
    present = static_cast<int32_t*>(cm_event_get_ptr(0, 0));
    previous = static_cast<int32_t*>(cm_event_get_ptr(0, 1));
    levels = static_cast<double*>(cm_analog_get_ptr(0, 0));
    oldLevels = static_cast<double*>(cm_analog_get_ptr(0, 1));
    if (!present || !previous || !levels || !oldLevels) return;
    for (std::size_t i = 0; i < n; ++i) present[i] = inputState(i);
  }
  if (call->callType == 1) {
    for (std::size_t i = 0; i < n; ++i)
      if (present[i] != previous[i]) {
        // One breakpoint at this time serves all ports, so the search stops at the first change.
        cm_analog_add_breakpoint(call->time);
        break;
      }
    return;
  }
  if (call->time == 0.0) {
    for (std::size_t i = 0; i < n; ++i) Port(call, out, i).output.rvalue = levels[i] = target(present[i], levels[i]);
    return;
  }
  const double span = high - low;
  const double dt = call->time - call->t[1];
  // The times are for the full span, so the slopes are constant: 5 V in 1 us is 5 V/us, and a
  // partial swing takes a proportional part of the time.
  const double rise = span / Real(call, t_rise), fall = span / Real(call, t_fall);
  for (std::size_t i = 0; i < n; ++i) {
    const double old = oldLevels[i];
    double level = old;
    // The state at the last accepted point governs the interval up to now. A change seen in this
    // call starts its ramp from here, so present must not be used.
    switch (previous[i]) {
      case kZero: level = Down(old, low, fall * dt); break;
      case kOne: level = Up(old, high, rise * dt); break;
      // UNKNOWN lies between the rails and can be approached from either side.
      case kUnknown: level = old < undef ? Up(old, undef, rise * dt) : Down(old, undef, fall * dt); break;
      default: break;
    }
    levels[i] = level;
    // A flat span has no ramp to end.
    if (present[i] != previous[i] && span != 0.0) {
      // Finds when the ramp towards the new state will arrive, so that a time point falls on its
      // corner. From 2.5 down to 0 with a span of 5 and t_fall of 1 us, that is 0.5 us from now.
      double end = call->time;
      if (present[i] == kZero) end += Real(call, t_fall) * (level - low) / span;
      else if (present[i] == kOne) end += Real(call, t_rise) * (high - level) / span;
      else if (level < undef) end += Real(call, t_rise) * (undef - level) / span;
      else end += Real(call, t_fall) * (level - undef) / span;
      cm_analog_add_breakpoint(end);
    }
    Port(call, out, i).output.rvalue = level;
  }
}
