/*
 * Supplies the table of standard button kinds and the whole behaviour of the speed button. The
 * button keeps two things apart: down_ is the lasting position within a group, while state_ is the
 * look that Paint draws. A left press sets dragging_, moves update the look, and the release
 * settles both and calls Click if the pointer is still inside. Each change of look ends in
 * Invalidate, so painting happens later from the stored state.
 */
#include "Buttons.h"
#include <algorithm>
#include "StdCtrls.h"

// The rows are indexed by the enum value, so their order must match TBitBtnKind. A value outside
// the enum gets the bkCustom row, whose names are null.
const TBitBtnKindInfo& BitBtnKindInfo(TBitBtnKind kind) {
  static const TBitBtnKindInfo kKinds[kBitBtnKindCount] = {
      {nullptr, nullptr, mrNone},        {"BBOK", "OK", mrOk},           {"BBCANCEL", "Cancel", mrCancel},
      {"BBHELP", "&Help", mrNone},       {"BBYES", "&Yes", mrYes},       {"BBNO", "&No", mrNo},
      {"BBCLOSE", "&Close", mrNone},     {"BBABORT", "Abort", mrAbort},  {"BBRETRY", "&Retry", mrRetry},
      {"BBIGNORE", "&Ignore", mrIgnore}, {"BBALL", "&All", mrAll},
  };
  return kKinds[kind >= bkCustom && kind <= bkAll ? kind : bkCustom];
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 23, 22);
  // Mouse capture lets moves and the release reach the button after the pointer has left it, which
  // the inside tests below depend on.
  ControlStyle = csCaptureMouse | csDoubleClicks | csSetCaption;
  SetParentColor(false);
  SetColor(clBtnFace);
  glyph_.OnChange = [this](TObject*) { Invalidate(); };
}
void TSpeedButton::SetDown(bool v) {
  // A button outside a group cannot stay down, so a request to lower it becomes a request to raise
  // it.
  if (GroupIndex == 0) v = false;
  if (v == down_) return;
  if (down_ && !v && !AllowAllUp) return;  // the last one down of a group stays down
  down_ = v;
  state_ = v ? bsExclusive : bsUp;
  Invalidate();
  if (v) UpdateExclusive();
}
void TSpeedButton::UpdateExclusive() {
  if (!GroupIndex || !Parent()) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
    if (b && b != this && b->GroupIndex == GroupIndex && b->down_) {
      // The fields are set directly because SetDown(false) would refuse to raise a button whose
      // AllowAllUp is false.
      b->down_ = false;
      b->state_ = bsUp;
      b->Invalidate();
    }
  }
}
void TSpeedButton::Click() { TGraphicControl::Click(); }
void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled()) return;
  // A button already down keeps its bsExclusive look while pressed.
  if (!down_) state_ = bsDown, Invalidate();
  dragging_ = true;
}
void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!dragging_) return;
  const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
  TButtonState s = down_ ? bsExclusive : inside ? bsDown : bsUp;
  if (s != state_) state_ = s, Invalidate();
}
void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!dragging_ || button != mbLeft) return;
  dragging_ = false;
  const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
  if (GroupIndex == 0) {
    state_ = bsUp;
    Invalidate();
    // Click comes last, so its handler finds the button already back up.
    if (inside) Click();
    return;
  }
  if (inside) {
    // SetDown may refuse to raise the group's last button; down_ then stays true, and Click is
    // still called.
    SetDown(!down_);
    if (down_ || AllowAllUp) state_ = down_ ? bsExclusive : bsUp;
    Invalidate();
    Click();
  } else {
    state_ = down_ ? bsExclusive : bsUp;
    Invalidate();
  }
}
void TSpeedButton::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      hot_ = m.Msg == CM_MOUSEENTER;
      if (Flat && Enabled()) Invalidate();
      break;
    case CM_ENABLEDCHANGED:
      // Without this, a button enabled again would be drawn hot before the pointer next entered
      // it.
      if (!Enabled()) hot_ = false;
      state_ = !Enabled() ? bsDisabled : down_ ? bsExclusive : bsUp;
      Invalidate();
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(char(m.WParam), Caption()) && Enabled() && IsShowing()) {
        Click();
        // A non-zero result marks the accelerator as handled.
        m.Result = 1;
      }
      return;
    default: break;
  }
  TGraphicControl::Dispatch(m);
}
// Measures glyph and caption, places them as one block, then draws each. With r 100 wide, an
// 18-pixel glyph, Spacing 4 and a 30-pixel caption, the block is 52 wide and starts 24 pixels in.
// A Margin of 0 or more replaces the centring along the layout's own axis.
void TSpeedButton::DrawGlyphAndCaption(TCanvas* c, TRect r, int offset) {
  const int n = std::max(1, NumGlyphs), gw = glyph_.Empty() ? 0 : glyph_.Width() / n,
            gh = glyph_.Empty() ? 0 : glyph_.Height();
  TRect textBox{0, 0, 0, 0};
  if (!Caption().empty()) c->TextRect(textBox, Caption(), DT_SINGLELINE | DT_CALCRECT);
  // The gap counts when both glyph and caption are present, so either one alone is centred
  // exactly.
  const int tw = textBox.right, th = textBox.bottom, gap = gw && tw ? Spacing : 0;
  const bool across = Layout == blGlyphLeft || Layout == blGlyphRight;
  const int totalW = across ? gw + gap + tw : std::max(gw, tw), totalH = across ? std::max(gh, th) : gh + gap + th;
  int x = r.left + (Margin >= 0 && across ? Margin : (r.right - r.left - totalW) / 2) + offset;
  int y = r.top + (Margin >= 0 && !across ? Margin : (r.bottom - r.top - totalH) / 2) + offset;
  TPoint g{x, y}, t{x, y};
  switch (Layout) {
    case blGlyphLeft: g = {x, y + (totalH - gh) / 2}, t = {x + gw + gap, y + (totalH - th) / 2}; break;
    case blGlyphRight: t = {x, y + (totalH - th) / 2}, g = {x + tw + gap, y + (totalH - gh) / 2}; break;
    case blGlyphTop: g = {x + (totalW - gw) / 2, y}, t = {x + (totalW - tw) / 2, y + gh + gap}; break;
    case blGlyphBottom: t = {x + (totalW - tw) / 2, y}, g = {x + (totalW - gw) / 2, y + th + gap}; break;
  }
  if (gw) {
    // The strip's image for the state, when it has one; the bottom-left pixel is transparent.
    int index = state_ == bsDisabled ? 1 : state_ == bsDown ? 2 : state_ == bsExclusive ? 3 : 0;
    // A strip too short for the state falls back to the first image: with two images, bsDown asks
    // for index 2 and gets 0.
    if (index >= n) index = 0;
    TBitmap part(gw, gh);
    part.Canvas()->CopyRect(Rect(0, 0, gw, gh), glyph_.Canvas(), Bounds(index * gw, 0, gw, gh));
    part.SetTransparent(true);
    c->Draw(g.x, g.y, &part);
  }
  if (tw) {
    TRect tr = Bounds(t.x, t.y, tw, th);
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    c->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
    c->TextRect(tr, Caption(), DT_SINGLELINE);
  }
}
void TSpeedButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  const bool pushed = state_ == bsDown || state_ == bsExclusive;
  c->Brush()->SetColor(Color());
  if (!Flat) {
    DrawFrameControl(c->Handle(), &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    r = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  } else {
    // A flat, transparent button leaves its parent's background showing unless it is pushed.
    if (!Transparent || pushed) c->FillRect(r);
    if (pushed || (hot_ && Enabled())) {
      TRect edge = r;
      DrawEdge(c->Handle(), &edge, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
  }
  // Pushed content shifts one pixel right and down to follow the sunken edge.
  DrawGlyphAndCaption(c, r, pushed ? 1 : 0);
}
