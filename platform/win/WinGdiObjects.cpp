/*
 * Keeps the table of GDI objects behind the handles callers hold: pens, brushes, fonts and
 * bitmaps, with the functions that create, look up, describe and delete them. Creators check their
 * arguments, fill a TGdiObject and pass it to AddGdiObject, which takes a number from
 * NextGdiHandle and stores the object; 0 means failure. FindGdiObject turns a handle back into a
 * pointer. Stock objects share the table but carry a flag that DeleteObject honours, and objects
 * selected into a DC are kept as well.
 */
#include "WinGdiObjects.h"

#include <cstring>
#include <unordered_map>

#include "WinDC.h"

namespace {
// The map owns each object through a unique_ptr, so a pointer from FindGdiObject survives later
// insertions and rehashing, and dies only when its entry is erased.
std::unordered_map<uintptr_t, std::unique_ptr<TGdiObject>>& Objects() {
  static std::unordered_map<uintptr_t, std::unique_ptr<TGdiObject>> objects;
  return objects;
}

// A width of 0 or less becomes 1, and the colour keeps only its low 24 bits.
TGdiObject PenObject(UINT style, int width, COLORREF color) {
  TGdiObject o;
  o.type = OBJ_PEN;
  o.pen = {style, width < 1 ? 1 : width, color & 0xFFFFFF};
  return o;
}
TGdiObject BrushObject(UINT style, COLORREF color, int hatch = 0) {
  TGdiObject o;
  o.type = OBJ_BRUSH;
  o.brush.style = style, o.brush.color = color & 0xFFFFFF, o.brush.hatch = hatch;
  return o;
}
TGdiObject FontObject(LONG height, LONG weight, const char* face, BYTE pitch) {
  TGdiObject o;
  o.type = OBJ_FONT;
  o.font.lfHeight = height, o.font.lfWeight = weight, o.font.lfPitchAndFamily = pitch;
  std::strncpy(o.font.lfFaceName, face, LF_FACESIZE - 1);
  return o;
}

// The flag makes DeleteObject report success without erasing, so a caller that deletes a stock
// handle does no harm.
HGDIOBJ AddStock(TGdiObject o) {
  o.stock = true;
  return AddGdiObject(std::move(o));
}

// Stock objects are made once, in Windows' index order.
const std::vector<HGDIOBJ>& Stock() {
  // Runs once, on the first request. Indices 9 and 15 are never assigned and stay 0, which
  // GetStockObject then returns as failure.
  static const std::vector<HGDIOBJ> stock = [] {
    std::vector<HGDIOBJ> s(20, 0);
    s[WHITE_BRUSH] = AddStock(BrushObject(BS_SOLID, RGB(255, 255, 255)));
    s[LTGRAY_BRUSH] = AddStock(BrushObject(BS_SOLID, RGB(192, 192, 192)));
    s[GRAY_BRUSH] = AddStock(BrushObject(BS_SOLID, RGB(128, 128, 128)));
    s[DKGRAY_BRUSH] = AddStock(BrushObject(BS_SOLID, RGB(64, 64, 64)));
    s[BLACK_BRUSH] = AddStock(BrushObject(BS_SOLID, 0));
    s[NULL_BRUSH] = AddStock(BrushObject(BS_NULL, 0));
    s[WHITE_PEN] = AddStock(PenObject(PS_SOLID, 1, RGB(255, 255, 255)));
    s[BLACK_PEN] = AddStock(PenObject(PS_SOLID, 1, 0));
    s[NULL_PEN] = AddStock(PenObject(PS_NULL, 1, 0));
    s[OEM_FIXED_FONT] = AddStock(FontObject(12, FW_NORMAL, "Terminal", FIXED_PITCH | FF_MODERN));
    s[ANSI_FIXED_FONT] = AddStock(FontObject(13, FW_NORMAL, "Courier", FIXED_PITCH | FF_MODERN));
    s[ANSI_VAR_FONT] = AddStock(FontObject(13, FW_NORMAL, "MS Sans Serif", VARIABLE_PITCH | FF_SWISS));
    s[SYSTEM_FONT] = AddStock(FontObject(16, FW_BOLD, "System", VARIABLE_PITCH | FF_SWISS));
    s[DEVICE_DEFAULT_FONT] = s[SYSTEM_FONT];
    s[SYSTEM_FIXED_FONT] = AddStock(FontObject(16, FW_NORMAL, "Fixedsys", FIXED_PITCH | FF_MODERN));
    s[DEFAULT_GUI_FONT] = AddStock(FontObject(-11, FW_NORMAL, "MS Shell Dlg", VARIABLE_PITCH | FF_SWISS));
    // DC_BRUSH and DC_PEN draw in the DC's own colours.
    s[DC_BRUSH] = AddStock(BrushObject(BS_SOLID, RGB(255, 255, 255)));
    s[DC_PEN] = AddStock(PenObject(PS_SOLID, 1, 0));
    return s;
  }();
  return stock;
}

// Compares the handle with the four selected objects of each DC visited; a new kind of selectable
// object needs its own test here, or DeleteObject could free it while in use.
bool SelectedAnywhere(HGDIOBJ object) {
  bool found = false;
  ForEachDC([&](const TDC& dc) {
    const TDCState& s = dc.state;
    if (s.pen == object || s.brush == object || s.font == object || s.bitmap == object) found = true;
  });
  return found;
}
}  // namespace

