/*
 * Wraps GDI drawing in objects that create handles on demand and share bitmap images until one is
 * about to change. Fonts, pens and brushes drop their handle when a property changes, after
 * telling the canvas to deselect it; the canvas selects them again at the next drawing call
 * through RequiredState. A bitmap holds its pixels in a counted image, which MakePrivate copies
 * before a canvas or ScanLine touches it. A picture owns one graphic of a class found in the file
 * format list. Change notices run upward, from canvas to bitmap to picture.
 */
#include "Graphics.h"
#include <algorithm>
#include <charconv>
#include <cstring>
#include "ResourceStreams.h"

// The two special values are answered before the sign test. A negative colour names a system
// colour by its low byte, so $FF00000F asks GetSysColor for index 15; other values lose their top
// byte and pass as plain RGB.
COLORREF ColorToRGB(TColor color) {
  if (color == clNone) return RGB(255, 255, 255);
  if (color == clDefault) return RGB(0, 0, 0);
  if (color < 0) return GetSysColor(color & 0xFF);
  return COLORREF(color) & 0xFFFFFF;
}

namespace {
// Serves both directions of the name conversion. Lookups run from the top and stop at the first
// match.
const struct {
  TColor color;
  const char* name;
} kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};
}  // namespace

// Leaves ident untouched when the colour has no name, so the caller must test the result.
bool ColorToIdent(TColor color, std::string& ident) {
  for (auto& c : kColorNames)
    if (c.color == color) return ident = c.name, true;
  return false;
}
bool IdentToColor(const std::string& ident, TColor& color) {
  for (auto& c : kColorNames)
    if (SameText(c.name, ident)) return color = c.color, true;
  return false;
}
namespace {
// Kept inside a function so that it is constructed on first use, even when another unit sets the
// hook during static initialization.
TColorToStringHook& ColorToStringHook() {
  static TColorToStringHook hook;
  return hook;
}
// Unnamed colours become eight hex digits, so 0x123456 gives "$00123456", a form StringToColor
// reads back.
std::string ColorToStringUnhooked(TColor color) {
  std::string ident;
  return ColorToIdent(color, ident) ? ident : Format("$%.8X", unsigned(color));
}
}  // namespace
void SetColorToStringHook(TColorToStringHook hook) { ColorToStringHook() = std::move(hook); }
// The hook receives the plain conversion as its second argument and can fall back on it without
// calling itself again.
std::string ColorToString(TColor color) {
  if (ColorToStringHook()) return ColorToStringHook()(color, ColorToStringUnhooked);
  return ColorToStringUnhooked(color);
}
// Tries names first, then "$" hex, then leaves the rest to StrToInt, including hex text that does
// not parse to its end.
TColor StringToColor(const std::string& text) {
  TColor color;
  const std::string t = Trim(text);
  if (IdentToColor(t, color)) return color;
  // Hex colours fill all 32 bits: "$FF00000F" is a system colour.
  uint32_t bits = 0;
  if (t.size() > 1 && t[0] == '$') {
    auto r = std::from_chars(t.data() + 1, t.data() + t.size(), bits, 16);
    // Both tests are needed: from_chars stops quietly at the first character that is no hex digit,
    // so "$12G" would otherwise pass as $12.
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return TColor(bits);
  }
  return TColor(StrToInt(t));
}

// ---- Fonts, pens, brushes.
void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);  // a canvas deselects the old handle first
  DropHandle();
}
// The zero makes the next Handle() call build a new object from the current properties.
void TGraphicsObject::DropHandle() {
  if (handle_) DeleteObject(handle_);
  handle_ = 0;
}

// Setting an equal value returns early, which keeps the handle and sends no notice.
#define VCL_SETTER(Class, Name, Type, field) \
  void Class::Set##Name(Type v) {            \
    if (field == v) return;                  \
    field = v;                               \
    Changed();                               \
  }
// Colour and pen mode also go through Changed, though a font handle holds no colour and a pen
// handle no mode: the canvas applies them when it selects the object, so it has to be made to
// select again.
VCL_SETTER(TFont, Name, const std::string&, name_)
VCL_SETTER(TFont, Height, int, height_)
VCL_SETTER(TFont, Color, TColor, color_)
VCL_SETTER(TFont, Style, TFontStyles, style_)
VCL_SETTER(TFont, Pitch, TFontPitch, pitch_)
VCL_SETTER(TFont, Charset, BYTE, charset_)
VCL_SETTER(TPen, Color, TColor, color_)
VCL_SETTER(TPen, Width, int, width_)
VCL_SETTER(TPen, Style, TPenStyle, style_)
VCL_SETTER(TPen, Mode, TPenMode, mode_)
VCL_SETTER(TBrush, Color, TColor, color_)
VCL_SETTER(TBrush, Style, TBrushStyle, style_)
#undef VCL_SETTER

