#pragma once
// The circuit's table of breakpoints for the transient analysis: sorted
// times, entry 0 the current breakpoint and entry 1 the next one. Entries
// closer than the minimum breakpoint distance are merged.
#include <cstdint>

#include "TAbstractCircuit.h"

// 0; 1 for a time before the circuit time (reported); 8 without memory.
int32_t InsertBreakpoint(TAbstractCircuit* circuit, double time);
int32_t ClearFirstBreakpoint(TAbstractCircuit* circuit);
