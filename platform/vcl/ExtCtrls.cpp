/*
 * Paints panels, bevels and images, and runs a timer and a splitter. Frame3D draws edges for the
 * panel, the bevel and the splitter, shrinking the caller's rectangle so that successive frames
 * nest. The timer owns a window that receives WM_TIMER, and its setters all go through
 * UpdateTimer. A splitter drag begins in MouseDown, which picks the neighbour to resize; MouseMove
 * turns the distance into a size through SizeFor, and MouseUp applies it unless rsUpdate has done
 * so along the way.
 */
#include "ExtCtrls.h"
#include <algorithm>
#include "Themes.h"
#include "WinMessages.h"
#include "WinPaint.h"
#include "WinTimers.h"

namespace {
// Raised or lowered edges of a bevel, width pixels deep.
void Frame3D(TCanvas* c, TRect& r, TColor topLeft, TColor bottomRight, int width) {
  // Each pass draws a one-pixel ring and moves r inward, so the caller is left with the interior:
  // {0, 0, 10, 10} with width 2 ends as {2, 2, 8, 8}. A width of 0 changes nothing.
  for (int i = 0; i < width; ++i) {
    c->Pen()->SetColor(topLeft);
    c->Polyline({{r.left, r.bottom - 1}, {r.left, r.top}, {r.right - 1, r.top}});
    c->Pen()->SetColor(bottomRight);
    c->Polyline({{r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left - 1, r.bottom - 1}});
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
}
}  // namespace

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  ControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks;
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
}
void TCustomPanel::SetParentBackground(bool v) {
  if (v == ParentBackground()) return;
  // The two flags exclude each other: a panel that shows its parent's background cannot claim to
  // cover its whole area.
  ControlStyle = v ? (ControlStyle | csParentBackground) & ~unsigned(csOpaque)
                   : (ControlStyle & ~unsigned(csParentBackground)) | csOpaque;
  Invalidate();
}
void TCustomPanel::AdjustClientRect(TRect& r) {
  // Must match the rings Paint draws, or aligned children would cover the edges. One bevel of
  // width 1 and a BorderWidth of 4 give 5.
  int inset = BorderWidth + (BevelOuter != bvNone ? BevelWidth : 0) + (BevelInner != bvNone ? BevelWidth : 0) +
              (BorderStyle == bsSingle ? 1 : 0);
  r = {r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
}
void TCustomPanel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone) return;
    bool raised = cut == bvRaised;
    Frame3D(c, r, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight, BevelWidth);
  };
  if (BorderStyle == bsSingle) Frame3D(c, r, clWindowFrame, clWindowFrame, 1);
  bevel(BevelOuter);
  Frame3D(c, r, Color(), Color(), BorderWidth);
  bevel(BevelInner);
  if (ParentBackground() && ThemeServices().ThemesEnabled()) {
    ThemeServices().DrawParentBackground(Handle(), c->Handle(), nullptr, false, &r);
  } else {
    c->Brush()->SetColor(Color());
    c->FillRect(r);
  }
  if (!ShowCaption || Caption().empty()) return;
  // Indexed by Alignment, so the order left, right, centre has to follow that enum.
  static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  c->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  c->TextRect(r, Caption(), DT_SINGLELINE | DT_VCENTER | align[Alignment]);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }
