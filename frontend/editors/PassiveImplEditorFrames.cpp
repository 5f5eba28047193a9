// The subcircuit, initial-condition and passive-part frames, entered in the
// registry in this order.
#include "ImplEditorFrames.h"

void RegisterSubcircuitImplEditorFrame();

void RegisterInitialConditionImplEditor();
void RegisterCapacitorImplEditorFrame();
void RegisterSemiconductorCapacitorImplEditorFrame();
void RegisterResistorImplEditorFrame();
void RegisterPotentiometerImplEditorFrame();
void RegisterSemiconductorResistorImplEditorFrame();
void RegisterVariableResistorImplEditorFrame();
void RegisterInductanceImplEditorFrame();
void RegisterCoupledInductorsImplEditorFrame();

void RegisterPassiveImplEditorFrames() {
  // the parameterised subcircuit
  RegisterSubcircuitImplEditorFrame();

  // initial conditions and passive parts
  RegisterInitialConditionImplEditor();
  RegisterCapacitorImplEditorFrame();
  RegisterSemiconductorCapacitorImplEditorFrame();
  RegisterResistorImplEditorFrame();
  RegisterPotentiometerImplEditorFrame();
  RegisterSemiconductorResistorImplEditorFrame();
  RegisterVariableResistorImplEditorFrame();
  RegisterInductanceImplEditorFrame();
  RegisterCoupledInductorsImplEditorFrame();
}
