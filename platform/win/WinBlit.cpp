// Blits between DCs: raster operations, stretching, masks, alpha and gradients.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "WinGdiObjects.h"
#include "WinRaster.h"

namespace {
// An axis of a blit: destination start and length, source start and length,
// negative lengths mirroring.
struct TAxis {
  int dest, length, source, sourceLength;
  bool mirror = false;
  // Makes both lengths positive and moves each start to the low end: dest 10 with length -4
  // becomes dest 6 with length 4. Two negative lengths cancel out, leaving mirror unset. False
  // means that a side is empty and there is nothing to draw.
  bool Normalize() {
    if (length < 0) dest += length, length = -length, mirror = !mirror;
    if (sourceLength < 0) source += sourceLength, sourceLength = -sourceLength, mirror = !mirror;
    return length > 0 && sourceLength > 0;
  }
  // The source index for destination index i (nearest, pixel centres).
  int SourceAt(int i) const {
    // Needs normalized lengths. For i in [0, length) the result stays below sourceLength.
    // Stretching 2 pixels to 4 reads 0, 0, 1, 1; shrinking 4 to 2 reads 1 and 3. The product is
    // 64-bit so that large lengths do not overflow.
    int at = int((int64_t(2 * i + 1) * sourceLength) / (2 * int64_t(length)));
    if (mirror) at = sourceLength - 1 - at;
    return source + at;
  }
};

// Reads a source pixel as the destination sees it: monochrome and colour
// convert through the DCs' text and background colours.
class TSourceReader {
public:
  // Keeps a reference to the source canvas, which must outlive the reader. When both surfaces are
  // of the same kind neither flag is set, and At returns the pixel unchanged.
  TSourceReader(const TCanvas& source, const TCanvas& dest) : source_(source) {
    monoToColour_ = source.surface->Monochrome() && !dest.surface->Monochrome();
    colourToMono_ = !source.surface->Monochrome() && dest.surface->Monochrome();
    fore_ = PixelOfColor(dest.dc->state.textColor);
    back_ = PixelOfColor(dest.dc->state.bkColor);
    key_ = PixelOfColor(source.dc->state.bkColor);
  }
  uint32_t At(int x, int y) const {
    const uint32_t p = source_.Get(x, y);
    if (monoToColour_) return (p & kWhitePixel) ? back_ : fore_;
    // A source pixel in the source DC's background colour turns white, and the others turn black.
    // The mask leaves the bits outside kWhitePixel out of the comparison.
    if (colourToMono_) return (p & kWhitePixel) == key_ ? kWhitePixel : 0;
    return p;
  }

private:
  const TCanvas& source_;
  bool monoToColour_, colourToMono_;
  uint32_t fore_, back_, key_;
};

// A blit's axes in canvas pixels: the logical start and length of each side
// through its DC's mapping.
TAxis BlitAxis(const TAxisMap& dest, int x, int w, const TAxisMap& source, int sx, int sw) {
  // Both ends are mapped and then subtracted, instead of scaling the length. Blits that adjoin in
  // logical units thus share the same mapped edge, without gaps from rounding. A mapping that
  // flips the axis gives a negative length, which Normalize later turns into mirroring.
  const int d0 = dest.Map(x), s0 = source.Map(sx);
  return {d0, dest.Map(x + w) - d0, s0, source.Map(sx + sw) - s0};
}

// Visits every visible destination pixel of a blit with its source pixel
// position; the axes are in canvas pixels of either side.
template <typename Visit>
bool ForEachBlitPixel(const TCanvas& dest, TAxis ax, TAxis ay, Visit visit) {
  // An empty blit counts as success. The axes are taken by value, so the caller's copies stay as
  // they were.
  if (!ax.Normalize() || !ay.Normalize()) return true;
  const RECT target{ax.dest, ay.dest, ax.dest + ax.length, ay.dest + ay.length};
  // Clipping only narrows the area visited. Source positions are still counted from the unclipped
  // target, so a partly hidden blit keeps its scale and alignment.
  const TRegion area = dest.clip.Intersect(target);
  for (const RECT& r : area.Rects())
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) visit(x, y, ax.SourceAt(x - target.left), ay.SourceAt(y - target.top));
  return true;
}

