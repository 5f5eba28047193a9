/*
 * Runs two mouse-driven controls: a pair of arrow buttons that step again and again while held,
 * and a small button painted from a strip of bitmap cells. For the arrow pair, mouse messages
 * enter through Dispatch, which updates the stored hot, pressed and timer state; a half is redrawn
 * when its hot or pressed state changes. Steps come from Click and from timer ticks, and both pass
 * through ClickUp or ClickDown, where the enabled check sits. DrawHalf picks one of four looks for
 * the same state. The bitmap button keeps its flip and its click from calling each other endlessly
 * by means of two flags.
 */
#include "XPExtCtrls.h"
#include "FormStreams.h"
#include "PublishedFields.h"
#include "ScriptQueries.h"
#include "WinResources.h"
#include "WinThemes.h"
#include "XPGraphics.h"
#include "XPTypes.h"

namespace {
// The spin class's parts: up, down, horizontal up (a right arrow), horizontal down (a left arrow).
constexpr int kSpinUp = 1, kSpinDown = 2, kSpinRight = 3, kSpinLeft = 4;
enum TArrow { arDown = 0, arUp = 1, arRight = 2, arLeft = 3 };  // rows of the classic arrows

// Right and bottom are outside the rectangle, so halves that touch never both claim a pixel: at
// width 32, x = 15 is in the first half and x = 16 in the second.
bool In(const TRect& r, TPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
// These macros keep the sign, so a point left of or above the control stays negative and falls in
// neither half.
TPoint PointOf(LPARAM l) { return {GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }

// The cast is unchecked; it relies on StartXPExtCtrls registering this finder together with the
// IsInstanceOf<TXPUpDown> test.
bool FindUpDownHalf(TControl* control, const std::string& item, RECT& rect, std::string& error) {
  auto* upDown = static_cast<TXPUpDown*>(control);
  switch (ScriptItemIndex({"Up", "Down"}, item)) {
    case 0: rect = upDown->UpRect(); return true;
    case 1: rect = upDown->DownRect(); return true;
    default: error = "an up-down has the items Up and Down, not \"" + item + "\""; return false;
  }
}
}  // namespace

namespace {
constexpr TPublishedIdent kUpDownKinds[] = {{"udkHorizontal", udkHorizontal}, {"udkVertical", udkVertical}};
}  // namespace

void RegisterXPExtCtrlsFormClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TXPUpDown", [](TComponent* owner) -> TComponent* { return new TXPUpDown(owner); });
  using U = TXPUpDown;
  // The defaults given here repeat the initial values of kind_ and flat_ in the class, so a change
  // to one needs the same change to the other.
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPUpDown>,
      {IdentField<kUpDownKinds, &U::Kind, &U::SetKind>("Kind").Default("udkHorizontal"),
       BoolField<&U::Flat, &U::SetFlat>("Flat").Default("False")},
      {{"OnUpClick", [](TPersistent* p, TReader& r) { dynamic_cast<U*>(p)->OnUpClick = r.ReadMethod<TNotifyEvent>(); }},
       {"OnDownClick",
        [](TPersistent* p, TReader& r) { dynamic_cast<U*>(p)->OnDownClick = r.ReadMethod<TNotifyEvent>(); }}}));
}

void StartXPExtCtrls() {
  RegisterXPExtCtrlsFormClasses();
  InitUpDownImageSet();
  // The static's initialiser does the registering, so a second call of this function doesn't add
  // the items twice.
  static const bool scriptable = (RegisterScriptItems({IsInstanceOf<TXPUpDown>, false, FindUpDownHalf}), true);
  (void)scriptable;
}

TXPUpDown::TXPUpDown(TComponent* owner) : TXPCustomControl(owner) {
  DoubleBuffered = true;
  SetTabStop(false);
  ApplyDefaultSize();
  LoadUpDownImageSet();
}

TXPUpDown::~TXPUpDown() = default;

