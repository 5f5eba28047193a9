#pragma once
// The time step a charge state's local truncation error allows, and the
// linear predictor of a state for the next time point. A charge state is two
// entries of every state vector: the charge at k and its current at k + 1.
#include <cstdint>

#include "TAbstractCircuit.h"

// Lowers step to what the truncation error of the charge at k allows.
void TruncationErrorStep(int32_t k, TAbstractCircuit* circuit, double& step);

// The value of state k extrapolated from the two previous time points.
double PredictState(TAbstractCircuit* circuit, int32_t k);
