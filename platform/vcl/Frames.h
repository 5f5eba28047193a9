#pragma once
// Frames: a window control designed like a form, with a definition of its
// own, that sits inside a form or another frame. A frame class reads its
// definition (the module's resource named after the class) in its
// constructor; a form's definition holds a frame as an "inline" entry, whose
// properties and children then adjust the frame's own components.
#include "Controls.h"

class TCustomFrame : public TWinControl {
public:
  explicit TCustomFrame(TComponent* owner);
};

class TFrame : public TCustomFrame {
public:
  using TCustomFrame::TCustomFrame;
};

// Reads the module's definition of the frame's class into it; false when
// the module has none.
bool InitFrameComponent(TCustomFrame* frame, HMODULE module);