void TXPUpDown::ApplyDefaultSize() {
  if (kind_ == udkHorizontal) SetBounds(Left(), Top(), 32, 16);
  else SetBounds(Left(), Top(), 16, 32);
}

// A change of kind drops any size set before it, so set the kind first and custom bounds
// afterwards. Setting the same kind again leaves the size alone.
void TXPUpDown::SetKind(TUpDownKind v) {
  if (v == kind_) return;
  kind_ = v;
  ApplyDefaultSize();
  Invalidate();
}

void TXPUpDown::SetFlat(bool v) {
  if (v == flat_) return;
  flat_ = v;
  ApplyDefaultSize();
  Invalidate();
}

// Only the pressed look is cleared here. A running timer goes on ticking, but ClickUp tests
// upEnabled_ at each tick, so a half disabled in the middle of a hold stops raising its event.
void TXPUpDown::SetUpEnabled(bool v) {
  if (v == upEnabled_) return;
  upEnabled_ = v;
  upPressed_ = false;
  Invalidate();
}

void TXPUpDown::SetDownEnabled(bool v) {
  if (v == downEnabled_) return;
  downEnabled_ = v;
  downPressed_ = false;
  Invalidate();
}

// Both halves round down, so an odd size leaves a strip between them: at width 33 this half covers
// 0 to 15, the other 17 to 32, and column 16 belongs to neither.
TRect TXPUpDown::UpRect() const {
  return kind_ == udkVertical ? Rect(0, 0, Width(), Height() / 2) : Rect(0, 0, Width() / 2, Height());
}
TRect TXPUpDown::DownRect() const {
  return kind_ == udkVertical ? Rect(0, Height() - Height() / 2, Width(), Height())
                              : Rect(Width() - Width() / 2, 0, Width(), Height());
}

void TXPUpDown::DoUpClick() {
  if (OnUpClick) OnUpClick(this);
}
void TXPUpDown::DoDownClick() {
  if (OnDownClick) OnDownClick(this);
}
void TXPUpDown::ClickUp() {
  if (upEnabled_) DoUpClick();
}
void TXPUpDown::ClickDown() {
  if (downEnabled_) DoDownClick();
}

// pressedUp_ must already hold the half under the released button; Dispatch sets it before passing
// WM_LBUTTONUP on. A release outside the up half counts as down here.
void TXPUpDown::Click() {
  if (pressedUp_) ClickUp();
  else ClickDown();
  TXPCustomControl::Click();
}

// The first tick comes about 500 ms after the press; shortening the interval here makes the
// following ones come about every 100 ms. The next press sets 500 again.
void TXPUpDown::TimerTick() {
  timer_->SetInterval(100);
  if (pressedUp_) ClickUp();
  else ClickDown();
}

// A half is pressed only while it is also hot, so dragging off it with the button held raises it
// again. The new state is stored first, then just the halves that changed are drawn straight away,
// without waiting for Paint. Until CM_MOUSEENTER has set mouseInside_, neither half can become
// hot.
void TXPUpDown::UpdateHotHalves(TPoint p) {
  const bool upHot = mouseInside_ && In(UpRect(), p), downHot = mouseInside_ && In(DownRect(), p);
  const bool upPressed = upHot && buttonDown_, downPressed = downHot && buttonDown_;
  const bool upChanged = upHot != upHot_ || upPressed != upPressed_;
  const bool downChanged = downHot != downHot_ || downPressed != downPressed_;
  upHot_ = upHot, upPressed_ = upPressed, downHot_ = downHot, downPressed_ = downPressed;
  if (upChanged) DrawHalf(UpRect(), upPressed_, true, upHot_);
  if (downChanged) DrawHalf(DownRect(), downPressed_, false, downHot_);
}