namespace {
// a * b / c rounded half away from zero, as Windows' MulDiv.
int MulDivRound(int a, int b, int c) {
  // The product is taken in 64 bits so that it cannot overflow. Half the divisor is added away
  // from zero because the division truncates; c must be positive.
  long long p = 1LL * a * b;
  long long q = (p < 0 ? p - c / 2 : p + c / 2) / c;
  return int(q);
}
}  // namespace
// Converts at 96 pixels per inch with the sign turned, as a negative height means character height
// to GDI. Height -11 gives 792 / 96 = 8.25, so 8 points.
int TFont::Size() const { return -MulDivRound(height_, 72, 96); }
// The reverse of Size: 8 points give 768 / 72 = 10.67, rounded to 11 and stored as height -11.
void TFont::SetSize(int points) { SetHeight(-MulDivRound(points, 96, 72)); }
// Copies the fields directly rather than through the setters, so that one Changed covers them all.
// The handle is not copied; this font builds its own.
void TFont::Assign(TPersistent* source) {
  auto* f = dynamic_cast<TFont*>(source);
  if (!f) return TPersistent::Assign(source);
  name_ = f->name_, height_ = f->height_, color_ = f->color_, style_ = f->style_, pitch_ = f->pitch_,
  charset_ = f->charset_;
  Changed();
}
HFONT TFont::Handle() {
  if (!handle_) {
    LOGFONTA lf{};
    lf.lfHeight = height_;
    lf.lfWeight = style_ & fsBold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style_ & fsItalic ? 1 : 0;
    lf.lfUnderline = style_ & fsUnderline ? 1 : 0;
    lf.lfStrikeOut = style_ & fsStrikeOut ? 1 : 0;
    lf.lfCharSet = charset_;
    lf.lfPitchAndFamily = BYTE(pitch_);
    // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator when
    // the name is longer.
    std::strncpy(lf.lfFaceName, name_.c_str(), LF_FACESIZE - 1);
    handle_ = CreateFontIndirectA(&lf);
  }
  return handle_;
}

void TPen::Assign(TPersistent* source) {
  auto* p = dynamic_cast<TPen*>(source);
  if (!p) return TPersistent::Assign(source);
  color_ = p->color_, width_ = p->width_, style_ = p->style_, mode_ = p->mode_;
  Changed();
}
HPEN TPen::Handle() {
  // Indexed by the TPenStyle value, so the order here must follow that enumeration.
  static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
  if (!handle_) handle_ = CreatePen(styles[int(style_)], width_, ColorToRGB(color_));
  return handle_;
}

void TBrush::Assign(TPersistent* source) {
  auto* b = dynamic_cast<TBrush*>(source);
  if (!b) return TPersistent::Assign(source);
  color_ = b->color_, style_ = b->style_;
  Changed();
}
HBRUSH TBrush::Handle() {
  if (!handle_) {
    if (style_ == TBrushStyle::bsSolid) handle_ = CreateSolidBrush(ColorToRGB(color_));
    else if (style_ == TBrushStyle::bsClear) {
      // A hollow brush paints nothing, so shapes drawn with it keep what lies inside their
      // outline.
      LOGBRUSH hollow{BS_NULL, 0, 0};
      handle_ = CreateBrushIndirect(&hollow);
    } else handle_ = CreateHatchBrush(int(style_) - int(TBrushStyle::bsHorizontal), ColorToRGB(color_));
  }
  return handle_;
}