// The source pixels a destination pixel covers when a halftone blit shrinks:
// [from, to) of the source axis.
void HalftoneSpan(const TAxis& a, int i, int& from, int& to) {
  // Neighbouring spans meet without gaps: 10 source pixels over 4 give [0,2), [2,5), [5,7) and
  // [7,10).
  int lo = int(int64_t(i) * a.sourceLength / a.length), hi = int(int64_t(i + 1) * a.sourceLength / a.length);
  // On an axis that is enlarged both bounds can be equal. One pixel is the minimum, which also
  // keeps the divisor in HalftoneBlt above zero.
  hi = std::max(hi, lo + 1);
  // Reflects the span within the source and keeps it ascending: [0,2) of 10 becomes [8,10).
  if (a.mirror) std::swap(lo, hi), lo = a.sourceLength - lo, hi = a.sourceLength - hi;
  from = a.source + lo, to = a.source + hi;
}

// HALFTONE shrinking averages the source pixels under each destination pixel,
// so that text and thin lines survive a reduction.
bool HalftoneBlt(const TCanvas& d, TAxis ax, TAxis ay, const TSourceReader& reader) {
  if (!ax.Normalize() || !ay.Normalize()) return true;
  const RECT target{ax.dest, ay.dest, ax.dest + ax.length, ay.dest + ay.length};
  const TRegion area = d.clip.Intersect(target);
  for (const RECT& r : area.Rects())
    for (int y = r.top; y < r.bottom; ++y) {
      int y0, y1;
      HalftoneSpan(ay, y - target.top, y0, y1);
      for (int x = r.left; x < r.right; ++x) {
        int x0, x1;
        HalftoneSpan(ax, x - target.left, x0, x1);
        uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
        for (int qy = y0; qy < y1; ++qy)
          for (int qx = x0; qx < x1; ++qx, ++n) {
            // The pixel is converted before it is summed, so a monochrome source averages into
            // shades between the text and background colours.
            const uint32_t p = reader.At(qx, qy);
            for (int k = 0; k < 4; ++k) sum[k] += (p >> (8 * k)) & 0xFF;
          }
        uint32_t out = 0;
        // Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives 3, where plain division
        // would give 2.
        for (int k = 0; k < 4; ++k) out |= ((sum[k] + n / 2) / n) << (8 * k);
        d.Set(x, y, out);
      }
    }
  return true;
}

// The common path of PatBlt, BitBlt, StretchBlt and MaskBlt. Handles are checked before the test
// for an empty destination canvas, so a bad source or mask fails even when there is nothing to
// draw on.
BOOL RopBlt(HDC dc, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop, HBITMAP mask,
            int mx, int my) {
  TCanvas d = CanvasOf(dc);
  if (!FindDC(dc)) return 0;
  // With a mask, the top byte of rop holds the operation for pixels the mask leaves out. Without
  // one, both codes are the same.
  const BYTE fore = Rop3Index(rop), back = mask ? BYTE(rop >> 24) : fore;
  // The source DC is looked up only when one of the operations reads it, which lets PatBlt pass 0.
  const bool needSource = RopUsesSource(fore) || RopUsesSource(back);
  TCanvas s = needSource ? CanvasOf(src) : TCanvas{};
  if (needSource && !s) return 0;
  TGdiObject* maskObject = mask ? FindGdiObject(mask, OBJ_BITMAP) : nullptr;
  if (mask && !maskObject) return 0;
  if (!d) return 1;
  const TBrushSource brush(*d.dc, d.dc->state.brush);
  std::optional<TSourceReader> reader;
  if (needSource) reader.emplace(s, d);
  const TAxis ax = BlitAxis(d.ax, x, w, s.ax, sx, sw), ay = BlitAxis(d.ay, y, h, s.ay, sy, sh);
  // Averaging applies to a plain copy that shrinks on at least one axis. Lengths are still signed
  // here, hence the absolute values. SRCCOPY reads the source, so the reader is set.
  if (fore == Rop3Index(SRCCOPY) && !mask && d.dc->state.stretchMode == HALFTONE &&
      (std::abs(ax.sourceLength) > std::abs(ax.length) || std::abs(ay.sourceLength) > std::abs(ay.length)))
    return HalftoneBlt(d, ax, ay, *reader);
  const int left = ax.dest, top = ay.dest;
  return ForEachBlitPixel(d, ax, ay, [&](int px, int py, int qx, int qy) {
    BYTE code = fore;
    // The mask is read one to one from (mx, my), counted in canvas pixels from the blit's start.
    // It is neither stretched nor mapped. White selects the foreground operation.
    if (maskObject && !(maskObject->bitmap.surface->Get(mx + px - left, my + py - top) & kWhitePixel)) code = back;
    uint32_t p = 0;
    const POINT device = d.DevicePixel(px, py);
    brush.Sample(device.x, device.y, p);
    const uint32_t sp = reader ? reader->At(qx, qy) : 0;
    d.Set(px, py, Rop3(code, p, sp, d.Get(px, py)));
  });
}

uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }
// Product of two values in 0..255 scaled back to that range, rounded to nearest. A factor of 255
// leaves the other unchanged.
uint32_t Mul255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }
}  // namespace

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  if (RopUsesSource(Rop3Index(rop))) return 0;
  // The destination size stands in for the source size, because a zero source length would make
  // ForEachBlitPixel skip the whole blit.
  return RopBlt(dc, x, y, width, height, 0, 0, 0, width, height, rop, 0, 0, 0);
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  return RopBlt(dc, x, y, width, height, source, sx, sy, width, height, rop, 0, 0, 0);
}

BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop) {
  return RopBlt(dc, x, y, width, height, source, sx, sy, sw, sh, rop, 0, 0, 0);
}

BOOL MaskBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, HBITMAP mask, int mx, int my,
             DWORD rop4) {
  return RopBlt(dc, x, y, width, height, source, sx, sy, width, height, rop4, mask, mx, my);
}

BOOL AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend) {
  TCanvas d = CanvasOf(dc), s = CanvasOf(source);
  // Negative sizes fail here, whereas StretchBlt takes them as mirroring.
  if (!FindDC(dc) || !s || blend.BlendOp != AC_SRC_OVER || width < 0 || height < 0 || sw < 0 || sh < 0) return 0;
  if (!d) return 1;
  const uint32_t sca = blend.SourceConstantAlpha;
  const bool perPixel = blend.AlphaFormat & AC_SRC_ALPHA;
  return ForEachBlitPixel(d, BlitAxis(d.ax, x, width, s.ax, sx, sw), BlitAxis(d.ay, y, height, s.ay, sy, sh),
                          [&](int px, int py, int qx, int qy) {
                            const uint32_t sp = s.Get(qx, qy), dp = d.Get(px, py);
                            uint32_t out = 0;
                            // Premultiplied source: dest = src * sca + dest * (1 - srcAlpha * sca).
                            const uint32_t srcAlpha = perPixel ? Mul255(Channel(sp, 24), sca) : sca;
                            for (int shift = 0; shift < 32; shift += 8) {
                              const uint32_t sc = Channel(sp, shift);
                              // With a constant alpha of 128 and no per-pixel alpha, source 200
                              // over destination 100 gives 100 + 50 = 150. The alpha byte is
                              // blended by the same formula.
                              const uint32_t v = Mul255(sc, sca) + Mul255(Channel(dp, shift), 255 - srcAlpha);
                              // A source channel larger than its alpha can push the sum past 255.
                              // Without the limit it would spill into the next channel.
                              out |= std::min(v, 255u) << shift;
                            }
                            d.Set(px, py, out);
                          });
}

BOOL TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                    UINT transparent) {
  TCanvas d = CanvasOf(dc), s = CanvasOf(source);
  if (!FindDC(dc) || !s || width < 0 || height < 0 || sw < 0 || sh < 0) return 0;
  if (!d) return 1;
  const TSourceReader reader(s, d);
  const uint32_t key = PixelOfColor(transparent);
  return ForEachBlitPixel(d, BlitAxis(d.ax, x, width, s.ax, sx, sw), BlitAxis(d.ay, y, height, s.ay, sy, sh),
                          [&](int px, int py, int qx, int qy) {
                            const uint32_t p = s.Get(qx, qy);
                            // The key is compared with the raw source pixel, and the converted one
                            // is written. Comparing after conversion would test the destination's
                            // text and background colours instead.
                            if ((p & kWhitePixel) != key) d.Set(px, py, reader.At(qx, qy));
                          });
}

namespace {
// Keeps the high byte of each 16-bit channel, so 0x8000 becomes 0x80. Blue is the lowest byte and
// alpha the highest.
uint32_t VertexPixel(const TRIVERTEX& v) {
  return uint32_t(v.Blue >> 8) | uint32_t(v.Green >> 8) << 8 | uint32_t(v.Red >> 8) << 16 |
         uint32_t(v.Alpha >> 8) << 24;
}
// Channel-wise a + (b - a) * t / n.
uint32_t Mix(uint32_t a, uint32_t b, int64_t t, int64_t n) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int64_t ca = Channel(a, shift), cb = Channel(b, shift);
    // Signed arithmetic lets a channel fall as well as rise: 200 to 100 at step 1 of 4 gives 175.
    // As t stays below n, the last pixel stops short of the end colour: 0 to 255 over 4 pixels
    // gives 0, 63, 127, 191.
    out |= uint32_t(ca + (cb - ca) * t / n) << shift;
  }
  return out;
}

