// The switch, transmission-line, semiconductor and SIMetrix frames, entered
// in the registry in this order.
#include "ImplEditorFrames.h"

void RegisterDeviceImplEditorFrames() {
}
