#pragma once
// The time step a charge state's local truncation error allows, and the
// linear predictor of a state for the next time point. A charge state is two
// entries of every state vector: the charge at k and its current at k + 1.
#include <cstdint>

#include "TAbstractCircuit.h"

// Lowers step to what the truncation error of the charge at k allows.
void TruncationErrorStep(int32_t k, TAbstractCircuit* circuit, double& step);

// What the truncation error of every charge at one time point shares, read
// from the circuit once: the order, the tolerances, the state vectors and
// the step sums of the divided differences. Step(k) answers what
// TruncationErrorStep(k) answers, to the bit.
class TTruncationErrorContext {
public:
  explicit TTruncationErrorContext(TAbstractCircuit* circuit);
  void Step(int32_t k, double& step) const;

private:
  int32_t order_;
  const double* states_[CircuitStateVectors];
  double abstol_, reltol_, chgtol_, delta_, trtol_, factor_;
  // The divisors of the divided differences, level by level.
  double divisors_[CircuitHistory][CircuitHistory];
};

// The value of state k extrapolated from the two previous time points.
double PredictState(TAbstractCircuit* circuit, int32_t k);
