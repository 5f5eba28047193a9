#pragma once
// Small accessors the analog model functions share: parameter values, ports
// and the slope or AC gain of an output with respect to an input.
#include <cstddef>

#include "TCodeModelData.h"

namespace cmkit {
inline double Real(const TCodeModelPrivate* call, int p, int i = 0) {
  return call->param[p].element[static_cast<std::size_t>(i)].rvalue;
}
inline std::size_t PortCount(const TCodeModelPrivate* call, int c) { return static_cast<std::size_t>(call->conn[c].size); }
inline bool Given(const TCodeModelPrivate* call, int p) { return !call->param[p].isNull; }
inline int Count(const TCodeModelPrivate* call, int p) { return call->param[p].isNull ? 0 : call->param[p].size; }
inline TCodeModelPort& Port(TCodeModelPrivate* call, int c, int i = 0) {
  return call->conn[c].port[static_cast<std::size_t>(i)];
}
inline double In(TCodeModelPrivate* call, int c) { return Port(call, c).input.rvalue; }
inline bool ConnNull(const TCodeModelPrivate* call, int c) { return call->conn[c].isNull != 0; }
inline bool IsAc(const TCodeModelPrivate* call) { return call->analysisType == 1; }
inline bool IsTran(const TCodeModelPrivate* call) { return call->analysisType == 2; }

// Writes the partial in DC and transient, the real AC gain in AC.
inline void SetSlope(TCodeModelPrivate* call, TCodeModelPort& out, int c, double slope, int i = 0) {
  if (IsAc(call)) out.acGain[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = {slope, 0.0};
  else out.partial[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = slope;
}
inline void SetGain(TCodeModelPort& out, int c, TCodeModelComplex g) { out.acGain[static_cast<std::size_t>(c)][0] = g; }
inline void SetOutput(TCodeModelPrivate* call, TCodeModelPort& out, double y) {
  if (!IsAc(call)) out.output.rvalue = y;
}
}  // namespace cmkit
