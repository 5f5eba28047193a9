#pragma once
// Newton iteration at one point: load, factor, solve and convergence test
// until the solution settles, stepping the devices' initialisation modes.
#include <cstdint>

class TAbstractCircuit;

// 0 converged (the solution in rhs, the previous iterate in rhsOld); 103
// iteration limit; 102 singular matrix; 1 no initialisation bit in the mode;
// any code of the loads or of the matrix. A transient operating point with
// initial conditions (0x20 with 0x10000) only loads once.
int32_t NewtonIterate(TAbstractCircuit* circuit, int32_t maxIter);

// Forgets the node pair of the last singular-matrix warning (when a run begins).
void ResetSingularMatrixReport();
