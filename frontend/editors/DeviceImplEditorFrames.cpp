// The switch, transmission-line, semiconductor and SIMetrix frames, entered
// in the registry in this order.
#include "ImplEditorFrames.h"

// Declared here and not through a header, so a name or signature that differs from its definition
// shows up only at link time.
void RegisterVoltageControlledSwitchImplEditorFrame();
void RegisterCurrentControlledSwitchImplEditorFrame();
void RegisterLosslessTxLineImplEditorFrame();
void RegisterLossyTxLineImplEditorFrame();
void RegisterUniformDistributedRCLineImplEditorFrame();
void RegisterDiodeImplEditorFrame();
void RegisterBJTImplEditorFrame();
void RegisterJFETImplEditorFrame();
void RegisterMOSFETImplEditorFrame();
void RegisterMESFETImplEditorFrame();
void RegisterSIMetrixLossyInductorImplEditorFrame();
void RegisterSIMetrixElectrolyticCapacitorL13ImplEditorFrame();

// Explicit calls keep the order fixed, which static initialisers spread over several source files
// would not. A new frame needs both a declaration above and a call here: with the declaration
// alone it builds but is not entered.
void RegisterDeviceImplEditorFrames() {
  RegisterVoltageControlledSwitchImplEditorFrame();
  RegisterCurrentControlledSwitchImplEditorFrame();
  RegisterLosslessTxLineImplEditorFrame();
  RegisterLossyTxLineImplEditorFrame();
  RegisterUniformDistributedRCLineImplEditorFrame();
  RegisterDiodeImplEditorFrame();
  RegisterBJTImplEditorFrame();
  RegisterJFETImplEditorFrame();
  RegisterMOSFETImplEditorFrame();
  RegisterMESFETImplEditorFrame();
  RegisterSIMetrixLossyInductorImplEditorFrame();
  RegisterSIMetrixElectrolyticCapacitorL13ImplEditorFrame();
}
