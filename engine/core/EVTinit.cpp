#include "EVTinit.h"

#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TEvtCircuitData.h"

int32_t EVTinit(TAbstractCircuit* circuit) {
  TEvtCircuitData* events = circuit ? circuit->GetEventData() : nullptr;
  if (!events || events->InstanceCount == 0) return rcOk;
  return rcNotSupported;
}
