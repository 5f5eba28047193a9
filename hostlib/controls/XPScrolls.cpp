/*
 * Runs a scroll bar from input to position to picture, and draws single bar parts for other
 * controls. Mouse messages go through ButtonDownAt, PointerMovedTo and ButtonUpAt, which record
 * the pressed part and share UpdateHotPart; keys go through ScrollKey. Both end in DoScroll, which
 * works out a position, reports it and sets it, and a timer calls it again while an arrow or the
 * track is held. Painting asks for each part's rectangle and state and uses the theme, a set of
 * bitmaps or the classic frame controls by look level. The bitmaps are shared by all bars and must
 * be loaded before they are drawn.
 */
#include "XPScrolls.h"
#include <algorithm>
#include <memory>
#include "Forms.h"
#include "WinInput.h"
#include "WinResources.h"
#include "WinSystem.h"
#include "WinThemes.h"
#include "XPGraphics.h"

namespace {
// The theme's scroll-bar parts.
constexpr int kSbArrowButton = 1, kSbThumbHorizontal = 2, kSbThumbVertical = 3, kSbLowerTrackHorizontal = 4,
              kSbUpperTrackHorizontal = 5, kSbLowerTrackVertical = 6, kSbUpperTrackVertical = 7,
              kSbGripperHorizontal = 8, kSbGripperVertical = 9;
// The arrow button's first state for up, down, left and right.
constexpr int kArrowStateBase[] = {1, 5, 9, 13};
// The values count: they pick the row in the bitmaps (state * 17 and the like) and are added to
// the theme's first state, so their order must stay.
constexpr int kStateNormal = 0, kStateHot = 1, kStatePressed = 2, kStateDisabled = 3;

// A plain pointer: the unit's shutdown frees it, and no static destructor
// may run before that.
TXPScrollBitmaps* gBitmaps = nullptr;

// Left and top belong to the rectangle, right and bottom do not, so parts that share an edge never
// both claim a point, and an empty rectangle holds none.
bool In(const TRect& r, TPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
// The macros keep the sign: with the mouse captured, a pointer left of or above the bar has
// negative coordinates.
TPoint PointOf(LPARAM l) { return {GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }
TColor TopLeftOf(TBitmap& b) { return TColor(b.Canvas()->Pixels(0, 0)); }
}  // namespace

TXPScrollBitmaps* ScrollBitmaps() { return gBitmaps; }

// Does nothing once the bitmaps are there, so each user may call it first.
void LoadScrollBitmaps() {
  if (gBitmaps) return;
  auto b = std::make_unique<TXPScrollBitmaps>();
  const struct {
    TBitmap TXPScrollBitmaps::*bitmap;
    const char* name;
  } rows[] = {
      {&TXPScrollBitmaps::ArrowGlyphs, "SCROLLARROWGLYPHS"},
      {&TXPScrollBitmaps::Arrows, "SCROLLARROWS"},
      {&TXPScrollBitmaps::ShaftHorizontal, "SCROLLSHAFTHORIZONTAL"},
      {&TXPScrollBitmaps::ShaftVertical, "SCROLLSHAFTVERTICAL"},
      {&TXPScrollBitmaps::GripperHorizontal, "SCROLLTHUMBGRIPPERHORIZONTAL"},
      {&TXPScrollBitmaps::GripperVertical, "SCROLLTHUMBGRIPPERVERTICAL"},
      {&TXPScrollBitmaps::ThumbHorizontal, "SCROLLTHUMBHORIZONTAL"},
      {&TXPScrollBitmaps::ThumbVertical, "SCROLLTHUMBVERTICAL"},
  };
  // The set stays in the local pointer until everything is loaded; if a load throws, gBitmaps is
  // still null and the next call starts again.
  for (const auto& row : rows)
    ((*b).*row.bitmap).LoadFromResourceName(HINSTANCE(FindResourceModule(row.name, RT_BITMAP)), row.name);
  CreateSysColorAlphaImage(b->Pattern, "STDSCROLLPATTERN");
  gBitmaps = b.release();
}

// The pattern has its own release function and must go before the struct that points to it. With
// the pointer back at null, a second call does nothing and a later load works.
void FreeScrollBitmaps() {
  if (!gBitmaps) return;
  FreeSysColorAlphaImage(gBitmaps->Pattern);
  delete gBitmaps;
  gBitmaps = nullptr;
}

// The timer has the bar as its owner and starts switched off; its ticks repeat whatever code the
// last press on an arrow or the track left in repeatCode_.
TCustomXPScrollBar::TCustomXPScrollBar(TComponent* owner) : TXPCustomControl(owner), timer_(new TTimer(this)) {
  LoadScrollBitmaps();
  timer_->SetEnabled(false);
  timer_->SetOnTimer([this](TObject*) { DoScroll(repeatCode_); });
  arrowSize_ = XPColors().XPScrollButtonSize;
  // Each pointer move invalidates the whole bar, which would flicker without a buffer.
  DoubleBuffered = true;
  SetParentColor(false);
  SetTabStop(true);
  ControlStyle = (ControlStyle | csOpaque) & ~unsigned(csSetCaption);
  SetBounds(Left(), Top(), 121, XPColors().XPScrollButtonSize);
}

TCustomXPScrollBar::~TCustomXPScrollBar() = default;

// With a range of 0 to 100 and a page of 10 the highest position is 91, where the page shows 91 to
// 100.
void TCustomXPScrollBar::RecomputeMaxPosition() {
  // Never below Min: a page larger than the range leaves only Min.
  maxPosition_ = std::max(min_, max_ - pageSize_ + 1);
}

// A reversed range is ignored, and so is a call that changes nothing. The highest position is
// recomputed before the clamp, since the clamp needs the new limit. Change is called for a new
// range too, even if the position stays.
void TCustomXPScrollBar::SetParams(int aPosition, int aMin, int aMax) {
  if (aMin > aMax || (aPosition == position_ && aMin == min_ && aMax == max_)) return;
  min_ = aMin;
  max_ = aMax;
  RecomputeMaxPosition();
  position_ = std::clamp(aPosition, min_, maxPosition_);
  Change();
  Invalidate();
}

// A page holds at most the whole range: for 0 to 100 that is 101.
void TCustomXPScrollBar::SetPageSize(int v) {
  v = std::clamp(v, 0, max_ - min_ + 1);
  if (v == pageSize_) return;
  pageSize_ = v;
  RecomputeMaxPosition();
  Invalidate();
}

// SetBounds is called with the same size for its side effects: it sizes the arrows again and lets
// an alignment overrule the direction, so a bar aligned to the top stays horizontal. During
// loading this is left out.
void TCustomXPScrollBar::SetVertical(bool v) {
  if (v == vertical_) return;
  vertical_ = v;
  if (!(ComponentState() & csLoading)) SetBounds(Left(), Top(), Width(), Height());
}

// CreateParams reads the flag while the window is being made, so an existing window has to be made
// again.
void TCustomXPScrollBar::SetEmbedded(bool v) {
  if (v == embedded_) return;
  embedded_ = v;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomXPScrollBar::Change() {
  Changed();
  if (OnChange) OnChange(this);
}

// The position comes by reference: DoScroll sets whatever it holds after this call.
void TCustomXPScrollBar::Scroll(int scrollCode, int& scrollPos) {
  if (OnScroll) OnScroll(this, scrollCode, scrollPos);
}

// Takes one step, keeps it in range, reports it, then sets it. From position 5 with a LargeChange
// of 10 and a Min of 0, a page up gives -5 and so 0. Codes without a case, such as scTrack and
// scEndScroll, report the present position.
void TCustomXPScrollBar::DoScroll(int code) {
  // The pace of a running repeat. UpdateHotPart lengthens the first wait after its own call.
  timer_->SetInterval(30);
  int position = position_;
  switch (code) {
    case scLineUp: position -= SmallChange; break;
    case scLineDown: position += SmallChange; break;
    case scPageUp: position -= LargeChange; break;
    case scPageDown: position += LargeChange; break;
    case scTop: position = min_; break;
    case scBottom: position = maxPosition_; break;
    default: break;
  }
  position = std::clamp(position, min_, maxPosition_);
  Scroll(code, position);
  SetPosition(position);
}

// The sunken edge belongs to the classic look and to bars that stand alone.
void TCustomXPScrollBar::CreateParams(TCreateParams& params) {
  TXPCustomControl::CreateParams(params);
  if (GetXPLookLevel() == 0 && !embedded_) params.ExStyle |= WS_EX_STATICEDGE;
}

// SetBounds leaves the arrows alone until there is a window, so they get their first real size
// here.
void TCustomXPScrollBar::CreateWnd() {
  TXPCustomControl::CreateWnd();
  UpdateArrowSize();
}

void TCustomXPScrollBar::SetBounds(int left, int top, int width, int height) {
  // Aligned along an edge, the bar lies along it.
  if (Align() == alTop || Align() == alBottom) vertical_ = false;
  else if (Align() == alLeft || Align() == alRight) vertical_ = true;
  TXPCustomControl::SetBounds(left, top, width, height);
  if (HandleAllocated()) UpdateArrowSize();
}

// Arrows are square unless two of them do not fit: at a breadth of 17, a length of 100 gives 17
// and a length of 30 gives 15, which leaves no track.
void TCustomXPScrollBar::UpdateArrowSize() {
  const int length = Length(), breadth = Breadth();
  arrowSize_ = length < 2 * breadth ? length / 2 : breadth;
  Invalidate();
}

// Turns a stretch along the bar into a rectangle across its full breadth, so the part methods need
// no case for each direction.
TRect TCustomXPScrollBar::Span(int from, int to) const {
  return vertical_ ? Rect(0, from, ClientWidth(), to) : Rect(from, 0, to, ClientHeight());
}

TRect TCustomXPScrollBar::FirstArrowRect() const { return Span(0, arrowSize_); }
TRect TCustomXPScrollBar::SecondArrowRect() const { return Span(Length() - arrowSize_, Length()); }

// At length 134 with arrows of 17 the shaft is 100. A range of 0 to 99 with a page of 20 gives a
// thumb of 20 and a highest position of 80; position 40 then starts it at 40 + 17 = 57. The call
// also refreshes thumbSize_, which PointerMovedTo needs.
TRect TCustomXPScrollBar::GetThumbRect() {
  const int length = Length(), shaft = length - 2 * arrowSize_;
  // A small page would leave too little to grab, so the thumb is never shorter than the bar is
  // broad.
  thumbSize_ = std::max(MulDiv(pageSize_, shaft, max_ - min_ + 1), Breadth());
  // With a single possible position the division would be by zero; the thumb then sits right after
  // the first arrow.
  const int start = min_ == maxPosition_
                        ? arrowSize_
                        : MulDiv(position_ - min_, shaft - thumbSize_, maxPosition_ - min_) + arrowSize_;
  return Span(start, start + thumbSize_);
}

TRect TCustomXPScrollBar::TrackBeforeRect() {
  const TRect thumb = GetThumbRect();
  return Span(arrowSize_, vertical_ ? thumb.top : thumb.left);
}

TRect TCustomXPScrollBar::TrackAfterRect() {
  const TRect thumb = GetThumbRect();
  return Span(vertical_ ? thumb.bottom : thumb.right, Length() - arrowSize_);
}

TRect TCustomXPScrollBar::GripperRect() { return ScrollGripperRect(GetThumbRect(), vertical_); }

// An unknown part, spNone included, has an empty rectangle and so is never hit.
TRect TCustomXPScrollBar::PartRect(BYTE part) {
  switch (part) {
    case spFirstArrow: return FirstArrowRect();
    case spSecondArrow: return SecondArrowRect();
    case spTrackBefore: return TrackBeforeRect();
    case spTrackAfter: return TrackAfterRect();
    case spThumb: return GetThumbRect();
    default: return Rect(0, 0, 0, 0);
  }
}

// The arrows are tried first and the thumb last, so where the thumb overlaps an arrow on a very
// short bar, the arrow gets the press.
BYTE TCustomXPScrollBar::PartAt(TPoint p) {
  for (BYTE part : {spFirstArrow, spSecondArrow, spTrackBefore, spTrackAfter, spThumb})
    if (In(PartRect(part), p)) return part;
  return spNone;
}

// Called for each press, move and release, it updates the highlight and decides whether the held
// part repeats.
void TCustomXPScrollBar::UpdateHotPart(TPoint p) {
  hotPart_ = PartAt(p);
  Invalidate();
  // A held thumb is dragged and does not repeat.
  if (pressedPart_ == spThumb) return;
  // The repeat runs while the pointer is on the part where the press began; sliding off stops it
  // and coming back resumes it with a step at once.
  const bool repeat = repeatPart_ != spNone && pressedPart_ != spNone && In(PartRect(repeatPart_), p);
  timer_->SetEnabled(repeat);
  if (repeat) {
    DoScroll(repeatCode_);
    // Has to follow DoScroll, which sets 30: the first tick comes after 200 milliseconds and the
    // later ones 30 apart.
    timer_->SetInterval(200);
  }
}

void TCustomXPScrollBar::ButtonDownAt(TPoint p) {
  TWinControl* owner = dynamic_cast<TWinControl*>(Owner());
  // An embedded bar passes the focus to its owner, such as a list, and does not take it itself.
  if (embedded_ && owner) {
    if (owner->CanFocus()) owner->SetFocus();
  } else if (CanFocus()) {
    SetFocus();
  }
  // With the capture, moves and the release still arrive when the pointer leaves the bar.
  SetCapture(Handle());
  const struct {
    BYTE part;
    int code;
  } presses[] = {
      {spFirstArrow, scLineUp}, {spSecondArrow, scLineDown}, {spTrackBefore, scPageUp}, {spTrackAfter, scPageDown}};
  repeatPart_ = spNone;
  for (const auto& press : presses)
    if (In(PartRect(press.part), p)) {
      pressedPart_ = repeatPart_ = press.part;
      repeatCode_ = press.code;
      break;
    }
  // A press on neither arrow nor track counts as a press on the thumb.
  if (repeatPart_ == spNone) {
    pressedPart_ = spThumb;
    const TRect thumb = GetThumbRect();
    // The distance from the thumb's start to the pointer, plus the first arrow. With the thumb at
    // 57 and a press at 62 that is 17 + 5 = 22, and PointerMovedTo subtracts it to get the travel
    // along the shaft.
    dragOffset_ = arrowSize_ + (Along(p) - (vertical_ ? thumb.top : thumb.left));
  }
  UpdateHotPart(p);
}

void TCustomXPScrollBar::PointerMovedTo(TPoint p) {
  UpdateHotPart(p);
  if (pressedPart_ != spThumb) return;
  // Called for thumbSize_ alone; the rectangle is not needed.
  GetThumbRect();
  const int length = Length(), fixed = 2 * arrowSize_ + thumbSize_;
  // A bar no longer than its arrows and thumb has nowhere to drag: Min.
  const int position =
      length <= fixed ? min_ : MulDiv(Along(p) - dragOffset_, maxPosition_ - min_, length - fixed) + min_;
  const int before = position_;
  SetPosition(position);
  // Tracking is reported when the position really changed, not for each pixel the mouse moves.
  // Continuing the example above, a pointer at 70 gives 70 - 22 = 48, and with 80 pixels for 80
  // positions that is position 48.
  if (position_ != before) DoScroll(scTrack);
}

void TCustomXPScrollBar::ButtonUpAt(TPoint p) {
  ReleaseCapture();
  if (pressedPart_ == spThumb) DoScroll(scPosition);
  // Cleared before UpdateHotPart, which then switches the timer off and takes no further step. A
  // drag has reported its final position by now, and scEndScroll closes every release.
  pressedPart_ = spNone;
  UpdateHotPart(p);
  repeatPart_ = spNone;
  DoScroll(scEndScroll);
}

// Left and Up mean the same, as do Right and Down, whichever way the bar lies. The answer tells
// WndProc whether the key is used up.
bool TCustomXPScrollBar::ScrollKey(WORD key) {
  const struct {
    WORD key;
    int code;
  } keys[] = {{VK_PRIOR, scPageUp}, {VK_NEXT, scPageDown}, {VK_END, scBottom},     {VK_HOME, scTop},
              {VK_LEFT, scLineUp},  {VK_UP, scLineUp},     {VK_RIGHT, scLineDown}, {VK_DOWN, scLineDown}};
  for (const auto& k : keys)
    if (k.key == key) {
      DoScroll(k.code);
      return true;
    }
  return false;
}

// The scroll keys scroll before the class library's key handling sees them
// (so no OnKeyDown); their release still reaches OnKeyUp, then ends the scroll.
void TCustomXPScrollBar::WndProc(TMessage& m) {
  if (m.Msg == WM_KEYDOWN && ScrollKey(WORD(m.WParam))) return;
  // Read before the call below, which gets the message by reference and may change it.
  const WORD key = WORD(m.WParam);
  TXPCustomControl::WndProc(m);
  if (m.Msg != WM_KEYUP) return;
  static constexpr WORD kScrollKeys[] = {VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
  if (std::find(std::begin(kScrollKeys), std::end(kScrollKeys), key) != std::end(kScrollKeys)) DoScroll(scEndScroll);
}

void TCustomXPScrollBar::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDBLCLK: {
      // A double click is a release and a new press.
      TMessage up{WM_LBUTTONUP, m.WParam, m.LParam, 0};
      Dispatch(up);
      // Windows sends the double click in place of the second press, so without this pair every
      // other fast click on an arrow would be lost.
      TMessage down{WM_LBUTTONDOWN, m.WParam, m.LParam, 0};
      Dispatch(down);
      return;
    }
    case WM_LBUTTONDOWN:
      TXPCustomControl::Dispatch(m);
      ButtonDownAt(PointOf(m.LParam));
      return;
    case WM_MOUSEMOVE:
      TXPCustomControl::Dispatch(m);
      PointerMovedTo(PointOf(m.LParam));
      return;
    case WM_LBUTTONUP:
      // The bar finishes its scroll before the base class handles the release; for a press and a
      // move the base class goes first.
      ButtonUpAt(PointOf(m.LParam));
      TXPCustomControl::Dispatch(m);
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      TXPCustomControl::Dispatch(m);
      POINT cursor{};
      // Enter and leave are handled without a position from the message, so the pointer is asked
      // for and converted to the bar's coordinates.
      GetCursorPos(&cursor);
      UpdateHotPart(ScreenToClient(TPoint{cursor.x, cursor.y}));
      // A bar left without a button held shows no hot part.
      if (m.Msg == CM_MOUSELEAVE && pressedPart_ == spNone) hotPart_ = spNone;
      return;
    }
    case WM_GETDLGCODE:
      TXPCustomControl::Dispatch(m);
      // Without this a dialog would use the arrow keys to move the focus and the bar would not see
      // them.
      m.Result |= DLGC_WANTARROWS;
      return;
    case CM_ENABLEDCHANGED: Invalidate(); break;
  }
  TXPCustomControl::Dispatch(m);
}

// Disabled goes before pressed, and pressed before hot.
int TCustomXPScrollBar::StateOf(BYTE part) const {
  if (!Enabled()) return kStateDisabled;
  if (pressedPart_ == part) return kStatePressed;
  return hotPart_ == part ? kStateHot : kStateNormal;
}

void TCustomXPScrollBar::Paint() {
  if (!UseOwnDrawing() && GetXPLookLevel() == 2) return PaintThemed();
  DrawTrack(TrackBeforeRect(), StateOf(spTrackBefore));
  DrawTrack(TrackAfterRect(), StateOf(spTrackAfter));
  int thumbState = StateOf(spThumb);
  // In the classic look a held thumb does not sink in as a button does.
  if (thumbState == kStatePressed && GetXPLookLevel() == 0) thumbState = kStateHot;
  DrawThumb(GetThumbRect(), thumbState);
  DrawArrow(FirstArrowRect(), StateOf(spFirstArrow), true, vertical_ ? agUp : agLeft);
  DrawArrow(SecondArrowRect(), StateOf(spSecondArrow), false, vertical_ ? agDown : agRight);
}

void TCustomXPScrollBar::PaintThemed() {
  HDC dc = Canvas()->Handle();
  // Clipped to the bar's client: the gripper is 20 long even on a shorter thumb.
  const RECT client = ClientRect();
  // Later parts lie over earlier ones, so the arrows stay whole on a bar too short for its thumb.
  const TXPScrollPart parts[] = {spTrackBefore, spTrackAfter, spThumb, spFirstArrow, spSecondArrow};
  for (TXPScrollPart part : parts)
    DrawThemedScrollPart(dc, Handle(), vertical_, part, PartRect(part), StateOf(part), client);
}

void TCustomXPScrollBar::DrawTrack(const TRect& r, int state) {
  DrawScrollTrack(Canvas()->Handle(), r, state, vertical_);
}

void TCustomXPScrollBar::DrawThumb(const TRect& r, int state) {
  DrawScrollThumb(Canvas()->Handle(), r, state, vertical_, Enabled());
}

void TCustomXPScrollBar::DrawArrow(const TRect& r, int state, bool first, int glyphGroup) {
  (void)first;
  DrawScrollArrow(Canvas()->Handle(), r, state, glyphGroup);
}

// ---- The parts, for the bars and for the grids' own bars.
TRect ScrollGripperRect(const TRect& thumb, bool vertical) {
  // The gripper reaches 10 to either side of the thumb's middle: a thumb from 57 to 77 has its
  // middle at 67.
  if (vertical) {
    const int centre = (thumb.top + thumb.bottom) / 2, inset = ((thumb.left + thumb.right) / 2) / 2;
    return Rect(thumb.left + inset, centre - 10, thumb.right - inset, centre + 10);
  }
  const int centre = (thumb.left + thumb.right) / 2, inset = ((thumb.top + thumb.bottom) / 2) / 2;
  return Rect(centre - 10, thumb.top + inset, centre + 10, thumb.bottom - inset);
}

void DrawThemedScrollPart(HDC dc, HWND window, bool vertical, TXPScrollPart part, const TRect& r, int state,
                          const RECT& clip) {
  const RECT rect = r;
  // An empty part, such as the track before a thumb at Min, returns before a theme handle is
  // opened; past this point each case must break, so that the handle is closed.
  if (rect.left >= rect.right || rect.top >= rect.bottom) return;
  HTHEME theme = OpenThemeData(window, u"SCROLLBAR");
  switch (part) {
    case spTrackBefore:
      // Theme states count from 1 and the bar's from 0, hence the + 1 here and below.
      DrawThemeBackground(theme, dc, vertical ? kSbUpperTrackVertical : kSbUpperTrackHorizontal, state + 1, &rect,
                          &clip);
      break;
    case spTrackAfter:
      DrawThemeBackground(theme, dc, vertical ? kSbLowerTrackVertical : kSbLowerTrackHorizontal, state + 1, &rect,
                          &clip);
      break;
    case spThumb: {
      DrawThemeBackground(theme, dc, vertical ? kSbThumbVertical : kSbThumbHorizontal, state + 1, &rect, &clip);
      // Kept on the thumb, which may be shorter than the gripper.
      const RECT gripper = ScrollGripperRect(r, vertical);
      DrawThemeBackground(theme, dc, vertical ? kSbGripperVertical : kSbGripperHorizontal, state + 1, &gripper, &rect);
      break;
    }
    case spFirstArrow:
    case spSecondArrow: {
      const int group = part == spFirstArrow ? (vertical ? agUp : agLeft) : (vertical ? agDown : agRight);
      // Each direction has four states in a row: a pressed right arrow is 13 + 2 = 15.
      DrawThemeBackground(theme, dc, kSbArrowButton, kArrowStateBase[group] + state, &rect, &clip);
      break;
    }
    default: break;
  }
  CloseThemeData(theme);
}

void DrawScrollTrack(HDC dc, const TRect& r, int state, bool vertical) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  // Loaded here too, because a control may draw parts without ever having made a bar.
  LoadScrollBitmaps();
  TXPScrollBitmaps* b = ScrollBitmaps();
  if (GetXPLookLevel() == 1) {
    TBitmap& shaft = vertical ? b->ShaftVertical : b->ShaftHorizontal;
    const TRect centre = vertical ? Rect(1, 0, 16, 17) : Rect(0, 1, 17, 16);
    // The states lie one below the other in cells of 17: state 2 takes rows 34 to 50.
    DrawBitmapNineGrid(r, centre, Rect(0, state * 17, 17, state * 17 + 17), false, shaft.Handle(), dc);
    return;
  }
  const RECT rect = r;
  if (state == kStatePressed) {
    FillRect(dc, &rect, HBRUSH(GetStockObject(BLACK_BRUSH)));
    return;
  }
  // The brush is made for this one fill and must be deleted after it, or each repaint would leak
  // one.
  HBRUSH pattern = CreatePatternBrush(b->Pattern->Handle());
  FillRect(dc, &rect, pattern);
  DeleteObject(pattern);
}

