#pragma once
// The operating point of circuits with event-driven instances: analog
// solutions alternating with event-driven iterations until both agree, and
// the routines the analyses call around it. A circuit without event-driven
// instances takes the fast path: the analog operating point alone, and the
// event routines do nothing.
#include <cstdint>

class TAbstractCircuit;

// True when the circuit has event-driven (digital or hybrid) instances.
bool HasEventInstances(const TAbstractCircuit* circuit);

// firstCall 1 puts every event-driven instance on the to-call list first.
int32_t MixedModeOperatingPoint(TAbstractCircuit* circuit, uint32_t firstMode, uint32_t continueMode, int32_t maxIter,
                                int32_t firstCall);
// Evaluates the changed nodes and calls the instances that read them, until
// no output changes: 0, or 103 after too many passes.
int32_t EventIterate(TAbstractCircuit* circuit);
// Event-loads every hybrid instance once.
void CallHybridInstances(TAbstractCircuit* circuit);
// After an operating point (opFlag 1) or an accepted step: the event nodes'
// values join their histories where they changed.
void SaveEventNodeValues(TAbstractCircuit* circuit, int32_t opFlag, double step);
