#pragma once
// The time functions of the independent voltage and current sources (PULSE,
// SIN, EXP, SFFM, PWL): their value at the evaluation time and the
// breakpoints a source asks for after an accepted time point. Both source
// types share these formulas and defaults.
#include <cstdint>
#include <memory>
#include <vector>

#include "TAbstractValue.h"

class TAbstractCircuit;

enum : int32_t { sfNone = 0, sfPulse = 1, sfSin = 2, sfExp = 3, sfSffm = 4, sfPwl = 5 };

// A source's time function: its kind and its coefficients in card order.
// Coefficients are read as reals at every use, so an expression coefficient
// follows the circuit.
struct TSourceFunction {
  int32_t Type = sfNone;
  std::vector<std::unique_ptr<TAbstractValue>> Coefficients;

  int32_t Order() const { return static_cast<int32_t>(Coefficients.size()); }
  double Coefficient(int32_t k) const { return Coefficients[static_cast<std::size_t>(k)]->AsReal(); }
};

// What a function needs of the circuit besides its coefficients.
struct TWaveformContext {
  double Time = 0;       // the evaluation time
  double Step = 0;       // the transient print step
  double FinalTime = 0;  // the transient final time
};

// The function's value at the evaluation time: 0 when the mode has a DC bit
// (0x10, 0x20, 0x40), else the circuit time. Without a function, the DC
// value (0 when there is none). The caller decides when the function is used
// instead of the DC value, and scales the result.
double EvaluateSourceFunction(const TSourceFunction& function, TAbstractValue* dcValue, TAbstractCircuit* circuit);

// Inserts the function's breakpoints after an accepted time point (in the
// transient and its operating point only); 0, or the first nonzero code of
// the breakpoint insertion. At a PWL corner the voltage source asks for the
// next corner once; the current source (everyPwlCorner) checks every corner
// at that time.
int32_t SourceFunctionBreakpoints(const TSourceFunction& function, TAbstractCircuit* circuit,
                                  bool everyPwlCorner = false);

// The value of a function given as plain numbers c[0 .. n-1].
double WaveformValue(int32_t type, const double* c, int32_t n, const TWaveformContext& context);
