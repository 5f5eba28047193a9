#pragma once
// The DC operating point: a direct Newton attempt, then gmin stepping and
// source stepping as the options "gminsteps" and "srcsteps" ask.
#include <cstdint>

class TAbstractCircuit;

// firstMode starts each attempt (normally with the junction initialisation),
// continueMode follows a converged step (normally with float). Leaves diagGmin
// 0 and srcFact 1 whenever it stepped.
int32_t SolveOperatingPoint(TAbstractCircuit* circuit, uint32_t firstMode, uint32_t continueMode, int32_t maxIter);