void TXPUpDown::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDBLCLK: {
      // A double click is a release and a new press.
      TMessage up{WM_LBUTTONUP, m.WParam, m.LParam, 0};
      // The recursion ends after one level, since both messages have their own branches below. The
      // new press also restarts the 500 ms delay.
      Dispatch(up);
      TMessage down{WM_LBUTTONDOWN, m.WParam, m.LParam, 0};
      Dispatch(down);
      return;
    }
    case WM_LBUTTONDOWN: {
      // Set before UpdateHotHalves, which needs it to show the half as pressed.
      buttonDown_ = true;
      TXPCustomControl::Dispatch(m);
      UpdateHotHalves(PointOf(m.LParam));
      if (!timer_) {
        timer_ = new TTimer(this);
        timer_->SetEnabled(false);
        timer_->SetOnTimer([this](TObject*) { TimerTick(); });
      }
      timer_->SetInterval(500);
      timer_->SetEnabled(true);
      // Remembers the half where the press began; ticks step that half, and mouse moves test
      // against it.
      pressedUp_ = In(UpRect(), PointOf(m.LParam));
      return;
    }
    case WM_MOUSEMOVE:
      // Repeating pauses while the cursor is off the half first pressed and resumes when it
      // returns, even if it passes over the other half. The interval isn't reset: it is still 500
      // if no tick has come yet, otherwise 100.
      if (buttonDown_ && timer_) timer_->SetEnabled(In(pressedUp_ ? UpRect() : DownRect(), PointOf(m.LParam)));
      TXPCustomControl::Dispatch(m);
      UpdateHotHalves(PointOf(m.LParam));
      return;
    case WM_LBUTTONUP:
      if (timer_) timer_->SetEnabled(false);
      buttonDown_ = false;
      // Taken from the release point and set before the base class sees the message, because Click
      // reads it to choose the half.
      pressedUp_ = In(UpRect(), PointOf(m.LParam));
      TXPCustomControl::Dispatch(m);
      UpdateHotHalves(PointOf(m.LParam));
      return;
    case CM_MOUSEENTER: mouseInside_ = true; break;
    case CM_MOUSELEAVE:
      mouseInside_ = false;
      UpdateHotHalves({-1, -1});
      break;
    case CM_ENABLEDCHANGED: Invalidate(); break;
  }
  TXPCustomControl::Dispatch(m);
}

void TXPUpDown::Paint() {
  // The fill also covers the strip that neither half draws when the size is odd.
  Canvas()->Brush()->SetColor(ParentColorOf(this));
  Canvas()->FillRect(ClientRect());
  DrawHalf(UpRect(), upPressed_, true, upHot_);
  DrawHalf(DownRect(), downPressed_, false, downHot_);
}

// Flat wins over the look level. A half counts as enabled only if the whole control is enabled
// too.
void TXPUpDown::DrawHalf(const TRect& rect, bool pressed, bool isUp, bool hot) {
  const bool halfEnabled = Enabled() && (isUp ? upEnabled_ : downEnabled_);
  if (flat_) return DrawFlat(rect, pressed, isUp, hot, halfEnabled);
  switch (GetXPLookLevel()) {
    case 2: return DrawThemed(rect, pressed, isUp, hot, halfEnabled);
    case 1: return DrawOwnLook(rect, pressed, isUp, hot, halfEnabled);
    default: return DrawClassic(rect, pressed, isUp, hot, halfEnabled);
  }
}