void TBevel::Paint() {
  TCanvas* c = Canvas();
  TColor a = Style == bsLowered ? clBtnShadow : clBtnHighlight, b = Style == bsLowered ? clBtnHighlight : clBtnShadow;
  const int w = Width(), h = Height();
  auto line = [&](TColor color, int x0, int y0, int x1, int y1) {
    c->Pen()->SetColor(color);
    c->MoveTo(x0, y0);
    c->LineTo(x1, y1);
  };
  switch (Shape) {
    case bsBox: {
      TRect r = ClientRect();
      Frame3D(c, r, a, b, 1);
      break;
    }
    case bsFrame: {  // an etched frame: two offset boxes
      // The outer box is drawn second, so its colour wins where the two cross.
      TRect outer{0, 0, w - 1, h - 1}, inner{1, 1, w, h};
      Frame3D(c, inner, b, b, 1);
      Frame3D(c, outer, a, a, 1);
      break;
    }
    case bsTopLine: line(a, 0, 0, w, 0), line(b, 0, 1, w, 1); break;
    case bsBottomLine: line(a, 0, h - 2, w, h - 2), line(b, 0, h - 1, w, h - 1); break;
    case bsLeftLine: line(a, 0, 0, 0, h), line(b, 1, 0, 1, h); break;
    case bsRightLine: line(a, w - 2, 0, w - 2, h), line(b, w - 1, 0, w - 1, h); break;
    case bsSpacer: break;
  }
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 105, 105);
  picture_.OnChange = [this](TObject*) { Invalidate(); };
}
// Drawing on an empty image first gives it a bitmap of the control's size. This canvas is the
// bitmap's, which is why Paint asks TGraphicControl for the control's own.
TCanvas* TImage::Canvas() {
  TBitmap* b = picture_.Bitmap();
  if (b->Empty()) b->SetSize(Width(), Height());
  return b->Canvas();
}
// Proportional alone shrinks a picture that is too large but leaves a small one as it is; with
// Stretch it enlarges too. A 200 by 100 picture in a 100 by 100 control gets scale 0.5, so 100 by
// 50, and Center puts it at y 25.
TRect TImage::DestRect() {
  int w = picture_.Width(), h = picture_.Height();
  if (Stretch || (Proportional && (w > Width() || h > Height()))) {
    if (Proportional && w > 0 && h > 0) {
      double s = std::min(double(Width()) / w, double(Height()) / h);
      w = int(w * s), h = int(h * s);
    } else w = Width(), h = Height();
  }
  int x = Center ? (Width() - w) / 2 : 0, y = Center ? (Height() - h) / 2 : 0;
  return Bounds(x, y, w, h);
}
void TImage::Paint() {
  TGraphic* g = picture_.Graphic();
  if (!g || g->Empty()) return;
  bool wasTransparent = g->Transparent();
  if (Transparent != wasTransparent) g->SetTransparent(Transparent);
  TGraphicControl::Canvas()->StretchDraw(DestRect(), g);
  if (Transparent != wasTransparent) g->SetTransparent(wasTransparent);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) { window_ = AllocateHWnd(TimerProc, LPARAM(this)); }