// The first handle is 0x10004, the next 0x10008. Numbers only go up, so a deleted object's handle
// is not given to a new one.
uintptr_t NextGdiHandle() {
  static uintptr_t next = 0x10000;
  return next += 4;
}

HGDIOBJ AddGdiObject(TGdiObject object) {
  const uintptr_t h = NextGdiHandle();
  Objects()[h] = std::make_unique<TGdiObject>(std::move(object));
  return h;
}

// Type 0 accepts any kind; otherwise the match is exact, so asking for OBJ_PEN does not find an
// OBJ_EXTPEN. The table keeps ownership of the result.
TGdiObject* FindGdiObject(HGDIOBJ handle, int type) {
  auto it = Objects().find(handle);
  if (it == Objects().end()) return nullptr;
  return type == 0 || it->second->type == type ? it->second.get() : nullptr;
}

// One 1 by 1 monochrome bitmap, made on first use and marked stock so that DeleteObject cannot
// free it.
HBITMAP DefaultDCBitmap() {
  static const HBITMAP bitmap = [] {
    TGdiObject o;
    o.type = OBJ_BITMAP;
    o.stock = true;
    o.bitmap.surface = std::make_shared<TSurface>(1, 1, 32, true, true);
    return AddGdiObject(std::move(o));
  }();
  return bitmap;
}

HGDIOBJ GetStockObject(int index) {
  const auto& stock = Stock();
  return index >= 0 && size_t(index) < stock.size() ? stock[size_t(index)] : 0;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < 0 || UINT(style) > PS_INSIDEFRAME) return 0;
  // Wide pens draw solid, as Windows' cosmetic styles are one pixel wide.
  if (width > 1 && UINT(style) != PS_NULL && UINT(style) != PS_INSIDEFRAME) style = PS_SOLID;
  return AddGdiObject(PenObject(UINT(style), width, color));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  // Only the x part of the width counts.
  return pen ? CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : 0;
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*) {
  if (!brush) return 0;
  TGdiObject o = PenObject(style & (PS_STYLE_MASK | PS_GEOMETRIC), int(width), brush->lbColor);
  // Retyped after PenObject has set OBJ_PEN, so GetObjectType can tell the two kinds of pen apart.
  o.type = OBJ_EXTPEN;
  return AddGdiObject(std::move(o));
}

HBRUSH CreateSolidBrush(COLORREF color) { return AddGdiObject(BrushObject(BS_SOLID, color)); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
  return AddGdiObject(BrushObject(BS_HATCHED, color, hatch));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  TGdiObject* b = FindGdiObject(bitmap, OBJ_BITMAP);
  if (!b) return 0;
  TGdiObject o = BrushObject(BS_PATTERN, 0);
  // The brush gets a TSurface of its own, built from the bitmap's, so it does not depend on the
  // bitmap's table entry afterwards.
  o.brush.pattern = std::make_shared<TSurface>(*b->bitmap.surface);
  return AddGdiObject(std::move(o));
}

// lbHatch changes meaning with the style: a hatch index for BS_HATCHED, a bitmap handle for
// BS_PATTERN. BS_NULL adds nothing and returns the shared stock brush.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return 0;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: return GetStockObject(NULL_BRUSH);
    case BS_HATCHED: return CreateHatchBrush(int(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(HBITMAP(brush->lbHatch));
    default: return 0;
  }
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) return 0;
  TGdiObject o;
  o.type = OBJ_FONT;
  o.font = *font;
  // The caller's face name may fill the whole array, so the last byte is forced to zero.
  o.font.lfFaceName[LF_FACESIZE - 1] = 0;
  return AddGdiObject(std::move(o));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* face) {
  LOGFONTA f{height,
             width,
             escapement,
             orientation,
             weight,
             BYTE(italic),
             BYTE(underline),
             BYTE(strikeOut),
             BYTE(charSet),
             BYTE(outPrecision),
             BYTE(clipPrecision),
             BYTE(quality),
             BYTE(pitchAndFamily),
             {}};
  if (face) std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&f);
}

