#pragma once
// The call of one event-driven instance: its call record, its ports' event
// values before the call, and the posting of its outputs, messages and state
// after it.
#include <cstdint>

class TAbstractCircuit;

int32_t EVTload(TAbstractCircuit* circuit, int32_t instIndex);
// When an engine run begins: no instance has been warned of a negative delay.
void ResetEventWarnings();
