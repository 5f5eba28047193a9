// The passive-part, initial-condition and subcircuit frames, entered in the
// registry in this order.
#include "ImplEditorFrames.h"

void RegisterPassiveImplEditorFrames() {
  RegisterCapacitorImplEditorFrame();
}
