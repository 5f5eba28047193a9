/*
 * Estimates a charge's truncation error from divided differences of its recent values and lowers
 * the time step to what the tolerances allow. The constructor gathers what does not depend on the
 * charge, and Step then works on one charge using only those members. A context holds the step,
 * the tolerances and the state pointers of one time point, so a new point needs a new context. The
 * one-charge function builds a context for a single call, while the predictor reads the circuit
 * directly.
 */
#include "math/TruncationError.h"

#include <algorithm>
#include <cmath>

namespace {
// Error constants of the integration formulas, by order.
constexpr double kTrapezoidalCoefficients[] = {0.5, 0.08333333333};
constexpr double kGearCoefficients[] = {0.5, 0.2222222222, 0.1363636364, 0.096, 0.07299270073, 0.0583090379};

// A method or order without a coefficient gives 0, which leaves abstol_ as the divisor in Step.
double ErrorCoefficient(int32_t method, int32_t order) {
  if (order < 1) return 0.0;
  if (method == 1 && order <= 2) return kTrapezoidalCoefficients[order - 1];
  if (method == 2 && order <= 6) return kGearCoefficients[order - 1];
  return 0.0;
}
}  // namespace

// order_ must stay the first member, because factor_ is computed from it. The clamp keeps the
// history indexes below within their arrays.
TTruncationErrorContext::TTruncationErrorContext(TAbstractCircuit* circuit)
    : order_(std::clamp(circuit->GetOrder(), 1, CircuitHistory - 1)),
      states_{},
      abstol_(circuit->GetAbsTol()),
      reltol_(circuit->GetRelTol()),
      chgtol_(circuit->GetChgTol()),
      delta_(circuit->GetDelta()),
      trtol_(circuit->GetTrTol()),
      factor_(ErrorCoefficient(circuit->GetIntegrateMethod(), order_)) {
  for (int32_t i = 0; i <= order_ + 1; ++i) states_[i] = circuit->GetState(i);
  double deltmp[CircuitHistory];
  for (int32_t i = 0; i <= order_; ++i) deltmp[i] = circuit->GetDeltaOld(i);
  // Each level holds sums of one more neighbouring step than the level before. Steps 1, 2, 4 at
  // order 2 give {1, 2, 4}, then {3, 6}, then {7}. Ascending i matters, as deltmp[i + 1] must
  // still hold the previous level.
  for (int32_t level = 0, j = order_;; ++level) {
    for (int32_t i = 0; i <= j; ++i) divisors_[level][i] = deltmp[i];
    if (--j < 0) break;
    for (int32_t i = 0; i <= j; ++i) deltmp[i] = deltmp[i + 1] + circuit->GetDeltaOld(i);
  }
}

void TTruncationErrorContext::Step(int32_t k, double& step) const {
  const int32_t ccap = k + 1;
  const double* s0 = states_[0];
  const double* s1 = states_[1];
  double volttol = abstol_ + reltol_ * std::max(std::fabs(s0[ccap]), std::fabs(s1[ccap]));
  double chargetol = std::max(std::fabs(s0[k]), std::fabs(s1[k]));
  // Dividing by the step turns the charge tolerance into a current, comparable with volttol; the
  // looser of the two wins. chgtol_ is the floor for charges near zero.
  chargetol = reltol_ * std::max(chargetol, chgtol_) / delta_;
  double tol = std::max(volttol, chargetol);

  // Divided differences of the charge over the last order + 1 steps; the
  // first two orders, nearly every step's, spelled out so the values stay in
  // registers (the same operations in the same order as the loop).
  const double(&d)[CircuitHistory][CircuitHistory] = divisors_;
  double highest;
  if (order_ == 2) {
    const double x0 = states_[0][k], x1 = states_[1][k], x2 = states_[2][k], x3 = states_[3][k];
    const double a0 = (x0 - x1) / d[0][0], a1 = (x1 - x2) / d[0][1], a2 = (x2 - x3) / d[0][2];
    const double b0 = (a0 - a1) / d[1][0], b1 = (a1 - a2) / d[1][1];
    highest = (b0 - b1) / d[2][0];
  } else if (order_ == 1) {
    const double x0 = states_[0][k], x1 = states_[1][k], x2 = states_[2][k];
    const double a0 = (x0 - x1) / d[0][0], a1 = (x1 - x2) / d[0][1];
    highest = (a0 - a1) / d[1][0];
  } else {
    double diff[CircuitStateVectors] = {};
    for (int32_t i = order_ + 1; i >= 0; --i) diff[i] = states_[i][k];
    for (int32_t level = 0, j = order_; j >= 0; ++level, --j)
      for (int32_t i = 0; i <= j; ++i) diff[i] = (diff[i] - diff[i + 1]) / d[level][i];
    highest = diff[0];
  }

  // A charge that changes linearly has a highest difference of 0, so abstol_ takes over as the
  // divisor. The root undoes the error's growth with the step: a ratio of 9 at order 2 allows a
  // step of 3.
  double del = trtol_ * tol / std::max(abstol_, factor_ * std::fabs(highest));
  if (order_ == 2) del = std::sqrt(del);
  else if (order_ > 2) del = std::exp(std::log(del) / order_);
  // The step can only shrink, so passing the same variable for several charges leaves the tightest
  // limit.
  step = std::min(step, del);
}

void TruncationErrorStep(int32_t k, TAbstractCircuit* circuit, double& step) {
  TTruncationErrorContext(circuit).Step(k, step);
}

double PredictState(TAbstractCircuit* circuit, int32_t k) {
  // With equal steps and past values 3 then 5, xfact is 1 and the result is 2 * 5 - 3 = 7; half
  // the step gives 6. The previous step must not be 0.
  double xfact = circuit->GetDelta() / circuit->GetDeltaOld(1);
  return (1.0 + xfact) * circuit->GetState(1)[k] - xfact * circuit->GetState(2)[k];
}
