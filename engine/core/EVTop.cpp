#include "EVTop.h"

#include "CKTop.h"
#include "NIiter.h"
#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TEvtCircuitData.h"

namespace {
// The event tables and queues of circuits with code models come with the
// code-model layer; until then the reader refuses such circuits (EVTinit),
// and the event routines answer "not supported" should one get here.
}  // namespace

bool HasEventInstances(const TAbstractCircuit* circuit) {
  const TEvtCircuitData* events = circuit ? circuit->GetEventData() : nullptr;
  return events && events->InstanceCount > 0;
}

int32_t EventIterate(TAbstractCircuit* circuit) { return HasEventInstances(circuit) ? rcNotSupported : rcOk; }

void CallHybridInstances(TAbstractCircuit*) {}

void SaveEventNodeValues(TAbstractCircuit*, int32_t, double) {}

int32_t MixedModeOperatingPoint(TAbstractCircuit* circuit, uint32_t firstMode, uint32_t continueMode, int32_t maxIter,
                                int32_t) {
  if (!HasEventInstances(circuit)) return SolveOperatingPoint(circuit, firstMode, continueMode, maxIter);
  return rcNotSupported;
}
