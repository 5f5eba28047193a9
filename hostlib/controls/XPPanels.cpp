/*
 * Paints a container panel in one of several looks and keeps its window shape, child area and
 * colour in step with the chosen kind. A setter stores its value and then repaints, realigns or
 * reshapes as far as that value needs. Dispatch turns colour, caption, size and destroy messages
 * into the same upkeep, and Paint picks the drawing routine by kind unless OnPaint is set. The
 * face colour comes from XPColors() while useDefaultColor_ holds, and each place that applies it
 * has to set that flag again after SetColor. The registration at the end makes the class and its
 * properties known by name.
 */
#include "XPPanels.h"
#include <cmath>
#include "PublishedFields.h"
#include "SmoothText.h"
#include "Themes.h"
#include "WinThemes.h"
#include "WinWindows.h"
#include "XPGraphics.h"

namespace {
// The face that PaintBackground fills in its own look; the panel's Color() plays no part there.
constexpr TColor kInitialColor = TColor(RGB(236, 233, 216));
// The tab control's pane element.
constexpr int kTabPanePart = 9, kTabPaneState = 1;

// The shade of one row (or column) of the wavy kinds: a ripple over a
// fall of 20 levels across the panel, rounded half to even.
BYTE Wave(int at, int count, BYTE lightness) {
  // With 40 rows and lightness 200, row 20 has no ripple (sine of 0) and has fallen by 20 * 20 /
  // 40 = 10, so it gets 190; row 0 gets 200 - 2.74, rounded to 197.
  const double v = std::sin(at - count / 2.0) * 3 + lightness - at * 20.0 / count;
  // Clamped before the cast, because a dark colour can fall below 0 near the far end and would
  // otherwise not fit a BYTE.
  return BYTE(std::nearbyint(std::clamp(v, 0.0, 255.0)));
}

// Measured in a 10000 by 10000 box, so the panel's own size does not limit the result. Both
// callers pass "Wj", a tall letter and one with a descender, which keeps the title's height
// independent of the caption.
int TextHeightOf(TCanvas* canvas, TFont* font, const char16_t* text) {
  SIZE size{};
  MeasureXPText(canvas, Rect(0, 0, 10000, 10000), text, size, 0, 0, font);
  return size.cy;
}
}  // namespace

// The bitmap exists from the initialiser list on, so the other methods use bitmap_ without a null
// check.
TXPCustomExtPanel::TXPCustomExtPanel(TComponent* owner)
    : TXPCustomControl(owner), bitmap_(std::make_unique<TBitmap>()) {
  ControlStyle = (ControlStyle | csAcceptsControls) & ~unsigned(csOpaque);
  SetBounds(Left(), Top(), 185, 41);
  SetParentColor(false);
  SetTabStop(false);
  // The default colour is on: a panel made in code starts in the face colour.
  SetColor(XPColors().XPFaceColor);
  // The colour change just made reaches Dispatch as CM_COLORCHANGED, which clears this flag
  // outside loading, so it must be set after SetColor and not before.
  useDefaultColor_ = true;
  // Any change to the bitmap repaints the panel, which is why SetBitmap in the header needs no
  // Invalidate of its own.
  bitmap_->OnChange = [this](TObject*) { Invalidate(); };
}

// The handler holds this panel's pointer, and the bitmap is destroyed after this body has run;
// with the handler gone, no late change notice can reach a panel that is half destroyed.
TXPCustomExtPanel::~TXPCustomExtPanel() { bitmap_->OnChange = nullptr; }

// A panel that still follows the default takes the current face colour here, whatever colour was
// set while it was loading.
void TXPCustomExtPanel::Loaded() {
  TXPCustomControl::Loaded();
  if (useDefaultColor_) {
    SetColor(XPColors().XPFaceColor);
    useDefaultColor_ = true;
  }
}

// The region follows the kind first, then the children are realigned, since AdjustClientRect
// insets them differently for each kind. Setting the kind it already has does nothing.
void TXPCustomExtPanel::SetKind(TXPExtPanelKind v) {
  if (!Store(kind_, v)) return;
  if (UsesRoundRegion()) CreateRegion();
  else RemoveRegion();
  Realign();
  Invalidate();
}

void TXPCustomExtPanel::SetBitmapTransparent(bool v) {
  if (!Store(bitmapTransparent_, v) || !BitmapKind()) return;
  bitmap_->SetTransparent(v);
  Invalidate();
}