// ---- Canvas.
TCanvas::TCanvas() {
  // One handler serves all three tools and deselects all of them, whichever changed. It captures
  // this, so the canvas must stay at its address.
  font_.OnChange = [this](TObject*) { DeselectHandles(); };
  pen_.OnChange = font_.OnChange;
  brush_.OnChange = font_.OnChange;
}
// Runs before the font, pen and brush members are destroyed, so none of their handles is still
// selected in the DC by then.
TCanvas::~TCanvas() { SetHandle(0); }
// The DC is obtained on first need. CreateHandle may leave it 0, which RequiredState turns into an
// exception.
HDC TCanvas::Handle() {
  if (!dc_) CreateHandle();
  return dc_;
}
// Puts the old DC's own objects back before letting go of it. The DC itself is not released here;
// whoever supplied it does that, as TBitmapCanvas does in FreeContext.
void TCanvas::SetHandle(HDC dc) {
  if (dc == dc_) return;
  DeselectHandles();
  dc_ = dc;
}
// Restores only the tools marked in selected_, since the saved old handles are meaningful only for
// those. Clearing the mask makes the next RequiredState select them afresh.
void TCanvas::DeselectHandles() {
  if (!dc_ || !selected_) return;
  if (selected_ & kPen) SelectObject(dc_, oldPen_);
  if (selected_ & kBrush) SelectObject(dc_, oldBrush_);
  if (selected_ & kFont) SelectObject(dc_, oldFont_);
  selected_ = 0;
}
// Makes sure there is a DC and that the tools named in state are selected with their colours and
// modes. Tools already marked in selected_ cost nothing; passing 0 only secures the DC. Drawing
// methods call it first and may then use dc_ directly.
void TCanvas::RequiredState(unsigned state) {
  HDC dc = Handle();
  if (!dc) throw EInvalidGraphicOperation("Canvas does not allow drawing");
  if ((state & kPen) && !(selected_ & kPen)) {
    oldPen_ = SelectObject(dc, pen_.Handle());
    // Relies on TPenMode following the order of the R2_ codes, whose first, R2_BLACK, is 1.
    SetROP2(dc, int(pen_.Mode()) + R2_BLACK);
    selected_ |= kPen;
  }
  if ((state & kBrush) && !(selected_ & kBrush)) {
    oldBrush_ = SelectObject(dc, brush_.Handle());
    // The background colour and mode come from the brush, and text, hatches and broken lines all
    // use them. A brush that is not solid leaves the gaps transparent.
    SetBkColor(dc, ColorToRGB(brush_.Color()));
    SetBkMode(dc, brush_.Style() == TBrushStyle::bsSolid ? OPAQUE : TRANSPARENT);
    selected_ |= kBrush;
  }
  if ((state & kFont) && !(selected_ & kFont)) {
    oldFont_ = SelectObject(dc, font_.Handle());
    SetTextColor(dc, ColorToRGB(font_.Color()));
    selected_ |= kFont;
  }
}
void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}
void TCanvas::FillRect(const TRect& r) {
  RequiredState(kBrush);
  ::FillRect(dc_, &r, brush_.Handle());
  Changed();
}
void TCanvas::FrameRect(const TRect& r) {
  RequiredState(kBrush);
  ::FrameRect(dc_, &r, brush_.Handle());
  Changed();
}
void TCanvas::Rectangle(int l, int t, int r, int b) {
  RequiredState(kPen | kBrush);
  ::Rectangle(dc_, l, t, r, b);
  Changed();
}
void TCanvas::RoundRect(int l, int t, int r, int b, int w, int h) {
  RequiredState(kPen | kBrush);
  ::RoundRect(dc_, l, t, r, b, w, h);
  Changed();
}
void TCanvas::Ellipse(int l, int t, int r, int b) {
  RequiredState(kPen | kBrush);
  ::Ellipse(dc_, l, t, r, b);
  Changed();
}
// Moves the pen position without drawing, so no change is reported.
void TCanvas::MoveTo(int x, int y) {
  RequiredState(0);
  MoveToEx(dc_, x, y, nullptr);
}
void TCanvas::LineTo(int x, int y) {
  // The brush is needed besides the pen because a dashed or dotted line fills its gaps with the
  // background colour and mode.
  RequiredState(kPen | kBrush);
  ::LineTo(dc_, x, y);
  Changed();
}
void TCanvas::Polygon(const std::vector<TPoint>& points) {
  RequiredState(kPen | kBrush);
  ::Polygon(dc_, points.data(), int(points.size()));
  Changed();
}
void TCanvas::Polyline(const std::vector<TPoint>& points) {
  RequiredState(kPen | kBrush);
  ::Polyline(dc_, points.data(), int(points.size()));
  Changed();
}
void TCanvas::TextOut(int x, int y, const std::string& text) {
  RequiredState(kFont | kBrush);
  ExtTextOutA(dc_, x, y, 0, nullptr, text.data(), UINT(text.size()), nullptr);
  // Leaves the pen position at the end of the text, so a following LineTo starts there.
  MoveToEx(dc_, x + TextExtent(text).cx, y, nullptr);
  Changed();
}
void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
  RequiredState(kFont | kBrush);
  // With a solid brush the whole of r is filled, not just the text's own box; in either case the
  // text is cut off at r.
  UINT options = ETO_CLIPPED | (brush_.Style() == TBrushStyle::bsSolid ? ETO_OPAQUE : 0);
  ExtTextOutA(dc_, x, y, options, &r, text.data(), UINT(text.size()), nullptr);
  Changed();
}
int TCanvas::TextRect(TRect& r, const std::string& text, UINT format) {
  RequiredState(kFont | kBrush);
  int h = DrawTextA(dc_, text.c_str(), int(text.size()), &r, format);
  // With DT_CALCRECT the call only measures and writes the needed box into r. Nothing is drawn, so
  // no change is reported.
  if (!(format & DT_CALCRECT)) Changed();
  return h;
}
SIZE TCanvas::TextExtent(const std::string& text) {
  RequiredState(kFont);
  SIZE s{0, 0};
  GetTextExtentPoint32A(dc_, text.data(), int(text.size()), &s);
  return s;
}
void TCanvas::Draw(int x, int y, TGraphic* g) {
  // A missing or empty graphic is skipped before a DC is asked for, so it raises nothing even on a
  // canvas that cannot draw.
  if (!g || g->Empty()) return;
  RequiredState(0);
  g->Draw(this, Bounds(x, y, g->Width(), g->Height()));
  Changed();
}
void TCanvas::StretchDraw(const TRect& r, TGraphic* g) {
  if (!g || g->Empty()) return;
  RequiredState(0);
  g->Draw(this, r);
  Changed();
}
void TCanvas::CopyRect(const TRect& d, TCanvas* source, const TRect& s) {
  RequiredState(kBrush);
  // The source needs only its DC, not its tools, but it has to be secured before source->dc_ is
  // read.
  source->RequiredState(0);
  StretchBlt(dc_, d.left, d.top, d.right - d.left, d.bottom - d.top, source->dc_, s.left, s.top, s.right - s.left,
             s.bottom - s.top, CopyMode);
  Changed();
}
COLORREF TCanvas::Pixels(int x, int y) {
  RequiredState(0);
  // Outside the clipping region GetPixel answers CLR_INVALID rather than a colour.
  return GetPixel(dc_, x, y);
}
void TCanvas::SetPixel(int x, int y, TColor color) {
  RequiredState(0);
  ::SetPixel(dc_, x, y, ColorToRGB(color));
  Changed();
}
TRect TCanvas::ClipRect() {
  RequiredState(0);
  TRect r{0, 0, 0, 0};
  GetClipBox(dc_, &r);
  return r;
}

