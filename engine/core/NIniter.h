#pragma once
// The adjoint solve of the noise analysis: a unit drive at the output pair
// through the transposed complex matrix gives, in the right-hand sides, the
// transfer from every node to the output at once.
#include <cstdint>

class TAbstractCircuit;

void NIniter(TAbstractCircuit* circuit, int32_t positiveEquation, int32_t negativeEquation);
