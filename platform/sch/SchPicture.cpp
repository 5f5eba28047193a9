#include "SchPicture.h"
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>
#include "Graphics.h"
#include "SysUtils.h"
#include "WinFileWriter.h"
#include "WinPng.h"

namespace {

// 25000 units a pixel: the library's grid of 1000000 units is 40 pixels.
constexpr int kSchPictureUnitsPerPixel = 25000;
constexpr int kSchPictureMargin = 48;
// The caption may widen a small symbol's picture up to this; a longer one is
// cut, as every text is cut to the picture it is drawn in.
constexpr int kSchPictureCaptionWidth = 640;

// The text as it fits in room pixels: whole, or its longest beginning that
// fits with "..." after it, as the viewer cuts its labels. No character is
// narrower than a pixel nor longer than four bytes, so however long the text,
// no more of it than the room holds is measured or drawn.
std::string SchPictureFitted(TCanvas* c, const std::string& text, int room) {
  static const std::string kEllipsis = "...";
  room = std::max(room, 0);
  const std::string head = text.substr(0, std::min(text.size(), size_t(room) * 4 + 4));
  if (head.size() == text.size() && c->TextWidth(text) <= room) return text;
  size_t fitting = 0, tooLong = head.size() + 1;  // bytes that fit with the ellipsis; bytes that do not
  while (tooLong - fitting > 1) {
    const size_t mid = fitting + (tooLong - fitting) / 2;
    if (c->TextWidth(head.substr(0, mid) + kEllipsis) <= room) fitting = mid;
    else tooLong = mid;
  }
  while (fitting > 0 && fitting < head.size() && (static_cast<unsigned char>(head[fitting]) & 0xC0) == 0x80)
    --fitting;  // not inside a character
  return head.substr(0, fitting) + kEllipsis;
}

struct TSchPictureBounds {
  int left = INT_MAX, top = INT_MIN, right = INT_MIN, bottom = INT_MAX;  // y up
  void Add(int x, int y) {
    left = std::min(left, x), right = std::max(right, x);
    bottom = std::min(bottom, y), top = std::max(top, y);
  }
  bool Empty() const { return left > right; }
};

int SchPictureInt(HRESULT (ISch_GraphicalObject::*get)(int32_t&), ISch_GraphicalObject* o, int fallback = 0) {
  int32_t v = fallback;
  return Succeeded((o->*get)(v)) ? v : fallback;
}

// Where a pin's far end lies: Length out from its location in its orientation.
void SchPicturePinEnd(ISch_Pin* pin, int& x, int& y) {
  int32_t length = 0, orientation = 0;
  pin->GetLocation(x, y);
  pin->GetLength(length);
  pin->GetOrientation(orientation);
  static constexpr int kDx[] = {1, 0, -1, 0}, kDy[] = {0, 1, 0, -1};
  x += kDx[orientation & 3] * length;
  y += kDy[orientation & 3] * length;
}

std::vector<TPoint> SchPictureVertices(ISch_Polyline* p) {
  std::vector<TPoint> points;
  int32_t n = 0;
  p->GetVerticesCount(n);
  for (int32_t i = 0; i < n; ++i) {
    int32_t x = 0, y = 0;
    if (Succeeded(p->GetVertex(i, x, y))) points.push_back({x, y});
  }
  return points;
}

// The places a child reaches, in library units.
void SchPictureReach(ISch_BasicContainer* child, TSchPictureBounds& b) {
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  if (auto pin = TIntf<ISch_BasicContainer>(child).As<ISch_Pin>()) {
    pin->GetLocation(x, y);
    b.Add(x, y);
    SchPicturePinEnd(pin.Get(), x, y);
    b.Add(x, y);
  } else if (auto r = TIntf<ISch_BasicContainer>(child).As<ISch_Rectangle>()) {
    r->GetLocation(x, y), r->GetCorner(cx, cy);
    b.Add(x, y), b.Add(cx, cy);
  } else if (auto l = TIntf<ISch_BasicContainer>(child).As<ISch_Line>()) {
    l->GetLocation(x, y), l->GetCorner(cx, cy);
    b.Add(x, y), b.Add(cx, cy);
  } else if (auto e = TIntf<ISch_BasicContainer>(child).As<ISch_Ellipse>()) {
    int32_t rx = 0, ry = 0;
    e->GetLocation(x, y), e->GetRadius(rx), e->GetSecondaryRadius(ry);
    b.Add(x - rx, y - ry), b.Add(x + rx, y + ry);
  } else {
    TIntf<ISch_Polyline> p = TIntf<ISch_BasicContainer>(child).As<ISch_Polyline>();
    if (!p) p = TIntf<ISch_Polyline>(TIntf<ISch_BasicContainer>(child).As<ISch_Polygon>().Get());
    if (p)
      for (const TPoint& v : SchPictureVertices(p.Get())) b.Add(v.x, v.y);
  }
}

class TSchPicturePainter {
public:
  // The bounds' top left lands at origin, scale pixels a library unit.
  // The pins' texts are cut to textRoom pixels, the width they are drawn in.
  TSchPicturePainter(TCanvas* canvas, const TSchPictureBounds& b, TPoint origin, double scale, int textRoom)
      : c_(canvas), b_(b), origin_(origin), scale_(scale), textRoom_(textRoom) {}
  TPoint At(int x, int y) const {
    return {origin_.x + int((double(x) - b_.left) * scale_), origin_.y + int((double(b_.top) - y) * scale_)};
  }
  void Pen(ISch_GraphicalObject* o) {
    static constexpr int kWidths[] = {1, 2, 3, 5};
    static constexpr TPenStyle kStyles[] = {TPenStyle::psSolid, TPenStyle::psDash, TPenStyle::psDot};
    int width = std::clamp(SchPictureInt(&ISch_GraphicalObject::GetLineWidth, o), 0, 3);
    int style = std::clamp(SchPictureInt(&ISch_GraphicalObject::GetLineStyle, o), 0, 2);
    c_->Pen()->SetColor(TColor(SchPictureInt(&ISch_GraphicalObject::GetColor, o)));
    // Dashes are drawn one pixel wide, as the platform's pens draw them.
    c_->Pen()->SetWidth(style ? 1 : kWidths[width]);
    c_->Pen()->SetStyle(kStyles[style]);
  }
  void Fill(ISch_GraphicalObject* o) {
    bool solid = false;
    o->GetIsSolid(solid);
    c_->Brush()->SetStyle(solid ? TBrushStyle::bsSolid : TBrushStyle::bsClear);
    if (solid) c_->Brush()->SetColor(TColor(SchPictureInt(&ISch_GraphicalObject::GetAreaColor, o)));
  }
  void Draw(ISch_BasicContainer* child) {
    TIntf<ISch_BasicContainer> h(child);
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    if (auto r = h.As<ISch_Rectangle>()) {
      r->GetLocation(x, y), r->GetCorner(cx, cy);
      Pen(r.Get()), Fill(r.Get());
      TPoint a = At(std::min(x, cx), std::max(y, cy)), z = At(std::max(x, cx), std::min(y, cy));
      c_->Rectangle(a.x, a.y, z.x + 1, z.y + 1);
    } else if (auto l = h.As<ISch_Line>()) {
      l->GetLocation(x, y), l->GetCorner(cx, cy);
      Pen(l.Get());
      Segment(At(x, y), At(cx, cy));
    } else if (auto e = h.As<ISch_Ellipse>()) {
      int32_t rx = 0, ry = 0;
      e->GetLocation(x, y), e->GetRadius(rx), e->GetSecondaryRadius(ry);
      Pen(e.Get()), Fill(e.Get());
      TPoint a = At(x - rx, y + ry), z = At(x + rx, y - ry);
      c_->Ellipse(a.x, a.y, z.x + 1, z.y + 1);
    } else if (auto p = h.As<ISch_Polyline>()) {
      Pen(p.Get());
      c_->Polyline(Screen(SchPictureVertices(p.Get())));
    } else if (auto g = h.As<ISch_Polygon>()) {
      Pen(g.Get()), Fill(g.Get());
      c_->Polygon(Screen(SchPictureVertices(g.Get())));
    } else if (auto pin = h.As<ISch_Pin>()) DrawPin(pin.Get());
  }

private:
  void Segment(TPoint a, TPoint z) {
    c_->MoveTo(a.x, a.y);
    c_->LineTo(z.x, z.y);
    c_->SetPixel(z.x, z.y, c_->Pen()->Color());  // the last pixel too, as the editor draws it
  }
  std::vector<TPoint> Screen(const std::vector<TPoint>& points) const {
    std::vector<TPoint> out;
    for (const TPoint& v : points) out.push_back(At(v.x, v.y));
    return out;
  }
  // The pin's line, its designator above the line outside the body and its
  // name beside its body end.
  void DrawPin(ISch_Pin* pin) {
    int32_t x = 0, y = 0, orientation = 0, ex = 0, ey = 0;
    pin->GetLocation(x, y);
    pin->GetOrientation(orientation);
    SchPicturePinEnd(pin, ex, ey);
    c_->Pen()->SetColor(clBlack);
    c_->Pen()->SetWidth(1);
    c_->Pen()->SetStyle(TPenStyle::psSolid);
    TPoint a = At(x, y), z = At(ex, ey);
    Segment(a, z);
    WideString name, designator;
    pin->GetName(name);
    pin->GetDesignator(designator);
    c_->Brush()->SetStyle(TBrushStyle::bsClear);
    c_->Font()->SetColor(clBlack);
    const std::string d = SchPictureFitted(c_, WideToUtf8(designator), textRoom_),
                      n = SchPictureFitted(c_, WideToUtf8(name), textRoom_);
    const int dh = c_->TextHeight(d), dw = c_->TextWidth(d), nw = c_->TextWidth(n), nh = c_->TextHeight(n);
    const bool across = (orientation & 1) == 0;  // a horizontal pin
    if (across) {
      c_->TextOut((a.x + z.x - dw) / 2, a.y - dh - 1, d);
      c_->Font()->SetColor(clNavy);
      c_->TextOut(orientation == 2 ? a.x + 3 : a.x - nw - 3, a.y - nh / 2, n);
    } else {
      c_->TextOut(a.x + 3, (a.y + z.y - dh) / 2, d);
      c_->Font()->SetColor(clNavy);
      c_->TextOut(a.x - nw / 2, orientation == 3 ? a.y - nh - 2 : a.y + 2, n);
    }
  }
  TCanvas* c_;
  TSchPictureBounds b_;
  TPoint origin_;
  double scale_;
  int textRoom_;
};

// The children of the component's current part (objects of no part, 0, show
// in all), the symbol first and its pins over it, as the library editor shows them.
std::vector<TIntf<ISch_BasicContainer>> SchPictureShown(ISch_Component* component, TSchPictureBounds& bounds) {
  int32_t count = 0, part = 1;
  component->GetChildCount(count);
  component->GetCurrentPartId(part);
  std::vector<TIntf<ISch_BasicContainer>> shown;
  for (int32_t i = 0; i < count; ++i) {
    TIntf<ISch_BasicContainer> child;
    if (!Succeeded(component->GetChild(i, child.Put())) || !child) continue;
    int32_t owner = 0;
    if (auto* g = dynamic_cast<ISch_GraphicalObject*>(child.Get())) g->GetOwnerPartId(owner);
    if (owner != 0 && part != 0 && owner != part) continue;
    SchPictureReach(child.Get(), bounds);
    shown.push_back(child);
  }
  if (bounds.Empty()) bounds.Add(0, 0);
  std::stable_partition(shown.begin(), shown.end(), [](auto& child) { return !child.template As<ISch_Pin>(); });
  return shown;
}

}  // namespace