// ---- Graphics.
void TGraphic::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  Changed();
}
// Modified is set before the handler runs, so a handler already sees it.
void TGraphic::Changed() {
  Modified = true;
  if (OnChange) OnChange(this);
}
void TGraphic::LoadFromFile(const std::string& path) {
  TFileStream s(path, fmOpenRead);
  LoadFromStream(s);
}
void TGraphic::SaveToFile(const std::string& path) {
  TFileStream s(path, fmCreate);
  SaveToStream(s);
}
// The base class takes no clipboard format; a graphic that supports one overrides this and
// SaveToClipboardFormat.
void TGraphic::LoadFromClipboardFormat(UINT, HANDLE) { throw EInvalidGraphicOperation("Unsupported clipboard format"); }
void TGraphic::SaveToClipboardFormat(UINT&, HANDLE&) { throw EInvalidGraphicOperation("Unsupported clipboard format"); }

// ---- Bitmaps.
// The bitmap's canvas: a memory DC with the bitmap's own (private) image.
class TBitmap::TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap* owner) : owner_(owner) {}
  ~TBitmapCanvas() override { FreeContext(); }
  // Gives the image back so that it can be selected into another DC. SetHandle(0) goes first, as
  // it still needs the DC to deselect the tools; the bitmap's old object follows, and only then is
  // the DC deleted.
  void FreeContext() {
    HDC dc = HandleAllocated() ? Handle() : 0;
    if (!dc) return;
    SetHandle(0);
    SelectObject(dc, old_);
    DeleteDC(dc);
  }

protected:
  void CreateHandle() override {
    // Must come before the DC is made: it may replace the image, and drawing on a shared one would
    // change the other bitmaps too.
    owner_->MakePrivate();
    HDC dc = CreateCompatibleDC(0);
    old_ = owner_->image_->handle ? SelectObject(dc, owner_->image_->handle) : 0;
    SetHandle(dc);
  }

private:
  TBitmap* owner_;
  HGDIOBJ old_ = 0;
};

TBitmap::TBitmap() : image_(std::make_shared<TBitmapImage>()) {}
TBitmap::TBitmap(int width, int height) : TBitmap() { Resize(width, height); }
// The canvas goes first, since GDI does not delete a bitmap that is still selected into a DC.
TBitmap::~TBitmap() { canvas_.reset(); }

int TBitmap::FormatBits() const {
  switch (format_) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf24bit: return 24;
    default: return 32;  // the screen's depth
  }
}

