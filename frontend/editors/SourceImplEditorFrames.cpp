// The source frames, each under "Voltage Source" and then "Current Source".
#include "ImplEditorFrames.h"

void RegisterSourceImplEditorFrames() {
}
