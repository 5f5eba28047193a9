#include "EVTsetup.h"

#include "EVTop.h"
#include "ResultCodes.h"

int32_t EVTsetup(TAbstractCircuit* circuit) {
  if (!HasEventInstances(circuit)) return rcOk;
  // The event queues, histories and port bindings come with the code-model
  // layer, which the reader's EVTinit refuses until then.
  return rcNotSupported;
}

double EVTntime(TAbstractCircuit*) {
  // Without event queues nothing is ever pending.
  return 1e30;
}
