/*
 * Supplies the icon for a message kind, drawing three of them pixel by pixel. Each pixel function
 * measures signed distances from the pixel's centre to simple shapes, Coverage() turns them into
 * soft edges, and Shaded() mixes shape, glyph and light into one colour. MessageBoxIcon() passes
 * the fitting function to CreateDrawnIcon() and keeps the handle.
 */
#include "MessageIcons.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include "WinGdi.h"
#include "WinIcons.h"

namespace {
// Distances are negative inside a shape, and the edge fades over one pixel: -0.2 gives 0.7.
double Coverage(double distance) { return distance <= -0.5 ? 1.0 : distance >= 0.5 ? 0.0 : 0.5 - distance; }
uint32_t Shaded(double shape, double glyph, const uint8_t dark[3], const uint8_t bright[3], uint8_t ink, double light) {
  if (shape <= 0) return 0;
  uint32_t p = uint32_t(std::lround(255 * shape)) << 24;
  // Channels go red, green, blue below the alpha byte. For dark 10, bright 70 and light 0.5 the
  // base is 40, and a glyph of 1 replaces it with ink.
  for (int c = 0; c < 3; ++c) {
    const double base = dark[c] + (bright[c] - dark[c]) * light;
    p |= uint32_t(std::lround(base + (ink - base) * glyph)) << (16 - 8 * c);
  }
  return p;
}
uint32_t QuestionPixel(int x, int y) {
  const double cx = x + 0.5 - 16, cy = y + 0.5 - 16;
  const double disc = Coverage(std::sqrt(cx * cx + cy * cy) - 15);
  // A hook: the ring's upper part and its right side down to the stem.
  const double ring = std::fabs(std::sqrt(cx * cx + (cy + 4) * (cy + 4)) - 5.5) - 2.1;
  // The sign flip makes angles grow upward from the right, so the limit of -1.1 (about -63
  // degrees) cuts off only the ring's lower left part.
  const double angle = std::atan2(-(cy + 4), cx);
  const double hook = angle >= -1.1 ? Coverage(ring) : 0.0;
  const double stem = std::min(Coverage(std::fabs(cx) - 2.1), Coverage(std::fabs(cy - 3.5) - 2.5));
  const double dot = Coverage(std::sqrt(cx * cx + (cy - 9.5) * (cy - 9.5)) - 2.5);
  static const uint8_t dark[] = {10, 70, 170}, bright[] = {70, 140, 235};
  return Shaded(disc, std::max({hook, stem, dot}), dark, bright, 255, std::clamp(0.5 - (cx + cy) / 64, 0.0, 1.0));
}
uint32_t ErrorPixel(int x, int y) {
  const double cx = x + 0.5 - 16, cy = y + 0.5 - 16;
  const double disc = Coverage(std::sqrt(cx * cx + cy * cy) - 15);
  const double within = Coverage(std::max(std::fabs(cx), std::fabs(cy)) - 7.5);
  // The distance to the nearer diagonal gives arms 2.2 pixels to each side, and the square trims
  // their ends.
  const double cross =
      std::min(within, Coverage(std::min(std::fabs(cx - cy), std::fabs(cx + cy)) / std::sqrt(2.0) - 2.2));
  static const uint8_t dark[] = {170, 20, 20}, bright[] = {240, 80, 70};
  return Shaded(disc, cross, dark, bright, 255, std::clamp(0.5 - (cx + cy) / 64, 0.0, 1.0));
}
uint32_t WarningPixel(int x, int y) {
  const double px = x + 0.5, py = y + 0.5;
  // Inside the triangle (16,2) (30.5,29.5) (1.5,29.5): the largest of the signed edge distances.
  auto edge = [&](double ax, double ay, double bx, double by) {
    // Dividing by the edge's length gives pixels, and this order of corners makes the inside
    // negative: (16,20) is -9.5 from the bottom edge. Reversed corners would flip the sign.
    const double ex = bx - ax, ey = by - ay, length = std::sqrt(ex * ex + ey * ey);
    return ((px - ax) * ey - (py - ay) * ex) / length;
  };
  const double inside = std::max({edge(16, 2, 30.5, 29.5), edge(30.5, 29.5, 1.5, 29.5), edge(1.5, 29.5, 16, 2)});
  const double shape = Coverage(inside);
  const double cx = px - 16;
  const double stem = std::min(Coverage(std::fabs(cx) - 1.8), Coverage(std::fabs(py - 16.5) - 5.5));
  const double dot = Coverage(std::sqrt(cx * cx + (py - 25.5) * (py - 25.5)) - 2.2);
  static const uint8_t dark[] = {225, 170, 10}, bright[] = {255, 225, 90};
  return Shaded(shape, std::max(stem, dot), dark, bright, 0, std::clamp(0.5 - (px + py - 32) / 64, 0.0, 1.0));
}

}  // namespace

HICON MessageBoxIcon(TMessageBoxKind kind) {
  static std::map<TMessageBoxKind, HICON> drawn;
  switch (kind) {
    case TMessageBoxKind::Information: return LoadIconA(0, (const char*)IDI_INFORMATION);
    case TMessageBoxKind::None: return 0;
    default: break;
  }
  // A first request inserts 0 and draws the icon. The handle is shared by later calls, so callers
  // must not destroy it.
  HICON& icon = drawn[kind];
  if (!icon)
    icon = CreateDrawnIcon(32, kind == TMessageBoxKind::Confirmation ? QuestionPixel
                               : kind == TMessageBoxKind::Error      ? ErrorPixel
                                                                     : WarningPixel);
  return icon;
}
