#pragma once
// Colours, fonts, pens and brushes over GDI objects; the canvas; graphics
// (the bitmap) and the picture with its registered file formats.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Classes.h"
#include "WinGdi.h"

using TRect = RECT;
using TPoint = POINT;
inline TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
inline TRect Bounds(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }
inline TPoint Point(int x, int y) { return {x, y}; }

// 0x00BBGGRR, or a system colour: 0xFF000000 | COLOR_x (any negative value
// names the system colour of its low byte, as the older 0x80 marking did).
using TColor = int32_t;
constexpr TColor kSystemColor = TColor(0xFF000000);
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080, clNavy = 0x800000,
                 clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080, clSilver = 0xC0C0C0, clRed = 0x0000FF,
                 clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00,
                 clWhite = 0xFFFFFF, clNone = 0x1FFFFFFF, clDefault = 0x20000000;
constexpr TColor clScrollBar = kSystemColor | COLOR_SCROLLBAR, clBackground = kSystemColor | COLOR_BACKGROUND,
                 clActiveCaption = kSystemColor | COLOR_ACTIVECAPTION, clMenu = kSystemColor | COLOR_MENU,
                 clWindow = kSystemColor | COLOR_WINDOW, clWindowFrame = kSystemColor | COLOR_WINDOWFRAME,
                 clMenuText = kSystemColor | COLOR_MENUTEXT, clWindowText = kSystemColor | COLOR_WINDOWTEXT,
                 clCaptionText = kSystemColor | COLOR_CAPTIONTEXT, clHighlight = kSystemColor | COLOR_HIGHLIGHT,
                 clHighlightText = kSystemColor | COLOR_HIGHLIGHTTEXT, clBtnFace = kSystemColor | COLOR_BTNFACE,
                 clBtnShadow = kSystemColor | COLOR_BTNSHADOW, clGrayText = kSystemColor | COLOR_GRAYTEXT,
                 clBtnText = kSystemColor | COLOR_BTNTEXT, clBtnHighlight = kSystemColor | COLOR_BTNHIGHLIGHT,
                 cl3DDkShadow = kSystemColor | COLOR_3DDKSHADOW, cl3DLight = kSystemColor | COLOR_3DLIGHT,
                 clInfoText = kSystemColor | COLOR_INFOTEXT, clInfoBk = kSystemColor | COLOR_INFOBK,
                 clHotLight = kSystemColor | COLOR_HOTLIGHT;
// System colours resolved through GetSysColor; clNone answers white, clDefault black.
COLORREF ColorToRGB(TColor color);
// A colour's name ("clBtnFace"), else "$" and eight hex digits; and back
// (names ignore case; numbers may be decimal or "$" hex).
std::string ColorToString(TColor color);
// Runs in place of each ColorToString; convert is the layer's own.
using TColorToStringHook = std::function<std::string(TColor color, const std::function<std::string(TColor)>& convert)>;
void SetColorToStringHook(TColorToStringHook hook);
TColor StringToColor(const std::string& text);  // EConvertError for other text
bool ColorToIdent(TColor color, std::string& ident);
bool IdentToColor(const std::string& ident, TColor& color);

class EInvalidGraphic : public Exception {
  using Exception::Exception;
};
class EInvalidGraphicOperation : public Exception {
  using Exception::Exception;
};
class EOutOfResources : public Exception {
  using Exception::Exception;
};

// A GDI object made on demand from its settings and remade after each change.
class TGraphicsObject : public TPersistent {
public:
  ~TGraphicsObject() override { DropHandle(); }
  TNotifyEvent OnChange;

protected:
  void Changed();
  void DropHandle();
  HGDIOBJ handle_ = 0;
};

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
enum class TFontPitch { fpDefault, fpVariable, fpFixed };

class TFont : public TGraphicsObject {
public:
  void Assign(TPersistent* source) override;
  HFONT Handle();
  const std::string& Name() const { return name_; }
  void SetName(const std::string& v);
  int Size() const;  // points at the 96-dpi screen
  void SetSize(int points);
  int Height() const { return height_; }  // negative: the character height in pixels
  void SetHeight(int v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles v);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch v);
  BYTE Charset() const { return charset_; }
  void SetCharset(BYTE v);

