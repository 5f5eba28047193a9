/*
 * Gives a frame its starting style flags and 320 by 240 size, and leaves reading its definition to
 * InitInheritedComponent.
 */
#include "Frames.h"
#include "FormStreams.h"
#include "Graphics.h"

TCustomFrame::TCustomFrame(TComponent* owner) : TWinControl(owner) {
  ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  SetBounds(0, 0, 320, 240);
}

bool InitFrameComponent(TCustomFrame* frame, HMODULE module) { return InitInheritedComponent(frame, module); }