void TXPCustomExtPanel::SetTransparent(bool v) {
  if (!Store(transparent_, v)) return;
  if (BitmapKind()) ControlStyle = v ? ControlStyle & ~unsigned(csOpaque) : ControlStyle | csOpaque;
  Invalidate();
}

void TXPCustomExtPanel::SetShowTop(bool v) {
  if (Store(showTop_, v)) Invalidate();
}

// A negative width counts as 0, so -5 on a panel without a border is no change. The children are
// realigned because the width is part of their inset.
void TXPCustomExtPanel::SetBorderWidth(int v) {
  if (!Store(borderWidth_, std::max(v, 0))) return;
  Realign();
  Invalidate();
}

// Turning the default on replaces the present colour with the face colour; turning it off keeps
// the colour as it is.
void TXPCustomExtPanel::SetUseDefaultColor(bool v) {
  if (!Store(useDefaultColor_, v)) return;
  if (v) {
    SetColor(XPColors().XPFaceColor);
    // SetColor may have cleared the flag through CM_COLORCHANGED, as in the constructor.
    useDefaultColor_ = true;
  }
  Invalidate();
}

// GDI leaves the right and bottom edge out of such a region, hence the extra 1: a client 185 wide
// asks for 186. The corners are cut with an ellipse of 5 by 5.
HRGN TXPCustomExtPanel::CreatePanelRegion() {
  return CreateRoundRectRgn(0, 0, ClientWidth() + 1, ClientHeight() + 1, 5, 5);
}

void TXPCustomExtPanel::CreateRegion() {
  // The window owns the region from here on.
  if (HandleAllocated()) SetWindowRgn(Handle(), CreatePanelRegion(), 1);
}

// A null region gives the window its full rectangle back.
void TXPCustomExtPanel::RemoveRegion() {
  if (HandleAllocated()) SetWindowRgn(Handle(), 0, 0);
}

// Sets where aligned children may go. A background panel with a border width of 2 insets them by
// 5. A title panel without a border starts them at x 67 (7 + 60) and, with a text height of 16, at
// y 30 (7 + 16 + 7), which is 7 below the line that PaintTitle draws at 23.
void TXPCustomExtPanel::AdjustClientRect(TRect& r) {
  TXPCustomControl::AdjustClientRect(r);
  int inset = borderWidth_;
  if (kind_ == epkBackground) inset += 3;
  if (kind_ == epkMSMoney) inset += 7;
  r.left += inset, r.top += inset, r.right -= inset, r.bottom -= inset;
  if (kind_ == epkMSMoney) {
    r.left += 60;
    // The same bold copy of the font as in PaintTitle; if the two differ, the children no longer
    // line up with the title.
    TFont bold;
    bold.Assign(Font());
    bold.SetStyle(bold.Style() | fsBold);
    r.top += TextHeightOf(Canvas(), &bold, u"Wj") + 7;
  }
}

void TXPCustomExtPanel::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_COLORCHANGED:
      TXPCustomControl::Dispatch(m);
      // A colour set from outside ends the default colour. While a form loads at run time the flag
      // stays, so that Loaded can still act on it.
      if (Designing() || !(ComponentState() & csLoading)) useDefaultColor_ = false;
      return;
    case CM_TEXTCHANGED:
      TXPCustomControl::Dispatch(m);
      // The title panel is the one kind that shows its caption.
      if (kind_ == epkMSMoney) Invalidate();
      return;
    // Reported as erased, because Paint covers the background itself and an erase before it would
    // flicker.
    case WM_ERASEBKGND: m.Result = 1; return;
    case WM_SIZE:
      TXPCustomControl::Dispatch(m);
      // A region keeps the size it was made with, so a rounded panel gets a new one after the base
      // class has dealt with the new size.
      if (UsesRoundRegion()) {
        RemoveRegion();
        CreateRegion();
      }
      return;
    case WM_DESTROY:
      if (UsesRoundRegion()) RemoveRegion();
      break;
  }
  TXPCustomControl::Dispatch(m);
}