void DrawScrollThumb(HDC dc, const TRect& r, int state, bool vertical, bool enabled) {
  if (GetXPLookLevel() == 1) {
    LoadScrollBitmaps();
    TXPScrollBitmaps* b = ScrollBitmaps();
    TBitmap& thumb = vertical ? b->ThumbVertical : b->ThumbHorizontal;
    const int w = vertical ? 15 : 22, h = vertical ? 22 : 15;
    // The 5 pixels at each edge are kept apart from the stretched centre. A vertical cell is 15 by
    // 22, so state 1 starts at row 22.
    DrawBitmapNineGrid(r, Rect(5, 5, w - 5, h - 5), Rect(0, state * h, w, state * h + h), false, thumb.Handle(), dc);
    TBitmap& gripper = vertical ? b->GripperVertical : b->GripperHorizontal;
    // Centres the 8 by 8 gripper image: on a thumb from 57 to 77 it starts at 63.
    const int x = (r.left + r.right - 8) / 2, y = (r.top + r.bottom - 8) / 2;
    TransparentDraw(dc, x, y, 8, 8, gripper.Canvas()->Handle(), 0, state * 8, TopLeftOf(gripper));
    return;
  }
  // A disabled bar in the classic look shows track where the thumb would be.
  if (!enabled) return DrawScrollTrack(dc, r, state, vertical);
  RECT rect = r;
  const UINT flags = DFCS_BUTTONPUSH | (state == kStateHot ? DFCS_HOT : 0) | (state == kStatePressed ? DFCS_PUSHED : 0);
  DrawFrameControl(dc, &rect, DFC_BUTTON, flags);
}

