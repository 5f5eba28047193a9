// The source frames, each under "Voltage Source" and then "Current Source".
#include "ImplEditorFrames.h"

// Declared here and not through a header, so a signature that differs from the definition shows up
// only when the program is linked.
void RegisterDcSourceImplEditorFrame();
void RegisterSinusoidalSourceImplEditorFrame();
void RegisterSingleFrequencyFMSourceImplEditorFrame();
void RegisterPiecewiseLinearSourceImplEditorFrame();
void RegisterPulseSourceImplEditorFrame();
void RegisterExponentialSourceImplEditorFrame();
void RegisterCurrentControlledSourceImplEditorFrame();
void RegisterVoltageControlledSourceImplEditorFrame();
void RegisterEquationSourceImplEditorFrame();

// The frames are registered in the order of these calls. A new source frame needs both a
// declaration above and a call here; the declaration alone compiles and registers nothing.
void RegisterSourceImplEditorFrames() {
  RegisterDcSourceImplEditorFrame();
  RegisterSinusoidalSourceImplEditorFrame();
  RegisterSingleFrequencyFMSourceImplEditorFrame();
  RegisterPiecewiseLinearSourceImplEditorFrame();
  RegisterPulseSourceImplEditorFrame();
  RegisterExponentialSourceImplEditorFrame();
  RegisterCurrentControlledSourceImplEditorFrame();
  RegisterVoltageControlledSourceImplEditorFrame();
  RegisterEquationSourceImplEditorFrame();
}
