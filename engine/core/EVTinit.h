#pragma once
// Event-driven initialisation of a built circuit.
#include <cstdint>

class TAbstractCircuit;

// 0 when the circuit has no event-driven instances. Otherwise counts the
// hybrids, checks the event nodes and builds the event tables and queues:
// 100 (pending text "ERROR - no hybrids found in input deck") when no event
// instance has analog ports, 120 when an event node is also an analog node
// (the error file says which), 8 when an allocation fails.
int32_t EVTinit(TAbstractCircuit* circuit);
