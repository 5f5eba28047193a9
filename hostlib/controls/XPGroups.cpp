/*
 * Draws a captioned frame in one of three looks and lets child controls align inside it. Paint
 * asks GetXPLookLevel and goes to the themed, own or classic painter; each draws the parent's
 * background, then keeps the caption's area out of the clipping region while it draws the frame,
 * and writes the text last. The caption is measured with the font and flags it is drawn with, so
 * the gap in the frame fits the text. Dispatch repaints on changes of state and look; text and 3-D
 * changes also realign the children, and an enabled change is passed down to them.
 */
#include "XPGroups.h"
#include "FormStreams.h"
#include "PublishedFields.h"
#include "SmoothText.h"
#include "StdCtrls.h"
#include "Themes.h"
#include "WinThemes.h"
#include "XPGraphics.h"

namespace {
// The button class's group-box element and its states.
constexpr int kGroupBoxPart = 4, kGroupBoxNormal = 1, kGroupBoxDisabled = 2;
constexpr TColor kOwnLookCaption = TColor(RGB(0, 70, 213));

int TextHeightOf(TCanvas* canvas, TFont* font, const char16_t* text) {
  SIZE size{};
  // Measured in a 10000 pixel box so that the box does not limit the result. Callers pass "0" to
  // get a line height that does not depend on the caption.
  MeasureXPText(canvas, Rect(0, 0, 10000, 10000), text, size, 0, 0, font);
  return size.cy;
}
}  // namespace

TXPCustomGroupBox::TXPCustomGroupBox(TComponent* owner) : TXPCustomControl(owner) {
  ControlStyle = (ControlStyle | csAcceptsControls | csDisplayDragImage) & ~unsigned(csParentBackground);
  DoubleBuffered = true;
  SetParentColor(true);
  SetBounds(Left(), Top(), 185, 105);
}