void TXPUpDown::DrawFlat(const TRect& r, bool pressed, bool isUp, bool hot, bool halfEnabled) {
  TCanvas* c = Canvas();
  TColor fill = clBtnFace;
  // The order of the tests is the precedence: disabled control, disabled half, pressed, hot. The
  // literals hold blue in the high byte, so 0xB59285 is red 133, green 146, blue 181.
  if (!Enabled()) fill = XPColors().XPDisabledColor;
  else if (!halfEnabled) fill = clBtnFace;
  else if (pressed) fill = TColor(0xB59285);
  else if (hot) fill = TColor(0xD2BDB6);
  c->Brush()->SetColor(fill);
  c->FillRect(r);
  if (halfEnabled && (pressed || hot)) {
    c->Brush()->SetColor(TColor(0x6A240A));
    c->FrameRect(r);
  }
  c->Pen()->SetColor(!halfEnabled ? XPColors().XPBorderColor : pressed ? clWindow : clWindowText);
  // A 7-pixel base with its middle pixel left out, then 5, 3 and 1 towards the tip.
  auto line = [&](int x0, int y0, int x1, int y1) {
    c->MoveTo(x0, y0);
    c->LineTo(x1, y1);
  };
  if (kind_ == udkVertical) {
    // LineTo leaves out its end pixel, which is why the ends lie one past the last pixel drawn.
    // For an up half of 16 by 16, x0 is 4 and y0 is 9: the base fills x 4 to 6 and 8 to 10, then
    // row 8 has x 5 to 9, row 7 has 6 to 8 and row 6 just 7.
    const int y0 = (r.top + r.bottom - 4) / 2 + (isUp ? 3 : 0), x0 = (r.left + r.right - 7) / 2, dir = isUp ? -1 : 1;
    line(x0, y0, x0 + 3, y0);
    line(x0 + 4, y0, x0 + 7, y0);
    for (int i = 1; i <= 3; ++i) line(x0 + i, y0 + dir * i, x0 + 7 - i, y0 + dir * i);
  } else {
    // The same shape turned on its side: the up half points left, the down half right.
    const int x0 = (r.left + r.right - 4) / 2 + (isUp ? 3 : 0), y0 = (r.top + r.bottom - 7) / 2, dir = isUp ? -1 : 1;
    line(x0, y0, x0, y0 + 3);
    line(x0, y0 + 4, x0, y0 + 7);
    for (int i = 1; i <= 3; ++i) line(x0 + dir * i, y0 + i, x0 + dir * i, y0 + 7 - i);
  }
}

void TXPUpDown::DrawClassic(const TRect& r, bool pressed, bool isUp, bool hot, bool halfEnabled) {
  HDC dc = Canvas()->Handle();
  RECT face = r;
  UINT state = DFCS_BUTTONPUSH | (hot ? DFCS_HOT : 0) | (pressed ? DFCS_PUSHED : 0) | (halfEnabled ? 0 : DFCS_INACTIVE);
  DrawFrameControl(dc, &face, DFC_BUTTON, state);
  const TArrow arrow = kind_ == udkVertical ? (isUp ? arUp : arDown) : (isUp ? arLeft : arRight);
  TBitmap& arrows = UpDownImageSet()->StdArrows;
  const int shift = pressed ? 1 : 0;
  // The arrow moves one pixel right and down with the pushed face: in a 16 by 16 half it sits at
  // 4, 4, or at 5, 5 when pressed.
  const int x = (r.left + r.right - 8) / 2 + shift, y = (r.top + r.bottom - 8) / 2 + shift;
  // The TArrow value picks the row of the source, so arRight (2) is read from y = 16. Magenta
  // pixels are left undrawn.
  TransparentDraw(dc, x, y, 8, 8, arrows.Canvas()->Handle(), Enabled() ? 0 : 8, arrow * 8, TColor(RGB(255, 0, 255)));
}

void TXPUpDown::DrawOwnLook(const TRect& r, bool pressed, bool isUp, bool hot, bool halfEnabled) {
  TUpDownImageSet* set = UpDownImageSet();
  const int cell = !halfEnabled ? 3 : pressed ? 2 : hot ? 1 : 0;
  const bool vertical = kind_ == udkVertical;
  const TAlphaImage& button = vertical ? (isUp ? set->BtnUp : set->BtnDown) : (isUp ? set->BtnLeft : set->BtnRight);
  const TAlphaImage& glyph =
      vertical ? (isUp ? set->GlyphUp : set->GlyphDown) : (isUp ? set->GlyphLeft : set->GlyphRight);
  HDC dc = Canvas()->Handle();
  // Button cells are 15 by 16 and lie side by side, so pressed (cell 2) is read from x 30 to 45.
  // Glyph strips use the same cell order with their own cell size.
  DrawBitmapNineGrid(r, Rect(4, 4, 11, 12), Rect(cell * 15, 0, cell * 15 + 15, 16), true, button.Handle(), dc);
  const int gw = vertical ? 7 : 6, gh = vertical ? 6 : 7;
  const int x = (r.left + r.right - gw) / 2, y = (r.top + r.bottom - gh) / 2;
  glyph.DrawPart(dc, Rect(cell * gw, 0, cell * gw + gw, gh), Rect(x, y, x + gw, y + gh));
}