void GradientRect(const TCanvas& c, const TRIVERTEX& a, const TRIVERTEX& b, bool vertical) {
  // The vertices may come in either order; the gradient starts from the one with the smaller
  // coordinate along its direction.
  const TRIVERTEX& first = (vertical ? a.y <= b.y : a.x <= b.x) ? a : b;
  const TRIVERTEX& last = &first == &a ? b : a;
  const RECT r = c.ToCanvas(RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  // The length is that of the full rectangle, so clipping does not shift the colours.
  const int64_t n = vertical ? r.bottom - r.top : r.right - r.left;
  if (n <= 0) return;
  const uint32_t from = VertexPixel(first), to = VertexPixel(last);
  const TRegion area = c.clip.Intersect(r);
  for (const RECT& part : area.Rects())
    for (int y = part.top; y < part.bottom; ++y)
      for (int x = part.left; x < part.right; ++x) c.Set(x, y, Mix(from, to, vertical ? y - r.top : x - r.left, n));
}

void GradientTriangle(const TCanvas& c, const TRIVERTEX& a, const TRIVERTEX& b, const TRIVERTEX& v3) {
  const double ax = c.X(a.x), ay = c.Y(a.y), bx = c.X(b.x), by = c.Y(b.y), cx = c.X(v3.x), cy = c.Y(v3.y);
  // Twice the signed area. The weights below are divided by it, so its sign cancels and both
  // windings work. Zero means the corners lie on one line.
  const double area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
  if (area == 0) return;
  const TRIVERTEX* v[3] = {&a, &b, &v3};
  // The added 1 is needed because a RECT excludes its right and bottom edges.
  const RECT box{int(std::min({ax, bx, cx})), int(std::min({ay, by, cy})), int(std::max({ax, bx, cx})) + 1,
                 int(std::max({ay, by, cy})) + 1};
  const TRegion visible = c.clip.Intersect(box);
  for (const RECT& part : visible.Rects())
    for (int y = part.top; y < part.bottom; ++y)
      for (int x = part.left; x < part.right; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        // Weight of each corner at the pixel's centre. For corners (0,0), (4,0), (0,4), pixel
        // (0,0) gets 0.75, 0.125 and 0.125. A negative weight means the centre is outside; a
        // centre exactly on an edge is drawn.
        const double w0 = ((bx - px) * (cy - py) - (cx - px) * (by - py)) / area;
        const double w1 = ((cx - px) * (ay - py) - (ax - px) * (cy - py)) / area;
        const double w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        const double w[3] = {w0, w1, w2};
        double ch[4] = {0, 0, 0, 0};
        for (int i = 0; i < 3; ++i) {
          ch[0] += w[i] * (v[i]->Blue >> 8), ch[1] += w[i] * (v[i]->Green >> 8);
          ch[2] += w[i] * (v[i]->Red >> 8), ch[3] += w[i] * (v[i]->Alpha >> 8);
        }
        uint32_t out = 0;
        for (int k = 0; k < 4; ++k) out |= uint32_t(std::clamp(ch[k] + 0.5, 0.0, 255.0)) << (8 * k);
        c.Set(x, y, out);
      }
}
}  // namespace

BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, ULONG vertexCount, const void* meshes, ULONG meshCount,
                  ULONG mode) {
  if (!FindDC(dc) || !vertices || !meshes || mode > GRADIENT_FILL_TRIANGLE) return 0;
  TCanvas c = CanvasOf(dc);
  for (ULONG i = 0; i < meshCount; ++i) {
    if (mode == GRADIENT_FILL_TRIANGLE) {
      const GRADIENT_TRIANGLE& t = static_cast<const GRADIENT_TRIANGLE*>(meshes)[i];
      // Indices are checked mesh by mesh, even without a canvas to draw on. Meshes before a bad
      // one have already been drawn when the call fails.
      if (t.Vertex1 >= vertexCount || t.Vertex2 >= vertexCount || t.Vertex3 >= vertexCount) return 0;
      if (c) GradientTriangle(c, vertices[t.Vertex1], vertices[t.Vertex2], vertices[t.Vertex3]);
    } else {
      const GRADIENT_RECT& r = static_cast<const GRADIENT_RECT*>(meshes)[i];
      if (r.UpperLeft >= vertexCount || r.LowerRight >= vertexCount) return 0;
      if (c) GradientRect(c, vertices[r.UpperLeft], vertices[r.LowerRight], mode == GRADIENT_FILL_RECT_V);
    }
  }
  return 1;
}
