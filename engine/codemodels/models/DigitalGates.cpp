// The digital gates and one-bit drivers. The six gates share one function
// parameterised by start value and scan rule; the one-bit drivers share one
// over a table of output state, strength and delay per input state.
#include "CMevt.h"
#include "CodeModelFunctions.h"
#include "DigitalKit.h"
#include "EventNodeTypes.h"
#include "TCodeModelRunInfo.h"

namespace {
using namespace dkit;

TDigitalValue& Output(TCodeModelPort& port) { return *static_cast<TDigitalValue*>(port.output.pvalue); }

// The present and previous digital state of a stateful model; the first
// call allocates it and sets the loads of connection "in".
struct TDigitalState {
  int32_t* present = nullptr;
  int32_t* previous = nullptr;
};
TDigitalState FrameState(TCodeModelPrivate* call, double inputLoad) {
  TDigitalState s;
  if (call->init) {
    s.present = s.previous = static_cast<int32_t*>(cm_event_alloc(0, sizeof(int32_t)));
    for (TCodeModelPort& port : call->conn[0].port) port.load = inputLoad;
  } else {
    s.present = static_cast<int32_t*>(cm_event_get_ptr(0, 0));
    s.previous = static_cast<int32_t*>(cm_event_get_ptr(0, 1));
  }
  return s;
}

// The delay of a change to the state: params 0 and 1 are the delays of
// ONE and ZERO; UNKNOWN takes the first after ZERO, the second otherwise.
enum : int32_t { kFirstDelay, kSecondDelay, kByPrevious };
double ChangeDelay(const TCodeModelPrivate* call, int32_t rule, int32_t previous) {
  if (rule == kByPrevious) rule = previous == kZero ? kFirstDelay : kSecondDelay;
  return Real(call, rule == kFirstDelay ? 0 : 1);
}

struct TGateRow {
  int32_t start;
  int32_t controlling;  // the input state that decides the result; -1: exclusive
  int32_t decided;
};
constexpr TGateRow kGates[] = {
    {kOne, kZero, kZero},   // and
    {kZero, kZero, kOne},   // nand
    {kZero, kOne, kOne},    // or
    {kOne, kOne, kZero},    // nor
    {kZero, -1, kUnknown},  // xor
    {kOne, -1, kUnknown},   // xnor
};

int32_t GateResult(TCodeModelPrivate* call, const TGateRow& row) {
  const TCodeModelConnection& in = call->conn[0];
  int32_t result = row.start;
  for (const TCodeModelPort& port : in.port) {
    const int32_t s = port.isNull || in.isNull ? -1 : InputState(port);
    if (s < 0) return kUnknown;
    if (row.controlling < 0) {
      if (s == kUnknown) return kUnknown;
      if (s == kOne) ToggleDigitalState(result);
    } else if (s == row.controlling) {
      return row.decided;
    } else if (s == kUnknown) {
      result = kUnknown;
    }
  }
  return result;
}

// The one-bit drivers: by input state, the output state, strength and delay.
struct TDriverRow {
  int32_t state[3];
  int32_t strength[3];
  int32_t delay[3];
  bool dcKeepsPrevious;  // the inverter also overwrites its previous state in DC
  bool enabled;          // no state; the strength follows connection "enable"
};
constexpr TDriverRow kDrivers[] = {
    {{kZero, kOne, kUnknown}, {kStrong, kStrong, kStrong}, {kSecondDelay, kFirstDelay, kByPrevious}, false, false},
    {{kOne, kZero, kUnknown}, {kStrong, kStrong, kStrong}, {kFirstDelay, kSecondDelay, kByPrevious}, true, false},
    {{kZero, kOne, kUnknown},
     {kStrong, kHiImpedance, kUndetermined},
     {kSecondDelay, kFirstDelay, kByPrevious},
     false,
     false},
    {{kZero, kOne, kUnknown},
     {kHiImpedance, kStrong, kUndetermined},
     {kSecondDelay, kFirstDelay, kByPrevious},
     false,
     false},
    // By enable state; the output state is the input's, after "delay".
    {{kZero, kOne, kUnknown},
     {kHiImpedance, kStrong, kUndetermined},
     {kFirstDelay, kFirstDelay, kFirstDelay},
     false,
     true},
};

int32_t ClampedState(const TCodeModelPort& port) {
  const int32_t s = InputState(port);
  return s < kZero || s > kUnknown ? kUnknown : s;
}

void Tristate(TCodeModelPrivate* call, const TDriverRow& row) {
  enum { in, enable, out };
  enum { delay, input_load, enable_load };
  Port(call, in).load = Real(call, input_load);
  Port(call, enable).load = Real(call, enable_load);
  TCodeModelPort& y = Port(call, out);
  Output(y) = {InputState(Port(call, in)), row.strength[ClampedState(Port(call, enable))]};
  y.delay = Real(call, delay);
}
}  // namespace

void ToggleDigitalState(int32_t& state) {
  if (state == kZero) state = kOne;
  else if (state == kOne) state = kZero;
}

template <int32_t Row>
void cm_d_gate(TCodeModelPrivate* call) {
  enum { in, out };
  enum { rise_delay, fall_delay, input_load };
  const TDigitalState s = FrameState(call, Real(call, input_load));
  if (!s.present) return;
  const int32_t result = GateResult(call, kGates[Row]);
  *s.present = result;
  TCodeModelPort& y = Port(call, out);
  Output(y).strength = kStrong;
  if (call->analysisType == cmAnalysisDC) {
    Output(y).state = result;
  } else if (result == *s.previous) {
    y.changed = 0;
  } else {
    Output(y).state = result;
    y.delay = ChangeDelay(call,
                          result == kOne    ? kFirstDelay
                          : result == kZero ? kSecondDelay
                                            : kByPrevious,
                          *s.previous);
  }
}
template void cm_d_gate<0>(TCodeModelPrivate*);
template void cm_d_gate<1>(TCodeModelPrivate*);
template void cm_d_gate<2>(TCodeModelPrivate*);
template void cm_d_gate<3>(TCodeModelPrivate*);
template void cm_d_gate<4>(TCodeModelPrivate*);
template void cm_d_gate<5>(TCodeModelPrivate*);

template <int32_t Row>
void cm_d_driver(TCodeModelPrivate* call) {
  enum { in, out };
  const TDriverRow& row = kDrivers[Row];
  if (row.enabled) return Tristate(call, row);
  const TDigitalState s = FrameState(call, Real(call, 2));
  if (!s.present) return;
  const int32_t input = ClampedState(Port(call, in));
  TCodeModelPort& y = Port(call, out);
  Output(y) = {row.state[input], row.strength[input]};
  if (call->analysisType != cmAnalysisDC) y.delay = ChangeDelay(call, row.delay[input], *s.previous);
  *s.present = row.state[input];
  if (call->analysisType == cmAnalysisDC && row.dcKeepsPrevious) *s.previous = row.state[input];
}
template void cm_d_driver<0>(TCodeModelPrivate*);
template void cm_d_driver<1>(TCodeModelPrivate*);
template void cm_d_driver<2>(TCodeModelPrivate*);
template void cm_d_driver<3>(TCodeModelPrivate*);
template void cm_d_driver<4>(TCodeModelPrivate*);

template <int32_t State>
void cm_d_pull(TCodeModelPrivate* call) {
  TCodeModelPort& y = Port(call, 0);
  y.load = Real(call, 0);
  Output(y) = {State, kResistive};
}
template void cm_d_pull<0>(TCodeModelPrivate*);
template void cm_d_pull<1>(TCodeModelPrivate*);