void TXPUpDown::DrawThemed(const TRect& r, bool pressed, bool isUp, bool hot, bool halfEnabled) {
  HDC dc = Canvas()->Handle();
  // Drawn first because a theme part may be partly transparent and lets the parent show through.
  DrawThemeParentBackground(Handle(), dc, &r);
  HTHEME theme = OpenThemeData(Handle(), u"SPIN");
  const int part = kind_ == udkVertical ? (isUp ? kSpinUp : kSpinDown) : (isUp ? kSpinLeft : kSpinRight);
  const int state = !halfEnabled ? 4 : pressed ? 3 : hot ? 2 : 1;
  DrawThemeBackground(theme, dc, part, state, &r, nullptr);
  CloseThemeData(theme);
}

// Without csDoubleClicks the second of two quick clicks arrives as an ordinary click, so a toggle
// flips twice. bitmap_ and isToggle_ must be set before SetResourceName, which works out the cell
// width from them.
TXPTransButton::TXPTransButton(TComponent* owner, bool toggle, const std::string& resourceName)
    : TGraphicControl(owner), bitmap_(std::make_unique<TBitmap>()), isToggle_(toggle) {
  ControlStyle &= ~unsigned(csDoubleClicks);
  SetAnchors(akTop | akRight);
  SetResourceName(resourceName);
}

// The control takes the size of one cell: a strip 64 wide gives a width of 16 for a toggle and 32
// for a plain button.
void TXPTransButton::SetResourceName(const std::string& name) {
  bitmap_->LoadFromResourceName(HINSTANCE(FindResourceModule(name, RT_BITMAP)), name);
  SetBounds(Left(), Top(), CellWidth(), bitmap_->Height());
  Invalidate();
}

// Setting the state from code also raises a click: Click sees inSetDown_ and doesn't flip again.
// While that click is being handled, further SetDown calls are ignored. A plain button ignores
// this call altogether.
void TXPTransButton::SetDown(bool v) {
  if (!isToggle_ || inSetDown_ || down_ == v) return;
  inSetDown_ = true;
  down_ = v;
  Invalidate();
  Click();
  inSetDown_ = false;
}

void TXPTransButton::Click() {
  if (inClick_) return;
  inClick_ = true;
  // The flip's own click is swallowed by the guard, so OnClick fires once.
  if (isToggle_ && !inSetDown_) SetDown(!down_);
  TGraphicControl::Click();
  inClick_ = false;
}

void TXPTransButton::Paint() {
  // The cells run normal, hot, down, down and hot; the last is cell 3, read from x = 48 when cells
  // are 16 wide. The strip's bottom left pixel gives the transparent colour.
  const int cell = (down_ ? 2 : 0) + (hot_ ? 1 : 0), w = CellWidth(), h = bitmap_->Height();
  TCanvas* strip = bitmap_->Canvas();
  TransparentDraw(Canvas()->Handle(), 0, 0, w, h, strip->Handle(), cell * w, 0, TColor(strip->Pixels(0, h - 1)));
}

void TXPTransButton::Dispatch(TMessage& m) {
  if (m.Msg == CM_MOUSEENTER || m.Msg == CM_MOUSELEAVE) {
    hot_ = m.Msg == CM_MOUSEENTER;
    Invalidate();
  }
  TGraphicControl::Dispatch(m);
}
