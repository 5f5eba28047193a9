#pragma once
// Event-driven initialisation of a built circuit.
#include <cstdint>

class TAbstractCircuit;

// 0 when the circuit has no event-driven instances. The event tables of
// circuits with code models are built with the code-model layer; until then
// such a circuit answers 10.
int32_t EVTinit(TAbstractCircuit* circuit);
