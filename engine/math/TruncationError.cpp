#include "math/TruncationError.h"

#include <algorithm>
#include <cmath>

namespace {
// Error constants of the integration formulas, by order.
constexpr double kTrapezoidalCoefficients[] = {0.5, 0.08333333333};
constexpr double kGearCoefficients[] = {0.5, 0.2222222222, 0.1363636364, 0.096, 0.07299270073, 0.0583090379};

double ErrorCoefficient(int32_t method, int32_t order) {
  if (order < 1) return 0.0;
  if (method == 1 && order <= 2) return kTrapezoidalCoefficients[order - 1];
  if (method == 2 && order <= 6) return kGearCoefficients[order - 1];
  return 0.0;
}
}  // namespace

void TruncationErrorStep(int32_t k, TAbstractCircuit* circuit, double& step) {
  const int32_t ccap = k + 1;
  const int32_t order = std::clamp(circuit->GetOrder(), 1, CircuitHistory - 1);
  double* s0 = circuit->GetState(0);
  double* s1 = circuit->GetState(1);
  const double abstol = circuit->GetAbsTol(), reltol = circuit->GetRelTol();
  double volttol = abstol + reltol * std::max(std::fabs(s0[ccap]), std::fabs(s1[ccap]));
  double chargetol = std::max(std::fabs(s0[k]), std::fabs(s1[k]));
  chargetol = reltol * std::max(chargetol, circuit->GetChgTol()) / circuit->GetDelta();
  double tol = std::max(volttol, chargetol);

  // Divided differences of the charge over the last order + 1 steps.
  double diff[CircuitStateVectors];
  double deltmp[CircuitHistory];
  for (int32_t i = order + 1; i >= 0; --i) diff[i] = circuit->GetState(i)[k];
  for (int32_t i = 0; i <= order; ++i) deltmp[i] = circuit->GetDeltaOld(i);
  for (int32_t j = order;;) {
    for (int32_t i = 0; i <= j; ++i) diff[i] = (diff[i] - diff[i + 1]) / deltmp[i];
    if (--j < 0) break;
    for (int32_t i = 0; i <= j; ++i) deltmp[i] = deltmp[i + 1] + circuit->GetDeltaOld(i);
  }

  double factor = ErrorCoefficient(circuit->GetIntegrateMethod(), order);
  double del = circuit->GetTrTol() * tol / std::max(abstol, factor * std::fabs(diff[0]));
  if (order == 2) del = std::sqrt(del);
  else if (order > 2) del = std::exp(std::log(del) / order);
  step = std::min(step, del);
}

double PredictState(TAbstractCircuit* circuit, int32_t k) {
  double xfact = circuit->GetDelta() / circuit->GetDeltaOld(1);
  return (1.0 + xfact) * circuit->GetState(1)[k] - xfact * circuit->GetState(2)[k];
}