// A handler in OnPaint replaces the built-in drawing entirely; nothing is painted before or after
// it.
void TXPCustomExtPanel::Paint() {
  if (OnPaint) return OnPaint(this);
  switch (kind_) {
    case epkBackground: PaintBackground(); break;
    case epkBitmap: PaintBitmap(true); break;
    case epkGradient: PaintGradient(); break;
    case epkSimple: PaintSimple(); break;
    case epkMSMoney:
      PaintWavy(false);
      if (!HideContent()) PaintTitle();
      break;
    case epkWavy: PaintWavy(false); break;
    case epkGradientWithBitmap:
      // The gradient is the background here, so the bitmap is then drawn without one; the other
      // order would hide it.
      PaintGradient();
      PaintBitmap(false);
      break;
    case epkVerticalWavy: PaintWavy(true); break;
  }
}

void TXPCustomExtPanel::FillClient() {
  Canvas()->Brush()->SetStyle(TBrushStyle::bsSolid);
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

// Look level 0 draws a system push button, level 2 the theme's tab pane, and any other level the
// strokes below.
void TXPCustomExtPanel::PaintBackground() {
  TCanvas* c = Canvas();
  const int CW = ClientWidth(), CH = ClientHeight();
  RECT client = ClientRect();
  switch (GetXPLookLevel()) {
    case 0: DrawFrameControl(c->Handle(), &client, DFC_BUTTON, DFCS_BUTTONPUSH); return;
    case 2: {
      HTHEME theme = OpenThemeData(Handle(), u"TAB");
      DrawThemeBackground(theme, c->Handle(), kTabPanePart, kTabPaneState, &client, nullptr);
      CloseThemeData(theme);
      return;
    }
  }
  // The own look: a light double outline, a soft inner bevel and the face.
  struct TStroke {
    COLORREF colour;
    std::vector<TPoint> points;
  };
  // GDI does not draw a line's last point: on a panel 185 wide the top stroke from 2 to 183 covers
  // x 2 to 182, just inside the second outline at 183. Later strokes lie over earlier ones where
  // they meet.
  const TStroke strokes[] = {
      {RGB(160, 159, 156), {{2, 2}, {CW - 2, 2}}},
      {RGB(160, 159, 156), {{2, CH - 3}, {CW - 2, CH - 3}}},
      {RGB(187, 186, 184), {{2, 3}, {2, CH - 3}}},
      {RGB(187, 186, 184), {{CW - 3, 3}, {CW - 3, CH - 3}}},
      {RGB(255, 255, 255), {{3, CH - 4}, {3, 3}, {CW - 3, 3}}},
      {RGB(216, 216, 216), {{CW - 4, 4}, {CW - 4, CH - 4}, {3, CH - 4}}},
  };
  // With a clear brush the two rectangles draw as outlines and leave their inside alone.
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  c->Pen()->SetColor(TColor(RGB(255, 247, 247)));
  c->Rectangle(0, 0, CW, CH);
  c->Rectangle(1, 1, CW - 1, CH - 1);
  for (const TStroke& s : strokes) {
    c->Pen()->SetColor(TColor(s.colour));
    c->Polyline(s.points);
  }
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  c->Brush()->SetColor(kInitialColor);
  c->FillRect(Rect(4, 4, CW - 3, CH - 3));
}

// withBackground is false when a gradient already lies underneath; then neither the parent's
// background nor the panel's colour may be drawn over it.
void TXPCustomExtPanel::PaintBitmap(bool withBackground) {
  TCanvas* c = Canvas();
  if (withBackground && transparent_ && !Designing()) DrawParentBackground(this, c->Handle(), nullptr);
  if (bitmap_->Empty() || HideContent()) {
    if (withBackground) FillClient();
    return;
  }
  const int CW = ClientWidth(), CH = ClientHeight(), w = bitmap_->Width(), h = bitmap_->Height();
  TRect r = ClientRect();
  if (!stretch_) {
    // A bitmap 32 wide on a client 185 wide lands at x 0, 153 or 76 for left, right and centre. A
    // centred bitmap larger than the panel gets a negative start and loses both ends equally.
    const int x = alignment_ == taLeftJustify ? 0 : alignment_ == taRightJustify ? CW - w : (CW - w) / 2;
    const int y = layout_ == tlTop ? 0 : layout_ == tlCenter ? (CH - h) / 2 : CH - h;
    r = Rect(x, y, x + w, y + h);
  }
  if (withBackground && (!transparent_ || Designing())) {
    const int saved = SaveDC(c->Handle());
    // The fill leaves out the area an opaque bitmap is about to cover, which avoids flicker. A
    // transparent bitmap lets the fill show through, so there the fill runs underneath as well;
    // RestoreDC then lifts the clipping.
    if (!bitmapTransparent_) ExcludeClipRect(c->Handle(), r.left, r.top, r.right, r.bottom);
    FillClient();
    RestoreDC(c->Handle(), saved);
  }
  // Stretching goes before transparency. Unstretched and transparent, the colour of the bitmap's
  // top left pixel is the one left out.
  if (stretch_) c->StretchDraw(r, bitmap_.get());
  else if (bitmapTransparent_)
    TransparentDraw(c->Handle(), r.left, r.top, w, h, bitmap_->Canvas()->Handle(), 0, 0,
                    TColor(bitmap_->Canvas()->Pixels(0, 0)));
  else BitBlt(c->Handle(), r.left, r.top, w, h, bitmap_->Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TXPCustomExtPanel::PaintGradient() {
  TCanvas* c = Canvas();
  if (gradientStyle_ != gsTopShadow)
    return GradientFillRect(c, ClientRect(), beginColor_, gradientStyle_ == gsLeftToRight, endColor_);
  // A soft shadow under the top edge, then the face.
  const double mix[] = {0, 0.6, 0.8, 0.95};
  // Four rows, each with its own share from mix, step from one gradient colour towards the other.
  for (int y = 0; y < 4; ++y) {
    c->Pen()->SetColor(MixColors(beginColor_, endColor_, mix[y]));
    c->MoveTo(0, y);
    c->LineTo(ClientWidth(), y);
  }
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  c->Brush()->SetColor(Color());
  // The face begins at row 4, right under the shadow rows, and uses Color() and not a gradient
  // colour.
  c->FillRect(Rect(0, 4, ClientWidth(), ClientHeight()));
}

void TXPCustomExtPanel::PaintSimple() {
  TCanvas* c = Canvas();
  // In the designer the panel is filled even when transparent.
  if (!transparent_ || Designing()) FillClient();
  else DrawParentBackground(this, c->Handle(), nullptr);
  // showBorder_ rules over the four edge flags: without it no edge is drawn, whatever they say.
  if (!showBorder_) return;
  const TRect r = ClientRect();
  const struct {
    bool shown;
    TPoint from, to;
  } edges[] = {{showTop_, {r.left, r.top}, {r.right, r.top}},
               {showBottom_, {r.left, r.bottom - 1}, {r.right, r.bottom - 1}},
               {showLeft_, {r.left, r.top}, {r.left, r.bottom}},
               {showRight_, {r.right - 1, r.top}, {r.right - 1, r.bottom}}};
  c->Pen()->SetColor(borderColor_);
  // The right and bottom of the client rectangle lie just outside it, so those edges sit 1 further
  // in: row 40 on a panel 41 high.
  for (const auto& e : edges)
    if (e.shown) {
      c->MoveTo(e.from.x, e.from.y);
      c->LineTo(e.to.x, e.to.y);
    }
}

void TXPCustomExtPanel::PaintTitle() {
  BYTE h, s, l;
  RGBToHSL(Color(), h, s, l);
  // Title and line share the panel's hue at two thirds of its lightness: 180 becomes 120. The
  // product is computed as int, so l * 2 cannot overflow a BYTE.
  const TColor title = HSLToRGB(h, s, BYTE(l * 2 / 3));
  TFont bold;
  bold.Assign(Font());
  bold.SetStyle(bold.Style() | fsBold);
  std::string plain;
  StripAmpersands(Caption(), plain);
  // The text starts at 67, 7, the same 7 + 60 and 7 that AdjustClientRect uses, so title and
  // children share a left edge when there is no border width.
  DrawOrientedText(Canvas()->Handle(), Rect(67, 7, ClientWidth(), ClientHeight()), Utf8ToWide(plain), kEllipsisEnd,
                   kTextWordWrap, kAlignMiddle, kAlignLeft, title, &bold);
  // The text starts at y 7, so 7 plus its height puts the line right under a title of one row.
  const int y = TextHeightOf(Canvas(), &bold, u"Wj") + 7;
  Canvas()->Pen()->SetColor(title);
  Canvas()->MoveTo(67, y);
  Canvas()->LineTo(ClientWidth() - 7, y);
}

// Draws one line per row, or per column when vertical; hue and saturation stay and Wave varies the
// lightness alone.
void TXPCustomExtPanel::PaintWavy(bool vertical) {
  BYTE h, s, l;
  RGBToHSL(Color(), h, s, l);
  TCanvas* c = Canvas();
  const int CW = ClientWidth(), CH = ClientHeight(), count = vertical ? CW : CH;
  for (int i = 0; i < count; ++i) {
    c->Pen()->SetColor(HSLToRGB(h, s, Wave(i, count, l)));
    c->MoveTo(vertical ? i : 0, vertical ? 0 : i);
    c->LineTo(vertical ? i : CW, vertical ? CH : i);
  }
}

namespace {
// The names by which forms and scripts give a kind; a new kind needs an entry here as well as a
// case in Paint.
constexpr TPublishedIdent kPanelsKinds[] = {{"epkBackground", epkBackground},
                                            {"epkBitmap", epkBitmap},
                                            {"epkGradient", epkGradient},
                                            {"epkSimple", epkSimple},
                                            {"epkMSMoney", epkMSMoney},
                                            {"epkWavy", epkWavy},
                                            {"epkGradientWithBitmap", epkGradientWithBitmap},
                                            {"epkVerticalWavy", epkVerticalWavy}};
constexpr TPublishedIdent kPanelsAlignments[] = {
    {"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}};
constexpr TPublishedIdent kPanelsLayouts[] = {{"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}};
constexpr TPublishedIdent kPanelsGradientStyles[] = {
    {"gsLeftToRight", gsLeftToRight}, {"gsTopToBottom", gsTopToBottom}, {"gsTopShadow", gsTopShadow}};
}  // namespace

// The first call registers and later calls return at once, so callers need not keep count.
void RegisterXPPanelsFormClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TXPExtPanel", [](TComponent* owner) -> TComponent* { return new TXPExtPanel(owner); });
  using E = TXPCustomExtPanel;
  // The table applies to every TXPCustomExtPanel, descendants included. Its defaults repeat the
  // initial values of the fields in the header, and the two must change together. Bitmap has no
  // reader of its own but hands out the panel's bitmap object.
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPCustomExtPanel>,
      {IdentField<kPanelsKinds, &E::Kind, &E::SetKind>("Kind").Default("epkBackground"),
       IdentField<kPanelsAlignments, &E::Alignment, &E::SetAlignment>("Alignment").Default("taLeftJustify"),
       IdentField<kPanelsLayouts, &E::Layout, &E::SetLayout>("Layout").Default("tlTop"),
       BoolField<&E::Stretch, &E::SetStretch>("Stretch").Default("False"),
       BoolField<&E::BitmapTransparent, &E::SetBitmapTransparent>("BitmapTransparent").Default("False"),
       BoolField<&E::Transparent, &E::SetTransparent>("Transparent").Default("True"),
       ColorField<&E::BeginColor, &E::SetBeginColor>("BeginColor").Default("cl3DDkShadow"),
       ColorField<&E::EndColor, &E::SetEndColor>("EndColor").Default("clBtnFace"),
       IdentField<kPanelsGradientStyles, &E::GradientStyle, &E::SetGradientStyle>("GradientStyle")
           .Default("gsTopShadow"),
       ColorField<&E::BorderColor, &E::SetBorderColor>("BorderColor").Default("cl3DDkShadow"),
       BoolField<&E::ShowBorder, &E::SetShowBorder>("ShowBorder").Default("False"),
       BoolField<&E::ShowTop, &E::SetShowTop>("ShowTop").Default("True"),
       BoolField<&E::ShowBottom, &E::SetShowBottom>("ShowBottom").Default("True"),
       BoolField<&E::ShowLeft, &E::SetShowLeft>("ShowLeft").Default("True"),
       BoolField<&E::ShowRight, &E::SetShowRight>("ShowRight").Default("True"),
       IntField<&E::BorderWidth, &E::SetBorderWidth>("BorderWidth").Default("0"),
       BoolField<&E::UseDefaultColor, &E::SetUseDefaultColor>("UseDefaultColor").Default("True")},
      {{"Bitmap", nullptr, [](TPersistent* p) -> TPersistent* { return dynamic_cast<E*>(p)->Bitmap(); }},
       {"OnPaint", [](TPersistent* p, TReader& r) { dynamic_cast<E*>(p)->OnPaint = r.ReadMethod<TNotifyEvent>(); }}}));
}
