#pragma once
// The time functions of the independent sources (PULSE, SIN, EXP, SFFM,
// PWL) and the breakpoints a source asks for at every accepted time point.
// Coefficients are value objects read as reals at every use, so expression
// coefficients follow the circuit.
#include <cstdint>

#include "TAbstractCircuit.h"
#include "TAbstractValue.h"

enum TSourceFunction : int32_t { sfNone = 0, sfPulse = 1, sfSin = 2, sfExp = 3, sfSffm = 4, sfPwl = 5 };

// What a function needs of the circuit besides its coefficients.
struct TWaveformContext {
  double Time = 0;       // the evaluation (or accepted) time
  double Step = 0;       // the transient print step
  double FinalTime = 0;  // the transient final time
};

// The function's value; kind 0 gives the DC value. The time is 0 in the DC
// modes, else the circuit time.
double EvaluateSourceWaveform(int32_t kind, const TAbstractValueList* coefficients, TAbstractValue* dcValue,
                              TAbstractCircuit* circuit);
// Inserts the breakpoints of the waveform's corners after the accepted
// time point (transient and its operating point only): 0 or the first
// nonzero code of InsertBreakpoint. The voltage source stops at the first
// PWL corner that matches the time, the current source checks every one.
int32_t SourceWaveformBreakpoints(int32_t kind, const TAbstractValueList* coefficients, TAbstractCircuit* circuit,
                                  bool everyPwlCorner);

// The same on plain coefficients, for callers that hold numbers.
double WaveformValue(int32_t kind, const double* c, int32_t n, const TWaveformContext& context);
