#include "SourceWaveforms.h"

// The waveform formulas and their breakpoints arrive with the transient
// analysis. Until then every source drives its DC value, which is what the
// DC analyses use, and asks for no breakpoints.
double EvaluateSourceFunction(const TSourceFunction&, TAbstractValue* dcValue, TAbstractCircuit*) {
  return dcValue ? dcValue->AsReal() : 0.0;
}

int32_t SourceFunctionBreakpoints(const TSourceFunction&, TAbstractCircuit*) { return 0; }
