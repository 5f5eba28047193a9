#pragma once
// Per-job preparation of the event-driven data and the time of the next
// pending event.
#include <cstdint>

class TAbstractCircuit;

// Before each job that applies initial conditions: empties the event
// queues, makes the node, state and message data once per engine run,
// records the job and binds the event ports to the node values. 0, or 8
// when an allocation fails.
int32_t EVTsetup(TAbstractCircuit* circuit);
// Time of the next pending event; 1e30 when none, which never limits a step.
double EVTntime(TAbstractCircuit* circuit);
// When an engine run begins: the node, state and message data are made
// again by the next event setup.
void ResetEventSetup();
