/*
 * Runs the four family registrations in order, behind a static that makes later calls do nothing.
 */
#include "ImplEditorFrames.h"
#include "Frame_GeneralImplEditor.h"

void RegisterImplEditorFrames() {
  static const bool done = [] {
    RegisterGeneralImplEditorFrame();
    RegisterPassiveImplEditorFrames();
    RegisterSourceImplEditorFrames();
    RegisterDeviceImplEditorFrames();
    return true;
  }();
  (void)done;
}