void TXPCustomGroupBox::CreateParams(TCreateParams& params) {
  TXPCustomControl::CreateParams(params);
  // Children are kept out of our painting. Dropping the two redraw styles stops a resize from
  // invalidating the whole window; the WM_NCCALCSIZE case in Dispatch limits what is redrawn
  // instead.
  params.Style |= WS_CLIPCHILDREN;
  params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

void TXPCustomGroupBox::AdjustClientRect(TRect& r) {
  TXPCustomControl::AdjustClientRect(r);
  // A line of the font is reserved even without a caption. With a 13 pixel font and Ctl3D the
  // children start 15 below the top and 2 in from the other sides.
  r.top += TextHeightOf(Canvas(), Font(), u"0");
  // One pixel all round, and one more for the sunken look.
  const int inset = Ctl3D() ? 2 : 1;
  r.left += inset, r.top += inset, r.right -= inset, r.bottom -= inset;
}

std::u16string TXPCustomGroupBox::PlainCaption() const {
  std::string plain;
  StripAmpersands(Caption(), plain);
  return Utf8ToWide(plain);
}

BYTE TXPCustomGroupBox::TextFlags() const { return SmoothDraw() ? 0x10 : 0; }

SIZE TXPCustomGroupBox::CaptionSize() {
  SIZE size{};
  const std::u16string text = PlainCaption();
  // An empty caption stays 0 by 0, which the painters read as no gap and no text.
  if (!text.empty()) MeasureXPText(Canvas(), Rect(0, 0, 10000, 10000), text, size, 0, TextFlags(), Font());
  return size;
}

void TXPCustomGroupBox::Paint() {
  switch (GetXPLookLevel()) {
    case 2: PaintThemed(Canvas()->Handle()); break;
    case 1: PaintOwnLook(); break;
    default: PaintClassic(); break;
  }
}

void TXPCustomGroupBox::PaintClassic() {
  HDC dc = Canvas()->Handle();
  DrawParentBackground(this, dc, nullptr);
  const SIZE caption = CaptionSize();
  const TRect captionRect = Rect(8, 0, 8 + caption.cx, caption.cy);
  // The frame's top edge runs through the middle of the caption: 6 down when it is 13 high.
  const int offset = caption.cy / 2;
  const int saved = SaveDC(dc);
  if (caption.cx > 0)
    ExcludeClipRect(dc, captionRect.left - 4, captionRect.top, captionRect.right + 4, captionRect.bottom);
  const TRect c = ClientRect();
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetStyle(TBrushStyle::bsClear);
  canvas->Pen()->SetColor(clBtnHighlight);
  // The highlight frame goes first, one pixel right and down, and the shadow frame over it, which
  // gives the etched line. The clear brush keeps Rectangle from filling the inside.
  canvas->Rectangle(Rect(c.left + 1, c.top + offset + 1, c.right, c.bottom));
  canvas->Pen()->SetColor(clBtnShadow);
  canvas->Rectangle(Rect(c.left, c.top + offset, c.right - 1, c.bottom - 1));
  // The text lies in the area excluded above, so the clipping has to be restored before it is
  // drawn.
  RestoreDC(dc, saved);
  if (caption.cx > 0)
    DrawXPText(canvas, captionRect, PlainCaption(), 0, TextFlags(), kAlignMiddle, kAlignLeft, Font()->Color(), Font());
}

void TXPCustomGroupBox::PaintOwnLook() {
  HDC dc = Canvas()->Handle();
  DrawParentBackground(this, dc, nullptr);
  const SIZE caption = CaptionSize();
  const TRect captionRect = Rect(8, 0, 8 + caption.cx, caption.cy);
  const int saved = SaveDC(dc);
  if (caption.cx > 0)
    ExcludeClipRect(dc, captionRect.left - 4, captionRect.top, captionRect.right + 4, captionRect.bottom);
  const int L = 0, T = TextHeightOf(Canvas(), Font(), u"0") / 2 - 1, R = Width(), B = Height();
  // A frame with its corners cut by one pixel steps.
  const std::vector<TPoint> outline = {
      {L + 2, T},     {R - 3, T},     {R - 3, T + 1}, {R - 2, T + 1}, {R - 2, T + 2}, {R - 1, T + 2}, {R - 1, B - 3},
      {R - 2, B - 3}, {R - 2, B - 2}, {R - 3, B - 2}, {R - 3, B - 1}, {L + 2, B - 1}, {L + 2, B - 2}, {L + 1, B - 2},
      {L + 1, B - 3}, {L, B - 3},     {L, T + 2},     {L + 1, T + 2}, {L + 1, T + 1}, {L + 2, T + 1}, {L + 2, T}};
  Canvas()->Pen()->SetColor(XPColors().XPBorderColor);
  Canvas()->Polyline(outline);
  RestoreDC(dc, saved);
  if (caption.cx > 0)
    DrawXPText(Canvas(), captionRect, PlainCaption(), 0, TextFlags(), kAlignMiddle, kAlignLeft,
               Enabled() ? kOwnLookCaption : XPColors().XPBorderColor, Font());
}

void TXPCustomGroupBox::PaintThemed(HDC dc) {
  HTHEME theme = OpenThemeData(Handle(), u"BUTTON");
  const int state = Enabled() ? kGroupBoxNormal : kGroupBoxDisabled;
  DrawThemeParentBackground(Handle(), dc, nullptr);
  const std::u16string text = PlainCaption();
  RECT extent{0, 0, 0, 0};
  if (!text.empty()) {
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    GetThemeTextExtent(theme, dc, kGroupBoxPart, state, text.c_str(), -1, DT_SINGLELINE, nullptr, &extent);
    SelectObject(dc, old);
  }
  RECT frame = ClientRect();
  frame.top += (extent.bottom - extent.top) / 2;
  RECT caption = {8 - 4, 0, 8 + (extent.right - extent.left) + 4, extent.bottom - extent.top};
  const int saved = SaveDC(dc);
  if (!text.empty()) ExcludeClipRect(dc, caption.left, caption.top, caption.right, caption.bottom);
  DrawThemeBackground(theme, dc, kGroupBoxPart, state, &frame, nullptr);
  RestoreDC(dc, saved);
  if (!text.empty()) {
    // The excluded area was 4 pixels wider at each end to keep the frame off the letters; the text
    // itself goes back to its measured width.
    caption.left += 4, caption.right -= 4;
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    DrawThemeText(theme, dc, kGroupBoxPart, state, text.c_str(), -1, DT_SINGLELINE | DT_LEFT | DT_VCENTER, 0, &caption);
    SelectObject(dc, old);
  }
  CloseThemeData(theme);
}

void TXPCustomGroupBox::DialogChar(TMessage& m) {
  if (IsAccel(char(m.WParam), Caption()) && CanFocus()) {
    // The first child that can take the focus; with none the key goes on.
    for (int i = 0; i < ControlCount(); ++i)
      if (auto* w = dynamic_cast<TWinControl*>(Controls(i)); w && w->CanFocus()) {
        w->SetFocus();
        m.Result = 1;
        return;
      }
  }
  TXPCustomControl::Dispatch(m);
}

void TXPCustomGroupBox::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_ENABLEDCHANGED:
      TXPCustomControl::Dispatch(m);
      Invalidate();
      for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_ENABLEDCHANGED, 0, 0);
      return;
    case CM_DIALOGCHAR: return DialogChar(m);
    case CM_TEXTCHANGED:
    case CM_CTL3DCHANGED:  // both move the area the children align in
      TXPCustomControl::Dispatch(m);
      Invalidate();
      Realign();
      return;
    case WM_ERASEBKGND:
      if (!DoubleBuffered) {
        if (GetXPLookLevel() == 2) PaintThemed(HDC(m.WParam));
        else DrawParentBackground(this, HDC(m.WParam), nullptr);
      }
      // Tells Windows that the background is done, so that it does not erase it; a double-buffered
      // box gets its background in Paint.
      m.Result = 1;
      return;
    case WM_NCCALCSIZE:
      // As the non-flicker base does, with a wider band for the frame.
      if (m.WParam) {
        TXPCustomControl::Dispatch(m);
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam);
        RECT& first = p->rgrc[0];
        const RECT& second = p->rgrc[1];
        RECT& third = p->rgrc[2];
        const LONG dx = second.left - first.left, dy = second.top - first.top;
        third = {second.left + dx, second.top + dy, second.right + dx, second.bottom + dy};
        auto edge = [](LONG& e, LONG limit) {
          // Keeps a 5 pixel band at the right and bottom out of the rectangle, as the frame's edge
          // lies there. An edge at 100 goes to 95 when the limit is 120 and to 75 when it is 80;
          // an equal one stays.
          if (limit > e) e -= kEdgeInset;
          else if (limit < e) e = limit - kEdgeInset;
        };
        edge(third.right, first.right);
        edge(third.bottom, first.bottom);
        // Makes Windows use the rectangles left here for copying the old contents and redraw the
        // rest.
        m.Result = WVR_VALIDRECTS;
        return;
      }
      break;
  }
  TXPCustomControl::Dispatch(m);
}

void RegisterXPGroupsFormClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TXPGroupBox", [](TComponent* owner) -> TComponent* { return new TXPGroupBox(owner); });
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPCustomGroupBox>,
      {BoolField<&TXPCustomGroupBox::SmoothDraw, &TXPCustomGroupBox::SetSmoothDraw>("SmoothDraw").Default("False")}));
}