private:
  std::string name_ = "Tahoma";
  int height_ = -11;  // 8 points
  TColor color_ = clWindowText;
  TFontStyles style_ = 0;
  TFontPitch pitch_ = TFontPitch::fpDefault;
  BYTE charset_ = DEFAULT_CHARSET;
};

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// In R2_ order from pmBlack (R2_BLACK) to pmWhite (R2_WHITE).
enum class TPenMode {
  pmBlack,
  pmNotMerge,
  pmMaskNotPen,
  pmNotCopy,
  pmMaskPenNot,
  pmNot,
  pmXor,
  pmNotMask,
  pmMask,
  pmNotXor,
  pmNop,
  pmMergeNotPen,
  pmCopy,
  pmMergePenNot,
  pmMerge,
  pmWhite
};

class TPen : public TGraphicsObject {
public:
  void Assign(TPersistent* source) override;
  HPEN Handle();
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  int Width() const { return width_; }
  void SetWidth(int v);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle v);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode v);

private:
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = TPenStyle::psSolid;
  TPenMode mode_ = TPenMode::pmCopy;
};

enum class TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TGraphicsObject {
public:
  void Assign(TPersistent* source) override;
  HBRUSH Handle();
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle v);

private:
  TColor color_ = clWhite;
  TBrushStyle style_ = TBrushStyle::bsSolid;
};

class TGraphic;

// Drawing onto a device context with the canvas's pen, brush and font; a
// canvas without a handle asks CreateHandle for one before it draws.
class TCanvas : public TPersistent {
public:
  TCanvas();
  ~TCanvas() override;
  HDC Handle();
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return dc_ != 0; }
  TFont* Font() { return &font_; }
  TPen* Pen() { return &pen_; }
  TBrush* Brush() { return &brush_; }
  DWORD CopyMode = SRCCOPY;
  TNotifyEvent OnChange;

  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const TRect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
  void RoundRect(int left, int top, int right, int bottom, int w, int h);
  void Ellipse(int left, int top, int right, int bottom);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Polygon(const std::vector<TPoint>& points);
  void Polyline(const std::vector<TPoint>& points);
  void TextOut(int x, int y, const std::string& text);
  // The text at (x, y), clipped to r; an opaque brush fills r first.
  void TextRect(const TRect& r, int x, int y, const std::string& text);
  // DrawText with DT_ flags in r (DT_CALCRECT writes the text's box back).
  int TextRect(TRect& r, const std::string& text, UINT format);
  SIZE TextExtent(const std::string& text);
  int TextWidth(const std::string& text) { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) { return TextExtent(text).cy; }
  void Draw(int x, int y, TGraphic* graphic);
  void StretchDraw(const TRect& r, TGraphic* graphic);
  // Copies source's rectangle onto dest with CopyMode, stretching as needed.
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);
  COLORREF Pixels(int x, int y);
  void SetPixel(int x, int y, TColor color);
  TRect ClipRect();
  void Changed();

protected:
  // Canvases that make their own DC (bitmaps, controls) override this.
  virtual void CreateHandle() {}
  enum TState : unsigned { kPen = 1, kBrush = 2, kFont = 4 };
  void RequiredState(unsigned state);
  void DeselectHandles();

private:
  HDC dc_ = 0;
  unsigned selected_ = 0;
  HGDIOBJ oldPen_ = 0, oldBrush_ = 0, oldFont_ = 0;
  TFont font_;
  TPen pen_;
  TBrush brush_;
};

// What a picture holds: size, drawing, streams and files.
class TGraphic : public TPersistent {
public:
  virtual int Width() = 0;
  virtual int Height() = 0;
  virtual void SetWidth(int v) = 0;
  virtual void SetHeight(int v) = 0;
  virtual void SetSize(int w, int h) {
    SetWidth(w);
    SetHeight(h);
  }
  virtual bool Empty() = 0;
  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool v);
  bool Modified = false;
  TNotifyEvent OnChange;
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) = 0;
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path);
  virtual void LoadFromClipboardFormat(UINT, HANDLE);
  virtual void SaveToClipboardFormat(UINT&, HANDLE&);
  // Form data: the stored form of the graphic, by default its stream.
  virtual void ReadData(TStream& stream) { LoadFromStream(stream); }
  virtual void WriteData(TStream& stream) { SaveToStream(stream); }
  virtual void Draw(TCanvas* canvas, const TRect& r) = 0;

