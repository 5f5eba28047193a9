// The subcircuit, initial-condition and passive-part frames, entered in the
// registry in this order.
#include "ImplEditorFrames.h"

void RegisterSubcircuitImplEditorFrame();

void RegisterCapacitorImplEditorFrame();

void RegisterPassiveImplEditorFrames() {
  // the parameterised subcircuit
  RegisterSubcircuitImplEditorFrame();

  // initial conditions and passive parts
  RegisterCapacitorImplEditorFrame();
}
