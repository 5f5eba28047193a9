// The subcircuit, initial-condition and passive-part frames, entered in the
// registry in this order.
#include "ImplEditorFrames.h"

void RegisterCapacitorImplEditorFrame();

void RegisterPassiveImplEditorFrames() {
  // the parameterised subcircuit

  // initial conditions and passive parts
  RegisterCapacitorImplEditorFrame();
}
