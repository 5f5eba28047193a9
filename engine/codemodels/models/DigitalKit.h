#pragma once
// Digital port access the event-driven models share: input states, output
// values and strengths, and outputs that post nothing this call.
#include <cstddef>
#include <cstdint>

#include "CMevt.h"
#include "EventNodeTypes.h"
#include "ModelKit.h"
#include "TCodeModelData.h"

namespace dkit {
enum : int32_t { kZero = 0, kOne = 1, kUnknown = 2 };
enum : int32_t { kStrong = 0, kResistive = 1, kHiImpedance = 2, kUndetermined = 3 };

// The analog kit's accessors, so that a batch holding both kits sees one of each.
using cmkit::Port;
using cmkit::Real;
inline int32_t Integer(const TCodeModelPrivate* call, int p) { return call->param[p].element[0].ivalue; }
inline int32_t Size(const TCodeModelPrivate* call, int c) {
  return call->conn[c].isNull ? 0 : static_cast<int32_t>(call->conn[c].port.size());
}
inline bool Connected(const TCodeModelPrivate* call, int c, int i = 0) {
  return i < Size(call, c) && !call->conn[c].port[static_cast<std::size_t>(i)].isNull;
}
inline int32_t InputState(const TCodeModelPort& port) {
  const auto* value = static_cast<const TDigitalValue*>(port.input.pvalue);
  return value && value->state >= kZero && value->state <= kUnknown ? value->state : kUnknown;
}
inline int32_t State(TCodeModelPrivate* call, int c, int i = 0) { return InputState(Port(call, c, i)); }
// An analog call of a hybrid model has no output value to write.
inline void SetState(TCodeModelPort& port, int32_t state) {
  if (auto* value = static_cast<TDigitalValue*>(port.output.pvalue)) value->state = state;
}
inline void SetStrength(TCodeModelPort& port, int32_t strength) {
  if (auto* value = static_cast<TDigitalValue*>(port.output.pvalue)) value->strength = strength;
}
inline void Drive(TCodeModelPort& port, int32_t state, int32_t strength) {
  SetState(port, state);
  SetStrength(port, strength);
}
// The one-word states tagged 0 to count - 1: made on the first call, then this
// call's and the last accepted ones. False where one is missing.
inline bool StateWords(TCodeModelPrivate* call, int32_t count, int32_t* now[], int32_t* old[]) {
  for (int32_t t = 0; t < count; ++t) {
    if (call->init) {
      now[t] = old[t] = static_cast<int32_t*>(cm_event_alloc(t, sizeof(int32_t)));
    } else {
      now[t] = static_cast<int32_t*>(cm_event_get_ptr(t, 0));
      old[t] = static_cast<int32_t*>(cm_event_get_ptr(t, 1));
    }
    if (!now[t] || !old[t]) return false;
  }
  return true;
}
// Every port of connection c posts nothing this call.
inline void HoldAll(TCodeModelPrivate* call, int c) {
  for (int i = 0; i < Size(call, c); ++i) Port(call, c, i).changed = 0;
}
}  // namespace dkit
