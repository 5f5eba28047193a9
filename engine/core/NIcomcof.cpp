#include "NIcomcof.h"
#include "ResultCodes.h"

namespace {
constexpr int32_t kTrapezoidal = 1, kGear = 2;
constexpr int32_t kMaxGearOrder = 6;

int32_t TrapezoidalCoefficients(TAbstractCircuit* circuit) {
  const double delta = circuit->GetDelta();
  switch (circuit->GetOrder()) {
    case 1:
      circuit->SetAg(0, 1.0 / delta);
      circuit->SetAg(1, -1.0 / delta);
      return rcOk;
    case 2: {
      const double xmu = 0.5;
      circuit->SetAg(0, 1.0 / delta / (1.0 - xmu));
      circuit->SetAg(1, xmu / (1.0 - xmu));
      return rcOk;
    }
    default: return rcIllegalIntegrationOrder;
  }
}

// The coefficients that differentiate every polynomial of degree up to the
// order exactly over the last order + 1 time points. The matrix holds
// powers of (time distance / step) rather than of the raw distances, which
// would underflow for nanosecond steps.
int32_t GearCoefficients(TAbstractCircuit* circuit) {
  const int32_t order = circuit->GetOrder();
  if (order < 1 || order > kMaxGearOrder) return rcIllegalIntegrationOrder;
  const double delta = circuit->GetDelta();
  constexpr int32_t n = kMaxGearOrder + 1;
  double mat[n][n] = {};
  double ag[n] = {};
  ag[1] = -1.0 / delta;
  for (int32_t i = 0; i <= order; ++i) mat[0][i] = 1.0;
  double arg = 0.0;
  for (int32_t i = 1; i <= order; ++i) {
    arg += circuit->GetDeltaOld(i - 1);
    double power = 1.0;
    for (int32_t j = 1; j <= order; ++j) {
      power *= arg / delta;
      mat[j][i] = power;
    }
  }
  // Gaussian elimination without pivoting: the matrix is a Vandermonde
  // matrix of distinct positive ratios, so no pivot vanishes.
  for (int32_t i = 0; i < order; ++i)
    for (int32_t j = i + 1; j <= order; ++j) {
      double m = mat[j][i] / mat[i][i];
      for (int32_t k = i + 1; k <= order; ++k) mat[j][k] -= m * mat[i][k];
      ag[j] -= m * ag[i];
    }
  for (int32_t i = order; i >= 0; --i) {
    for (int32_t k = i + 1; k <= order; ++k) ag[i] -= mat[i][k] * ag[k];
    ag[i] /= mat[i][i];
  }
  for (int32_t i = 0; i < n; ++i) circuit->SetAg(i, ag[i]);
  return rcOk;
}
}  // namespace

int32_t NIcomcof(TAbstractCircuit* circuit) {
  switch (circuit->GetIntegrateMethod()) {
    case kTrapezoidal: return TrapezoidalCoefficients(circuit);
    case kGear: return GearCoefficients(circuit);
    default: return rcUnknownIntegrationMethod;
  }
}