bool WriteSchComponentPicture(ISch_Component* component, const std::string& pngPath, std::string& error) {
  if (!component) {
    error = "no component";
    return false;
  }
  TSchPictureBounds bounds;
  const auto shown = SchPictureShown(component, bounds);
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  // The caption line above the symbol: the library reference and designator.
  WideString libRef, designator;
  component->GetLibReference(libRef);
  component->GetDesignatorText(designator);
  const int width = (bounds.right - bounds.left) / kSchPictureUnitsPerPixel + 2 * kSchPictureMargin + 1;
  const int height = (bounds.top - bounds.bottom) / kSchPictureUnitsPerPixel + 2 * kSchPictureMargin + 1;
  TCanvas* probe = bitmap.Canvas();
  const std::string caption = SchPictureFitted(probe, WideToUtf8(libRef) + "  " + WideToUtf8(designator),
                                               std::max(width, kSchPictureCaptionWidth) - 16);
  bitmap.SetSize(std::max(width, probe->TextWidth(caption) + 16), height);
  TCanvas* c = bitmap.Canvas();
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  c->Brush()->SetColor(clWhite);
  c->FillRect(TRect{0, 0, bitmap.Width(), bitmap.Height()});
  c->Font()->SetColor(clBlack);
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  c->TextOut(8, 6, caption);
  TSchPicturePainter painter(c, bounds, {kSchPictureMargin, kSchPictureMargin}, 1.0 / kSchPictureUnitsPerPixel,
                             bitmap.Width());
  for (auto& child : shown) painter.Draw(child.Get());

  std::vector<uint8_t> rgb(size_t(bitmap.Width()) * size_t(bitmap.Height()) * 3);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const auto* row = static_cast<const uint8_t*>(bitmap.ScanLine(y));
    for (int x = 0; x < bitmap.Width(); ++x) {
      uint8_t* out = &rgb[(size_t(y) * size_t(bitmap.Width()) + size_t(x)) * 3];
      out[0] = row[x * 4 + 2], out[1] = row[x * 4 + 1], out[2] = row[x * 4];
    }
  }
  TReplacingFile file(pngPath);
  const bool ok =
      file.Stream() && WritePngRgb(file.Stream(), bitmap.Width(), bitmap.Height(), rgb.data()) && file.Commit();
  if (!ok) error = "cannot write " + pngPath;
  return ok;
}

void DrawSchComponent(TCanvas* canvas, ISch_Component* component, const TRect& area) {
  if (!canvas || !component) return;
  TSchPictureBounds bounds;
  const auto shown = SchPictureShown(component, bounds);
  // The pins' texts lie outside the bounds: a margin of two text heights keeps
  // them in the area, as far as a quarter of a small area allows.
  const int margin =
      std::min<int>(canvas->TextHeight("Wg") * 2 + 4, std::min(area.right - area.left, area.bottom - area.top) / 4);
  const int width = std::max(1, int(area.right - area.left) - 2 * margin);
  const int height = std::max(1, int(area.bottom - area.top) - 2 * margin);
  const double spanX = std::max(1.0, double(bounds.right) - bounds.left);
  const double spanY = std::max(1.0, double(bounds.top) - bounds.bottom);
  const double scale = std::min(width / spanX, height / spanY);
  const TPoint origin{int(area.left + margin + (width - spanX * scale) / 2),
                      int(area.top + margin + (height - spanY * scale) / 2)};
  TSchPicturePainter painter(canvas, bounds, origin, scale, int(area.right - area.left));
  for (auto& child : shown) painter.Draw(child.Get());
}
