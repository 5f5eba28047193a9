#pragma once
// The convergence test of one Newton iteration: every equation's change
// against its tolerance, then the devices' own tests.
#include <cstdint>

class TAbstractCircuit;

// 0 converged, 1 not (the trouble node set when an equation failed).
int32_t NewtonConvergenceTest(TAbstractCircuit* circuit);