// A new image of w x h, filled white, with what fits of copyFrom's pixels.
void TBitmap::NewImage(int w, int h, TPixelFormat format, const TBitmapImage* copyFrom) {
  // Frees the old image from the canvas's DC, because it is selected into another one below for
  // copying. The canvas object survives and makes a new DC when next used.
  if (canvas_) canvas_->FreeContext();
  auto image = std::make_shared<TBitmapImage>();
  format_ = format;
  width_ = std::max(w, 0), height_ = std::max(h, 0);
  if (w > 0 && h > 0) {
    int bits = FormatBits();
    // CreateBitmap gives no pointer to the pixels, so a 1-bit image has null bits: ScanLine
    // refuses it and SaveToStream goes through a copy.
    if (bits == 1) image->handle = CreateBitmap(w, h, 1, 1, nullptr);
    else {
      BITMAPINFO info{};
      // The positive height makes the rows run bottom-up, which ScanLine and SaveToStream count
      // on.
      info.bmiHeader = {40, w, h, 1, WORD(bits), BI_RGB, 0, 0, 0, 0, 0};
      image->handle = CreateDIBSection(0, &info, DIB_RGB_COLORS, &image->bits, nullptr, 0);
    }
    if (!image->handle) throw EOutOfResources("Out of system resources");
    image->width = w, image->height = h, image->bitsPerPixel = bits;
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, image->handle);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    if (copyFrom && copyFrom->handle) {
      HDC src = CreateCompatibleDC(0);
      HGDIOBJ oldSrc = SelectObject(src, copyFrom->handle);
      // Copies the overlap from the top left corner. Enlarging 10 x 10 to 20 x 5 copies 10 x 5
      // pixels and leaves the rest white.
      BitBlt(dc, 0, 0, std::min(w, copyFrom->width), std::min(h, copyFrom->height), src, 0, 0, SRCCOPY);
      SelectObject(src, oldSrc);
      DeleteDC(src);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  // Replaced last because copyFrom is often the present image, which image_ keeps alive until
  // here.
  image_ = std::move(image);
}
void TBitmap::Resize(int w, int h) {
  if (w == Width() && h == Height()) return;
  NewImage(w, h, format_, image_.get());
  Changed();
}
// Copies the image if another bitmap also holds it. Call it before any access that may write to
// the pixels; an image held by this bitmap alone is kept, so pointers into it stay good.
void TBitmap::MakePrivate() {
  if (image_.use_count() > 1) NewImage(Width(), Height(), format_, image_.get());
}
void TBitmap::SetPixelFormat(TPixelFormat v) {
  if (v == format_) return;
  NewImage(Width(), Height(), v, image_.get());
  Changed();
}
TCanvas* TBitmap::Canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TBitmapCanvas>(this);
    // Drawing through the canvas thus marks the bitmap modified and reaches the bitmap's own
    // OnChange.
    canvas_->OnChange = [this](TObject*) { Changed(); };
  }
  return canvas_.get();
}
HBITMAP TBitmap::Handle() { return image_->handle; }
void TBitmap::SetHandle(HBITMAP bitmap) {
  if (canvas_) canvas_->FreeContext();
  auto image = std::make_shared<TBitmapImage>();
  DIBSECTION d{};
  // A DIB section fills the whole structure and a device bitmap only its first part, which leaves
  // bmBits null. Zero means that the handle is no bitmap.
  int n = bitmap ? GetObjectA(bitmap, sizeof d, &d) : 0;
  if (n) {
    image->handle = bitmap;
    image->width = d.dsBm.bmWidth, image->height = d.dsBm.bmHeight, image->bitsPerPixel = d.dsBm.bmBitsPixel;
    image->bits = d.dsBm.bmBits;
    width_ = image->width, height_ = image->height;
    format_ = image->bitsPerPixel == 1    ? TPixelFormat::pf1bit
              : image->bitsPerPixel == 24 ? TPixelFormat::pf24bit
                                          : TPixelFormat::pf32bit;
  }
  image_ = std::move(image);
  Changed();
}
HBITMAP TBitmap::ReleaseHandle() {
  MakePrivate();
  if (canvas_) canvas_->FreeContext();
  HBITMAP h = image_->handle;
  // Detaches the handle from the image before the image is dropped, so the caller gets a bitmap
  // that this object no longer refers to. MakePrivate above ensures that no other bitmap uses it
  // either.
  image_->handle = 0;
  image_ = std::make_shared<TBitmapImage>();
  width_ = height_ = 0;
  return h;
}
// The pointer is good until the image is replaced, by a resize or a format change for example. Row
// 0 is the top one.
void* TBitmap::ScanLine(int y) {
  if (y < 0 || y >= Height()) throw EInvalidGraphicOperation("Scan line index out of range");
  MakePrivate();
  if (!image_->bits) throw EInvalidGraphicOperation("Scan line index out of range");
  // GDI may batch drawing calls; they have to be finished before the memory is read or written
  // directly.
  GdiFlush();
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, which gives 8 units of 32 bits,
  // or 32 bytes.
  int stride = ((Width() * image_->bitsPerPixel + 31) / 32) * 4;
  return static_cast<uint8_t*>(image_->bits) + size_t(Height() - 1 - y) * size_t(stride);  // rows run bottom-up
}
TColor TBitmap::TransparentColor() {
  if (TransparentMode == TTransparentMode::tmFixed && transparentColor_ != clDefault) return transparentColor_;
  if (Empty()) return clDefault;
  return TColor(Canvas()->Pixels(0, Height() - 1));
}
// clDefault switches back to the automatic mode; another colour is fixed.
void TBitmap::SetTransparentColor(TColor v) {
  transparentColor_ = v;
  TransparentMode = v == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
  Changed();
}
void TBitmap::Assign(TPersistent* source) {
  if (!source) {
    // Assigning null empties the bitmap but keeps its pixel format.
    NewImage(0, 0, format_, nullptr);
    Changed();
    return;
  }
  auto* b = dynamic_cast<TBitmap*>(source);
  if (!b) return TPersistent::Assign(source);
  if (b == this) return;
  if (canvas_) canvas_->FreeContext();
  if (b->canvas_) b->canvas_->FreeContext();  // the image is shared from here on
  // Only the reference is copied, so assigning costs no pixel copy. The first of the two to open a
  // canvas DC or ask for a scan line gets its own image through MakePrivate.
  image_ = b->image_;
  format_ = b->format_;
  width_ = b->width_, height_ = b->height_;
  transparent_ = b->transparent_;
  transparentColor_ = b->transparentColor_;
  TransparentMode = b->TransparentMode;
  Changed();
}
void TBitmap::Draw(TCanvas* canvas, const TRect& r) {
  if (Empty()) return;
  // A bitmap is selected into one DC at a time: its canvas's, when it has one.
  const bool own = canvas_ && canvas_->HandleAllocated();
  HDC src = own ? canvas_->Handle() : CreateCompatibleDC(0);
  HGDIOBJ old = own ? 0 : SelectObject(src, image_->handle);
  HDC dst = canvas->Handle();
  int w = r.right - r.left, h = r.bottom - r.top;
  if (transparent_)
    TransparentBlt(dst, r.left, r.top, w, h, src, 0, 0, Width(), Height(), ColorToRGB(TransparentColor()));
  else StretchBlt(dst, r.left, r.top, w, h, src, 0, 0, Width(), Height(), canvas->CopyMode);
  if (own) return;
  // The image must leave the temporary DC before the next user can select it.
  SelectObject(src, old);
  DeleteDC(src);
}

