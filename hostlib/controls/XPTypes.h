#pragma once
// Small drawing and animation routines the control families share: greying
// a 32-bit bitmap, a trail of focus rectangles and a fading slide of a
// control on the screen, the grip dots of splitters and the up-down's
// image set.
#include <functional>
#include "AlphaImage.h"
#include "Controls.h"

// Every pixel becomes its grey level; alpha stays. A bitmap of another
// format is made 32-bit first.
void ConvertBitmapToGray(TBitmap* bitmap);
// Rectangles in screen coordinates; steps below 1 count as 1.
void AnimateFocusRect(const TRect& fromRect, const TRect& toRect, int steps, int delayMs);
void AnimateControlSlide(TWinControl* control, bool fadeOut, const TRect& fromRect, const TRect& toRect, int steps,
                         int delayMs);
void DrawGripDots(TCanvas* canvas, int width, int height, bool vertical, int count);

// Told while each frame of an animation is on the screen (before it is
// taken away), so that a test can look at it.
void SetAnimationFrameObserver(std::function<void()> observer);

// The up-down's shared images, made on first use and freed at unit shutdown.
struct TUpDownImageSet {
  TAlphaImage BtnDown, BtnLeft, BtnRight, BtnUp, GlyphDown, GlyphLeft, GlyphRight, GlyphUp;
  TBitmap StdArrows;
};
void LoadUpDownImageSet();
// Null until LoadUpDownImageSet ran.
TUpDownImageSet* UpDownImageSet();
void FreeUpDownImageSet();
// Unit start-up: makes the set's holder, so that it outlives the shutdown.
void InitUpDownImageSet();

// ---- The edits' number entry modes.
enum TRadix { rdxBinary, rdxOctal, rdxDecimal, rdxHexadecimal };
enum TNumberTypeEx { ntNone, ntUnsignedInt, ntSignedInt, ntFloat };
using TPrecision = int;  // 0 .. 15