TTimer::~TTimer() {
  KillTimer(window_, 1);
  DestroyWindow(window_);
}
LRESULT TTimer::TimerProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg != WM_TIMER) return DefWindowProcA(h, msg, w, l);
  auto* t = reinterpret_cast<TTimer*>(GetWindowUserData(h));
  // A WM_TIMER already queued can still arrive after KillTimer, so the state is checked again
  // here.
  if (t && t->enabled_ && t->onTimer_) t->onTimer_(t);
  return 0;
}
void TTimer::UpdateTimer() {
  // Any change restarts the full interval. With an interval of 0 or no handler, no timer runs.
  KillTimer(window_, 1);
  if (enabled_ && interval_ && onTimer_) SetTimer(window_, 1, interval_, nullptr);
}
void TTimer::SetEnabled(bool v) {
  enabled_ = v;
  UpdateTimer();
}
void TTimer::SetInterval(unsigned v) {
  interval_ = v;
  UpdateTimer();
}
void TTimer::SetOnTimer(TNotifyEvent handler) {
  onTimer_ = std::move(handler);
  UpdateTimer();
}

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
  SetAlign(alLeft);
  SetBounds(0, 0, 3, 100);
  Cursor = crHSplit;
  SetParentColor(true);
}
// The edges must meet exactly; a neighbour one pixel away is not found, and MouseDown then starts
// no drag. Hidden controls are skipped, including one that ApplySize has hidden.
TControl* TSplitter::FindControl() {
  if (!Parent()) return nullptr;
  // The neighbour on the side the alignment packs from: it touches the splitter.
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    TControl* c = Parent()->Controls(i);
    if (c == this || !c->Visible() || c->Align() != Align()) continue;
    const TRect r = c->BoundsRect();
    switch (Align()) {
      case alLeft:
        if (r.right == Left()) return c;
        break;
      case alRight:
        if (r.left == Left() + Width()) return c;
        break;
      case alTop:
        if (r.bottom == Top()) return c;
        break;
      case alBottom:
        if (r.top == Top() + Height()) return c;
        break;
      default: break;
    }
  }
  return nullptr;
}
int TSplitter::SizeFor(int delta) const {
  const bool grows = Align() == alLeft || Align() == alTop;  // dragging away from the control grows it
  int size = startSize_ + (grows ? delta : -delta);
  // Room the parent leaves: its client less the other controls aligned across.
  TRect client = Parent()->ClientRect();
  // The splitter's own thickness is taken off in the loop too. A client width of 400 with a
  // 3-pixel splitter leaves 397, and a MinSize of 30 then caps the size at 367.
  int room = Horizontal() ? client.right - client.left : client.bottom - client.top;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    TControl* c = Parent()->Controls(i);
    if (c == target_ || !c->Visible()) continue;
    if (Horizontal() && (c->Align() == alLeft || c->Align() == alRight)) room -= c->Width();
    if (!Horizontal() && (c->Align() == alTop || c->Align() == alBottom)) room -= c->Height();
  }
  size = std::min(size, room - MinSize);
  // With AutoSnap and a MinSize of 30, sizes below 15 become 0 and 15 to 29 become 30.
  if (size < MinSize) size = AutoSnap && size < MinSize / 2 ? 0 : MinSize;
  return std::max(size, 0);
}
void TSplitter::ApplySize(int size) {
  bool accept = true;
  if (OnCanResize) OnCanResize(this, size, accept);
  if (!accept || !target_) return;
  if (Horizontal()) target_->SetWidth(size);
  else target_->SetHeight(size);
  if (size == 0) target_->Hide();
  Parent()->Realign();
  if (OnMoved) OnMoved(this);
}
// Inverting the same pixels twice restores them, so the line has to be erased before newSize_
// changes. It is drawn on the parent because it leaves the splitter's bounds.
void TSplitter::ToggleLine() {
  if (!Parent() || !Parent()->HandleAllocated()) return;
  HDC dc = GetDC(Parent()->Handle());
  const int delta = newSize_ - startSize_, sign = Align() == alLeft || Align() == alTop ? 1 : -1;
  if (Horizontal()) PatBlt(dc, Left() + sign * delta, Top(), Width(), Height(), DSTINVERT);
  else PatBlt(dc, Left(), Top() + sign * delta, Width(), Height(), DSTINVERT);
  ReleaseDC(Parent()->Handle(), dc);
  lineShown_ = !lineShown_;
}
void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  target_ = FindControl();
  if (!target_) return;
  // Screen coordinates, because with rsUpdate the splitter moves under the mouse and its client
  // coordinates shift.
  TPoint p = ClientToScreen({x, y});
  downAt_ = Horizontal() ? p.x : p.y;
  startSize_ = newSize_ = Horizontal() ? target_->Width() : target_->Height();
  if (ResizeStyle == rsLine || ResizeStyle == rsPattern) ToggleLine();
}
void TSplitter::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!target_ || !(ControlState & csLButtonDown)) return;
  TPoint p = ClientToScreen({x, y});
  int size = SizeFor((Horizontal() ? p.x : p.y) - downAt_);
  if (size == newSize_) return;
  if (ResizeStyle == rsUpdate) {
    newSize_ = size;
    return ApplySize(size);
  }
  if (lineShown_) ToggleLine();
  newSize_ = size;
  if (ResizeStyle != rsNone) ToggleLine();
}
void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (target_ && button == mbLeft) {
    // Erased first: ApplySize realigns the parent and can move the splitter, so a later toggle
    // would hit other pixels. Outside rsUpdate, a click without movement still applies the
    // starting size and asks OnCanResize.
    if (lineShown_) ToggleLine();
    if (ResizeStyle != rsUpdate) ApplySize(newSize_);
    target_ = nullptr;
  }
  TGraphicControl::MouseUp(button, shift, x, y);
}
void TSplitter::Paint() {
  TCanvas* c = TGraphicControl::Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  if (Beveled) {
    if (Horizontal()) r = {r.left + 1, r.top, r.right - 1, r.bottom};
    else r = {r.left, r.top + 1, r.right, r.bottom - 1};
    Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
  }
  // Runs last, so a handler can draw over the standard look.
  if (OnPaint) OnPaint(this);
}