namespace {
HBITMAP AddBitmap(std::shared_ptr<TSurface> surface, bool dibSection) {
  TGdiObject o;
  o.type = OBJ_BITMAP;
  o.bitmap.surface = std::move(surface);
  o.bitmap.dibSection = dibSection;
  return AddGdiObject(std::move(o));
}
}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 0 || height < 0) return 0;
  const UINT depth = planes * bitsPerPixel;
  if (depth != 1 && depth != 24 && depth != 32) return 0;
  // One-bit bitmaps are stored 32 bits per pixel with the monochrome flag set; each source bit
  // becomes kWhitePixel or 0.
  auto surface = std::make_shared<TSurface>(width, height, depth == 1 ? 32 : int(depth), true, depth == 1);
  if (bits) {
    const auto* in = static_cast<const uint8_t*>(bits);
    // Device-dependent rows are padded to 16 bits.
    const int stride = depth == 1 ? ((width + 15) / 16) * 2 : ((width * int(depth) / 8 + 1) / 2) * 2;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t* row = in + size_t(y) * size_t(stride);
        uint32_t p;
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
        if (depth == 1) p = (row[x / 8] >> (7 - x % 8)) & 1 ? kWhitePixel : 0;
        else if (depth == 24) p = uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
        else std::memcpy(&p, row + 4 * x, 4);
        surface->Set(x, y, p);
      }
  }
  return AddBitmap(std::move(surface), false);
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (width < 0 || height < 0) return 0;
  // A memory DC still holding its first bitmap is monochrome, and so is what it makes.
  TDC* d = FindDC(dc);
  // An unknown DC, or one without a surface, gives a colour bitmap.
  const bool mono = d && d->surface && d->surface->Monochrome();
  return AddBitmap(std::make_shared<TSurface>(width, height, 32, true, mono), false);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared before the checks, so every failure leaves the caller a null pointer.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biWidth <= 0 || h.biHeight == 0 || (h.biBitCount != 32 && h.biBitCount != 24)) return 0;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return 0;
  // The sign of the height only picks the row order: -480 makes 480 rows, top-down.
  auto surface = std::make_shared<TSurface>(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biBitCount,
                                            h.biHeight < 0, false);
  // This raw pointer does not keep the surface alive; it must not be used once the bitmap is gone.
  if (bits) *bits = surface->Bits();
  return AddBitmap(std::move(surface), true);
}

// Unknown handles and objects still selected answer 0. Select another object into the DC first,
// then delete.
BOOL DeleteObject(HGDIOBJ object) {
  TGdiObject* o = FindGdiObject(object);
  if (!o) return 0;
  if (o->stock) return 1;
  // Windows leaves an object selected into a DC alone.
  if (SelectedAnywhere(object)) return 0;
  Objects().erase(object);
  return 1;
}

DWORD GetObjectType(HGDIOBJ object) {
  if (TGdiObject* o = FindGdiObject(object)) return DWORD(o->type);
  if (TDC* dc = FindDC(object)) return dc->window ? OBJ_DC : OBJ_MEMDC;
  return 0;
}

// A null buffer asks for the record's size. Otherwise at most size bytes are copied and that count
// returned, so a short buffer gets a truncated record.
int GetObjectA(HGDIOBJ object, int size, void* buffer) {
  TGdiObject* o = FindGdiObject(object);
  if (!o) return 0;
  auto answer = [&](const auto& record) {
    const int n = int(sizeof record);
    if (!buffer) return n;
    const int copied = size < n ? size : n;
    if (copied <= 0) return 0;
    std::memcpy(buffer, &record, size_t(copied));
    return copied;
  };
  switch (o->type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: {
      LOGPEN p{o->pen.style, {o->pen.width, 0}, o->pen.color};
      return answer(p);
    }
    case OBJ_BRUSH: {
      LOGBRUSH b{o->brush.style, o->brush.color, uintptr_t(o->brush.hatch)};
      return answer(b);
    }
    case OBJ_FONT: return answer(o->font);
    case OBJ_BITMAP: {
      TSurface& s = *o->bitmap.surface;
      DIBSECTION d{};
      d.dsBm = {0, s.Width(), s.Height(), s.Stride(), 1, WORD(s.BitsPerPixel()), nullptr};
      if (!o->bitmap.dibSection) {
        // Reports rows as one-bit data padded to 16 bits, not the stored stride: a width of 100
        // gives 14 bytes.
        if (s.Monochrome()) d.dsBm.bmWidthBytes = ((s.Width() + 15) / 16) * 2;
        return answer(d.dsBm);
      }
      d.dsBm.bmBits = s.Bits();
      // 40 is the size of BITMAPINFOHEADER; the height turns negative again for top-down rows.
      d.dsBmih = {40,
                  s.Width(),
                  s.TopDown() ? -s.Height() : s.Height(),
                  1,
                  WORD(s.BitsPerPixel()),
                  BI_RGB,
                  DWORD(s.Stride() * s.Height()),
                  0,
                  0,
                  0,
                  0};
      // The full DIBSECTION needs a size that holds all of it; anything smaller, including a size
      // query passing 0, is answered with the BITMAP part.
      if (size >= int(sizeof(DIBSECTION))) return answer(d);
      return answer(d.dsBm);
    }
    default: return 0;
  }
}

BOOL GdiFlush() { return 1; }
