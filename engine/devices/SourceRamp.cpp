/*
 * Computes the factor for scaling sources from the current circuit's mode and time: with a ramp
 * time of 2, time 0.5 gives 0.25.
 */
#include "SourceRamp.h"

#include "EngineReferences.h"
#include "TAbstractCircuit.h"
#include "TConvergenceAidData.h"

double cm_analog_source_ramp() {
  TAbstractCircuit* circuit = CurrentCircuit();
  if (!circuit) return 1.0;
  const TConvergenceAidData* aid = circuit->GetEnhancementData();
  double ramp = aid ? aid->RampTime : 0.0;
  if (ramp == 0.0 || (circuit->GetMode() & (MODETRAN | MODETRANOP)) == 0) return 1.0;
  double time = circuit->GetTime();
  return time < ramp ? time / ramp : 1.0;
}