namespace {
#pragma pack(push, 1)
struct TBmpFileHeader {
  uint16_t type;
  uint32_t size;
  uint16_t reserved1, reserved2;
  uint32_t offBits;
};
#pragma pack(pop)
constexpr uint16_t kBmpMagic = 0x4D42;  // "BM"
}  // namespace

// Reads a BMP file starting at the stream's present position. The header checks come before
// NewImage, so a stream refused there leaves the present image as it was.
void TBitmap::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  TBmpFileHeader fh{};
  BITMAPINFOHEADER ih{};
  const char* bad = "Bitmap image is not valid";
  if (stream.Read(&fh, sizeof fh) != sizeof fh || fh.type != kBmpMagic) throw EInvalidGraphic(bad);
  if (stream.Read(&ih, sizeof ih) != sizeof ih || ih.biSize < 40 || ih.biWidth <= 0 || ih.biHeight == 0)
    throw EInvalidGraphic(bad);
  // A negative height marks a file whose rows run top-down; h holds the plain count.
  const int bpp = ih.biBitCount, w = ih.biWidth, h = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
  const bool topDown = ih.biHeight < 0;
  if (!(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32) ||
      !(ih.biCompression == BI_RGB || (ih.biCompression == BI_BITFIELDS && bpp == 32)))
    throw EInvalidGraphic(bad);
  std::vector<RGBQUAD> palette;
  if (bpp <= 8) {
    // A colour count of 0 means the full table: 2, 16 or 256 entries for 1, 4 or 8 bits.
    palette.resize(ih.biClrUsed ? ih.biClrUsed : 1u << bpp);
    // The palette follows the info header, whose real length is biSize and may exceed the 40 bytes
    // read above.
    stream.SetPosition(start + 14 + ih.biSize);
    stream.ReadBuffer(palette.data(), int64_t(palette.size() * sizeof(RGBQUAD)));
  }
  const int stride = ((w * bpp + 31) / 32) * 4;
  std::vector<uint8_t> rows(size_t(stride) * size_t(h));
  stream.SetPosition(start + fh.offBits);
  stream.ReadBuffer(rows.data(), int64_t(rows.size()));
  // Paletted files become 24-bit bitmaps; 24 and 32 bits keep their depth.
  NewImage(w, h, bpp == 32 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit, nullptr);
  const int outBytes = bpp == 32 ? 4 : 3;
  for (int y = 0; y < h; ++y) {
    // Finds the file's row for row y counted from the top. With h = 10 in a bottom-up file, y = 0
    // takes stored row 9.
    const uint8_t* in = rows.data() + size_t(topDown ? y : h - 1 - y) * size_t(stride);
    auto* out = static_cast<uint8_t*>(ScanLine(y));
    for (int x = 0; x < w; ++x) {
      uint8_t* o = out + x * outBytes;
      if (bpp >= 24) std::memcpy(o, in + x * (bpp / 8), size_t(outBytes));
      else {
        // The leftmost pixel sits in the high bits. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shift 8 - 4 - 4 = 0, so the low half.
        int bit = x * bpp, index = (in[bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
        // The remainder keeps an index beyond a short palette within the table.
        const RGBQUAD& q = palette.at(size_t(index) % palette.size());
        o[0] = q.rgbBlue, o[1] = q.rgbGreen, o[2] = q.rgbRed;
      }
    }
  }
  Changed();
}

void TBitmap::LoadFromResourceName(HINSTANCE instance, const std::string& name) {
  TResourceStream s(instance, name, RT_BITMAP);
  LoadFromResource(s);
}
void TBitmap::LoadFromResourceID(HINSTANCE instance, int id) {
  TResourceStream s(instance, WORD(id), RT_BITMAP);
  LoadFromResource(s);
}
// A bitmap resource is the file without its 14-byte header: put one in front.
void TBitmap::LoadFromResource(TStream& dib) {
  BITMAPINFOHEADER ih{};
  dib.SetPosition(0);
  if (dib.Read(&ih, sizeof ih) != sizeof ih) throw EInvalidGraphic("Bitmap image is not valid");
  uint32_t colors = ih.biBitCount <= 8 ? (ih.biClrUsed ? ih.biClrUsed : 1u << ih.biBitCount) : 0;
  // Colour masks stand behind a 40-byte header only; longer headers contain them and biSize
  // already counts them.
  uint32_t masks = ih.biCompression == BI_BITFIELDS && ih.biSize == 40 ? 12 : 0;
  const int64_t size = dib.Size();
  // The last field is where the pixels start. An 8-bit resource with a full palette gives 14 + 40
  // + 256 * 4 = 1078.
  TBmpFileHeader fh{kBmpMagic, uint32_t(14 + size), 0, 0, uint32_t(14 + ih.biSize + masks + colors * 4)};
  TMemoryStream file;
  file.WriteBuffer(&fh, sizeof fh);
  dib.SetPosition(0);
  file.CopyFrom(dib, size);
  file.SetPosition(0);
  LoadFromStream(file);
}

void TBitmap::SaveToStream(TStream& stream) {
  if (!Empty() && !image_->bits) {  // a device bitmap: written through a 24-bit copy
    TBitmap copy;
    // The format is set while the copy is still empty, so that SetSize creates the image at 24
    // bits straight away, with pixels that can be read directly.
    copy.SetPixelFormat(TPixelFormat::pf24bit);
    copy.SetSize(Width(), Height());
    copy.Canvas()->Draw(0, 0, this);
    return copy.SaveToStream(stream);
  }
  const int w = Width(), h = Height(), bpp = image_->bitsPerPixel ? image_->bitsPerPixel : 24;
  const int stride = ((w * bpp + 31) / 32) * 4;
  TBmpFileHeader fh{kBmpMagic, uint32_t(14 + 40 + stride * h), 0, 0, 14 + 40};
  BITMAPINFOHEADER ih{40, w, h, 1, WORD(bpp), BI_RGB, DWORD(stride * h), 0, 0, 0, 0};
  stream.WriteBuffer(&fh, sizeof fh);
  stream.WriteBuffer(&ih, sizeof ih);
  GdiFlush();
  if (h > 0) stream.WriteBuffer(image_->bits, int64_t(stride) * h);  // the rows are bottom-up already
}

// The streamed form is a 4-byte length followed by a whole BMP file, as WriteData writes it.
void TBitmap::ReadData(TStream& stream) {
  uint32_t size = 0;
  stream.ReadBuffer(&size, sizeof size);
  TMemoryStream file;  // the file alone: its loader seeks within it
  file.CopyFrom(stream, size);
  file.SetPosition(0);
  LoadFromStream(file);
}
void TBitmap::WriteData(TStream& stream) {
  // Goes through memory because the length has to stand before data whose size is known only once
  // it is written.
  TMemoryStream file;
  SaveToStream(file);
  const uint32_t size = uint32_t(file.Size());
  stream.WriteBuffer(&size, sizeof size);
  stream.WriteBuffer(file.Memory(), size);
}

// ---- Pictures.
namespace {
struct TFileFormat {
  std::string extension, description, className;
  TGraphicFactory factory;
};
std::vector<TFileFormat>& FileFormatList() {
  static std::vector<TFileFormat> list{{"bmp", "Bitmaps", "TBitmap", [] { return new TBitmap; }}};
  return list;
}
// Makes an empty graphic of g's class. A bitmap works even when its format has been unregistered;
// another class without an entry raises.
TGraphic* NewGraphicLike(TGraphic* g) {
  for (auto& f : FileFormatList())
    if (f.className == g->ClassName()) return f.factory();
  if (dynamic_cast<TBitmap*>(g)) return new TBitmap;
  throw EInvalidGraphic("Unknown picture class " + g->ClassName());
}
}  // namespace

void TPicture::RegisterFileFormat(const std::string& ext, const std::string& description, const std::string& className,
                                  TGraphicFactory factory) {
  auto& list = FileFormatList();
  // An extension has one entry at most: registering it again, in whatever case, replaces the
  // earlier one.
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& f) { return SameText(f.extension, ext); }), list.end());
  list.push_back({LowerCase(ext), description, className, std::move(factory)});
}
void TPicture::UnregisterGraphicClass(const std::string& className) {
  auto& list = FileFormatList();
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& f) { return f.className == className; }), list.end());
}
std::vector<std::string> TPicture::FileFormats() {
  std::vector<std::string> out;
  for (auto& f : FileFormatList()) out.push_back(f.extension + " (" + f.description + ")");
  return out;
}

