#pragma once
// The library's own scroll bar: two arrow buttons, the track on both sides of
// the thumb and the thumb, drawn at the three look levels, scrolled by mouse
// (arrows and track repeating while held, the thumb dragged) and by keys.
#include "ExtCtrls.h"
#include "Graphics.h"
#include "XPControls.h"

// Parts of the bar, as HotPart and PressedPart name them.
enum TXPScrollPart : BYTE {
  spNone = 0,
  spFirstArrow = 1,
  spTrackBefore = 2,
  spThumb = 3,
  spTrackAfter = 4,
  spSecondArrow = 5
};
// The class library's scroll codes.
enum TXPScrollCode : int {
  scLineUp = 0,
  scLineDown = 1,
  scPageUp = 2,
  scPageDown = 3,
  scPosition = 4,
  scTrack = 5,
  scTop = 6,
  scBottom = 7,
  scEndScroll = 8
};
// Glyph groups of the arrow glyph strip.
enum TXPArrowGlyphs { agUp = 0, agDown = 1, agLeft = 2, agRight = 3 };

using TXPScrollEvent = std::function<void(TObject* sender, int scrollCode, int& scrollPos)>;

class TCustomXPScrollBar : public TXPCustomControl {
public:
  explicit TCustomXPScrollBar(TComponent* owner);
  ~TCustomXPScrollBar() override;

  bool Vertical() const { return vertical_; }
  void SetVertical(bool v);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int PageSize() const { return pageSize_; }
  void SetPageSize(int v);
  int MaxPosition() const { return maxPosition_; }
  int Position() const { return position_; }
  void SetPosition(int v) { SetParams(v, min_, max_); }
  // Ignored when nothing changes or aMin > aMax.
  void SetParams(int aPosition, int aMin, int aMax);
  bool Embedded() const { return embedded_; }
  void SetEmbedded(bool v);
  BYTE HotPart() const { return hotPart_; }
  BYTE PressedPart() const { return pressedPart_; }
  int ArrowSize() const { return arrowSize_; }
  int ThumbSize() const { return thumbSize_; }
  int16_t SmallChange = 1, LargeChange = 1;
  TNotifyEvent OnChange;
  TXPScrollEvent OnScroll;

  // Geometry in client coordinates.
  TRect FirstArrowRect() const;
  TRect SecondArrowRect() const;
  TRect GetThumbRect();
  TRect TrackBeforeRect();
  TRect TrackAfterRect();
  TRect GripperRect();

  void SetBounds(int left, int top, int width, int height) override;
  void Dispatch(TMessage& m) override;
  void WndProc(TMessage& m) override;

protected:
  virtual bool UseOwnDrawing() { return false; }
  virtual void DrawTrack(const TRect& r, int state);
  virtual void DrawArrow(const TRect& r, int state, bool first, int glyphGroup);
  virtual void DrawThumb(const TRect& r, int state);
  virtual void Change();
  virtual void Scroll(int scrollCode, int& scrollPos);
  void DoScroll(int code);
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Paint() override;

private:
  int Length() const { return vertical_ ? ClientHeight() : ClientWidth(); }
  int Breadth() const { return vertical_ ? ClientWidth() : ClientHeight(); }
  int Along(TPoint p) const { return vertical_ ? p.y : p.x; }
  // A span along the bar, across its whole breadth.
  TRect Span(int from, int to) const;
  BYTE PartAt(TPoint p);
  TRect PartRect(BYTE part);
  int StateOf(BYTE part) const;
  void RecomputeMaxPosition();
  void UpdateArrowSize();
  void UpdateHotPart(TPoint p);
  void PaintThemed();
  void ButtonDownAt(TPoint p);
  void PointerMovedTo(TPoint p);
  void ButtonUpAt(TPoint p);
  bool ScrollKey(WORD key);

  bool vertical_ = false, embedded_ = false;
  int min_ = 0, max_ = 100, pageSize_ = 0, maxPosition_ = 101, position_ = 0;
  BYTE hotPart_ = spNone, pressedPart_ = spNone, repeatPart_ = spNone;
  int dragOffset_ = 0, thumbSize_ = 0, arrowSize_ = 0, repeatCode_ = scLineUp;
  TTimer* timer_;  // owned as a component of the bar
};

// One part of a bar in a state (normal, hot, pressed, disabled) as the
// library's bars draw it at the look level in force: the library's artwork
// at 1, the system's parts at 0, the themed parts of window's theme at 2. The
// grids draw their own bars with it.
void DrawXPScrollBarPart(HDC dc, HWND window, bool vertical, TXPScrollPart part, const TRect& r, int state);
// The pieces the bar and DrawXPScrollBarPart share.
TRect ScrollGripperRect(const TRect& thumb, bool vertical);
void DrawThemedScrollPart(HDC dc, HWND window, bool vertical, TXPScrollPart part, const TRect& r, int state,
                          const RECT& clip);
void DrawScrollTrack(HDC dc, const TRect& r, int state, bool vertical);
void DrawScrollThumb(HDC dc, const TRect& r, int state, bool vertical, bool enabled);
void DrawScrollArrow(HDC dc, const TRect& r, int state, int glyphGroup);

// The shared artwork, loaded on the first construction of a bar.
struct TXPScrollBitmaps {
  TBitmap ArrowGlyphs, Arrows, ShaftHorizontal, ShaftVertical, GripperHorizontal, GripperVertical, ThumbHorizontal,
      ThumbVertical;
  TAlphaImage* Pattern = nullptr;  // follows the system colours
};
// Null before the first bar is made and after shutdown.
TXPScrollBitmaps* ScrollBitmaps();
void LoadScrollBitmaps();
// Unit shutdown (LibraryUnits).
void FreeScrollBitmaps();