void DrawScrollArrow(HDC dc, const TRect& r, int state, int glyphGroup) {
  if (GetXPLookLevel() == 1) {
    LoadScrollBitmaps();
    TXPScrollBitmaps* b = ScrollBitmaps();
    DrawBitmapNineGrid(r, Rect(5, 5, 12, 12), Rect(0, state * 17, 17, state * 17 + 17), false, b->Arrows.Handle(), dc);
    // Four glyphs for each direction, one for each state: group 1 in state 2 is cell 6, which
    // starts at row 54.
    const int cell = glyphGroup * 4 + state;
    const int x = (r.left + r.right - 9) / 2, y = (r.top + r.bottom - 9) / 2;
    TransparentDraw(dc, x, y, 9, 9, b->ArrowGlyphs.Canvas()->Handle(), 0, cell * 9, TopLeftOf(b->ArrowGlyphs));
    return;
  }
  static constexpr UINT kKinds[] = {DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT};
  RECT rect = r;
  // The group indexes kKinds in the order up, down, left, right, the same as kArrowStateBase; the
  // two tables must stay in step.
  const UINT flags = kKinds[glyphGroup] | (state == kStateHot ? DFCS_HOT : 0) |
                     (state == kStatePressed ? DFCS_PUSHED : 0) | (state == kStateDisabled ? DFCS_INACTIVE : 0);
  DrawFrameControl(dc, &rect, DFC_SCROLL, flags);
}

// Draws one part for a control that has no bar object; the caller supplies the rectangle and the
// state that a bar would work out for itself.
void DrawXPScrollBarPart(HDC dc, HWND window, bool vertical, TXPScrollPart part, const TRect& r, int state) {
  if (GetXPLookLevel() == 2) {
    const RECT clip = r;
    return DrawThemedScrollPart(dc, window, vertical, part, r, state, clip);
  }
  switch (part) {
    case spTrackBefore:
    case spTrackAfter: return DrawScrollTrack(dc, r, state, vertical);
    case spThumb:
      // The same rule as in Paint: a held thumb in the classic look is drawn hot, not pushed.
      return DrawScrollThumb(dc, r, state == kStatePressed && GetXPLookLevel() == 0 ? kStateHot : state, vertical,
                             true);
    case spFirstArrow: return DrawScrollArrow(dc, r, state, vertical ? agUp : agLeft);
    case spSecondArrow: return DrawScrollArrow(dc, r, state, vertical ? agDown : agRight);
    default: return;
  }
}