TPicture::~TPicture() = default;
void TPicture::Changed() {
  if (OnChange) OnChange(this);
}
// The picture keeps a copy, and the caller still owns graphic. The copy is complete before
// graphic_ is replaced, so passing the picture's own graphic works, and an unknown class raises
// with the old one still in place.
void TPicture::SetGraphic(TGraphic* graphic) {
  std::unique_ptr<TGraphic> copy;
  if (graphic) {
    copy.reset(NewGraphicLike(graphic));
    copy->Assign(graphic);
    // Connected after Assign, so that copying sends no notice of its own; the one at the end
    // serves.
    copy->OnChange = [this](TObject*) { Changed(); };
  }
  graphic_ = std::move(copy);
  Changed();
}
// Answers the picture's bitmap, which the picture owns. A graphic of another class, or none, is
// replaced by an empty bitmap without a change notice, so merely reading this can discard an
// image.
TBitmap* TPicture::Bitmap() {
  auto* b = dynamic_cast<TBitmap*>(graphic_.get());
  if (!b) {
    b = new TBitmap;
    b->OnChange = [this](TObject*) { Changed(); };
    graphic_.reset(b);
  }
  return b;
}
void TPicture::Assign(TPersistent* source) {
  if (!source) return SetGraphic(nullptr);
  if (auto* p = dynamic_cast<TPicture*>(source)) return SetGraphic(p->graphic_.get());
  if (auto* g = dynamic_cast<TGraphic*>(source)) return SetGraphic(g);
  TPersistent::Assign(source);
}
void TPicture::LoadFromFile(const std::string& path) {
  std::string ext = ExtractFileExt(path);
  // ExtractFileExt keeps the dot, while the list holds extensions without it.
  if (!ext.empty()) ext = ext.substr(1);
  for (auto& f : FileFormatList())
    if (SameText(f.extension, ext)) {
      std::unique_ptr<TGraphic> g(f.factory());
      // Loaded before it takes the old graphic's place, so a file that fails to load leaves the
      // picture unchanged.
      g->LoadFromFile(path);
      g->OnChange = [this](TObject*) { Changed(); };
      graphic_ = std::move(g);
      return Changed();
    }
  throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
}
void TPicture::SaveToFile(const std::string& path) {
  if (graphic_) graphic_->SaveToFile(path);
}
void TPicture::ReadData(TStream& stream) {
  // The class name is stored as a length byte and its characters, and the graphic's own data
  // follows. Length 0 stands for an empty picture and clears the present graphic.
  uint8_t length = 0;
  stream.ReadBuffer(&length, 1);
  std::string className(length, '\0');
  stream.ReadBuffer(className.data(), length);
  std::unique_ptr<TGraphic> g;
  if (!className.empty()) {
    for (auto& f : FileFormatList())
      if (f.className == className) g.reset(f.factory());
    if (!g && className == "TBitmap") g = std::make_unique<TBitmap>();  // known even while unregistered
    if (!g) throw EInvalidGraphic("Unknown picture class " + className);
    g->ReadData(stream);
    g->OnChange = [this](TObject*) { Changed(); };
  }
  graphic_ = std::move(g);
  Changed();
}
void TPicture::WriteData(TStream& stream) {
  const std::string className = graphic_ ? graphic_->ClassName() : std::string();
  const uint8_t length = uint8_t(className.size());
  stream.WriteBuffer(&length, 1);
  stream.WriteBuffer(className.data(), length);
  // An empty picture ends after its zero length byte, which is all ReadData then expects.
  if (graphic_) graphic_->WriteData(stream);
}