protected:
  virtual void Changed();
  bool transparent_ = false;
};
using TGraphicFactory = std::function<TGraphic*()>;

// The counted image that assigned bitmaps share until one of them changes.
struct TBitmapImage {
  HBITMAP handle = 0;
  void* bits = nullptr;
  int width = 0, height = 0, bitsPerPixel = 0;
  ~TBitmapImage() {
    if (handle) DeleteObject(handle);
  }
};

enum class TPixelFormat { pfDevice, pf1bit, pf24bit, pf32bit };
enum class TTransparentMode { tmAuto, tmFixed };

class TBitmap : public TGraphic {
public:
  TBitmap();
  TBitmap(int width, int height);
  ~TBitmap() override;
  void Assign(TPersistent* source) override;
  int Width() override { return width_; }
  int Height() override { return height_; }
  void SetWidth(int v) override { Resize(v, height_); }
  void SetHeight(int v) override { Resize(width_, v); }
  void SetSize(int w, int h) override { Resize(w, h); }
  bool Empty() override { return !image_->handle; }
  TCanvas* Canvas();
  HBITMAP Handle();
  // Takes the bitmap over (the old image is released).
  void SetHandle(HBITMAP bitmap);
  // The handle, which then belongs to the caller.
  HBITMAP ReleaseHandle();
  bool HandleAllocated() const { return image_->handle != 0; }
  TPixelFormat PixelFormat() const { return format_; }
  void SetPixelFormat(TPixelFormat v);
  // Row y from the top: a private copy of the pixels first when shared.
  void* ScanLine(int y);
  // tmAuto: the bottom-left pixel's colour.
  TColor TransparentColor();
  void SetTransparentColor(TColor v);
  TTransparentMode TransparentMode = TTransparentMode::tmAuto;
  // Windows BMP files: 1-, 24- and 32-bit; the pixel format follows the file.
  void LoadFromStream(TStream& stream) override;
  // A module's RT_BITMAP resource; EResNotFound when it has none of that name.
  void LoadFromResourceName(HINSTANCE instance, const std::string& name);
  void LoadFromResourceID(HINSTANCE instance, int id);
  void SaveToStream(TStream& stream) override;
  // The stored form inside forms: the file's byte count, then the file.
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) override;
  void Draw(TCanvas* canvas, const TRect& r) override;

private:
  class TBitmapCanvas;
  void LoadFromResource(TStream& dib);
  void Resize(int w, int h);
  void MakePrivate();
  void NewImage(int w, int h, TPixelFormat format, const TBitmapImage* copyFrom);
  int FormatBits() const;
  std::shared_ptr<TBitmapImage> image_;
  TPixelFormat format_ = TPixelFormat::pfDevice;
  int width_ = 0, height_ = 0;  // an image exists once both are positive
  TColor transparentColor_ = clDefault;
  std::unique_ptr<TBitmapCanvas> canvas_;
};

// A graphic of any registered class, chosen for files by their extension.
class TPicture : public TPersistent {
public:
  ~TPicture() override;
  void Assign(TPersistent* source) override;
  TGraphic* Graphic() const { return graphic_.get(); }
  // Takes a copy of graphic (nullptr empties the picture).
  void SetGraphic(TGraphic* graphic);
  // The picture's bitmap, made empty when it holds another graphic.
  TBitmap* Bitmap();
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }
  TNotifyEvent OnChange;
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path);
  // The picture's form data ("Data"): the graphic's class name as a short
  // string (empty for none), then the graphic's own stored form. A class no
  // format registers is EInvalidGraphic.
  void ReadData(TStream& stream);
  void WriteData(TStream& stream);

  // Extensions without the dot, matched ignoring case; a new registration of
  // an extension replaces the old one. The class name identifies the class
  // for UnregisterGraphicClass.
  static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                 const std::string& className, TGraphicFactory factory);
  static void UnregisterGraphicClass(const std::string& className);
  // "Ext (Description)" lines in registration order, for the open dialogs.
  static std::vector<std::string> FileFormats();

private:
  void Changed();
  std::unique_ptr<TGraphic> graphic_;
};
