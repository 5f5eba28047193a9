/*
 * Paints a chart into an image of its own: stacked waveform panes, a pole-zero plane or a table,
 * chosen by the chart's kind. The painter takes the layout first, then finds the data range,
 * widens it to something drawable, builds axes from it and paints the frame, the data and the
 * legend in that order, so that curves lie over the grid. Waveforms are read through a bounded
 * sample, the same one for measuring and for drawing, so the range fits what is drawn. Lines are
 * cut to the plot before they are stroked.
 */
#include "ChartRenderer.h"

#include "ChartLayout.h"
#include "FontRenderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The margins hold the text: 80 pixels on the left for Y labels, 180 on the right for the legend,
// 70 below for X labels and title. Waveform panes take only the left and right edges from PlotArea
// and work out their own heights.
constexpr int ImageWidth = 800, ImageHeight = 500;
constexpr TRect PlotArea{80, 44, 620, 430};
constexpr TColor White{255, 255, 255}, Black{0, 0, 0}, GridGrey{200, 200, 200}, MinorGrey{232, 232, 232},
    AxisGrey{120, 120, 120};
constexpr TColor Palette[] = {{31, 119, 180}, {214, 39, 40},   {44, 160, 44},   {255, 127, 14}, {148, 103, 189},
                              {140, 86, 75},  {227, 119, 194}, {127, 127, 127}, {188, 189, 34}, {23, 190, 207}};
constexpr size_t PaletteSize = sizeof Palette / sizeof Palette[0];

// Starts inverted, so the first finite value sets both ends and a range that got none reports
// itself empty.
struct TRange {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void Add(double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool Empty() const { return !(lo <= hi); }
};

struct TTick {
  double value;
  bool labelled;
};

// An axis maps data values to pixels, logarithmically when asked.
struct TAxis {
  double lo, hi;
  bool log;
  int p0, p1;  // pixels of lo and hi
  // On a log axis from 1 to 1000 over pixels 80 to 619, the value 10 is a third of the way: 80 +
  // 539 / 3 = 259.7. Y axes pass the bottom pixel as p0, which makes larger values go up. The ends
  // must differ, and be positive when logarithmic; Settle prepares ranges for that.
  double Pixel(double v) const {
    const double t = log ? (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo)) : (v - lo) / (hi - lo);
    return p0 + t * (p1 - p0);
  }
  // Tells whether the value has a pixel at all, not whether it lies inside the plot: values out of
  // range pass and are cut by AddSegment.
  bool Shows(double v) const { return std::isfinite(v) && (!log || v > 0); }
};

double NiceStep(double span, int targetTicks) {
  // Rounds to 1, 2, 5 or 10 times a power of ten. A span of 5.5 over 6 ticks gives 0.917, which is
  // 9.17 times 0.1 and so becomes a step of 1.
  const double raw = span / targetTicks;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double fraction = raw / magnitude;
  const double nice = fraction < 1.5 ? 1 : fraction < 3 ? 2 : fraction < 7 ? 5 : 10;
  return nice * magnitude;
}

// Widens a range to something drawable: nonempty, nonzero width, positive
// when logarithmic.
void Settle(TRange& range, bool log, bool pad) {
  if (range.Empty()) range = log ? TRange{1, 10} : TRange{0, 1};
  // A span beyond the doubles would turn every pixel into NaN.
  constexpr double Widest = std::numeric_limits<double>::max() / 4;
  range.lo = std::max(range.lo, -Widest);
  range.hi = std::min(range.hi, Widest);
  if (log) {
    // A single value gets room around it: 100 becomes 10 to 1000 on a log axis; on a linear one 5
    // becomes 4.5 to 5.5, and 0 becomes -1 to 1.
    if (range.hi <= range.lo) {
      range.lo /= 10;
      range.hi *= 10;
    } else if (pad) {
      // Padding by a factor adds equal distances at both ends of a log axis: 1 to 10000 gives
      // 10^0.2 = 1.585, hence 0.631 to 15849. The linear branch adds 5% of the span instead, so 0
      // to 10 becomes -0.5 to 10.5.
      const double factor = std::pow(range.hi / range.lo, 0.05);
      range.lo /= factor;
      range.hi *= factor;
    }
    return;
  }
  if (range.hi <= range.lo) {
    const double d = range.lo == 0 ? 1 : std::abs(range.lo) * 0.1;
    range.lo -= d;
    range.hi += d;
  } else if (pad) {
    const double d = (range.hi - range.lo) * 0.05;
    range.lo -= d;
    range.hi += d;
  }
}

std::vector<TTick> LinearTicks(double lo, double hi, double& step) {
  step = NiceStep(hi - lo, 6);
  std::vector<TTick> ticks;
  // Each tick is a multiple of the step, not a running sum, so rounding errors do not build up.
  // The tolerance of a billionth of a step keeps ticks that fall on the ends of the range.
  for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; ++k) {
    const double v = std::abs(k) < 0.5 ? 0.0 : k * step;
    ticks.push_back({v, true});
    // Also ends the loop when the span is so small beside the values that k is too large for
    // adding 1 to change it.
    if (ticks.size() > 50) break;
  }
  return ticks;
}

std::vector<TTick> LogTicks(double lo, double hi) {
  std::vector<TTick> ticks;
  const int first = static_cast<int>(std::floor(std::log10(lo))), last = static_cast<int>(std::ceil(std::log10(hi)));
  const int decades = last - first;
  // Over many decades only every n-th decade is marked, so labels never crowd.
  const int every = std::max(1, (decades + 7) / 8);
  // From 20 to 20000 there are 4 decades counted outwards, so 2 to 9 times each power of ten get
  // unlabelled ticks and 100, 1000 and 10000 get labels. Up to two decades, the 2s and 5s are
  // labelled too. Twelve decades give (12 + 7) / 8 = 2: every second power of ten and nothing
  // between.
  const bool minor = decades <= 8, fewDecades = decades <= 2;
  for (int e = first; e <= last; ++e) {
    if ((e - first) % every != 0 && !minor) continue;
    for (int m = 1; m <= (minor ? 9 : 1); ++m) {
      const double v = m * std::pow(10.0, e);
      if (v < lo * (1 - 1e-9) || v > hi * (1 + 1e-9)) continue;
      ticks.push_back({v, m == 1 || (fewDecades && (m == 2 || m == 5))});
    }
  }
  return ticks;
}

// A drawn waveform of a pane. Its points are not copied: they are read from
// the waveform twice, once for the range and once to draw, so that a long
// run's chart costs the image and one column of values at a time.
struct TSeries {
  const TWaveform* wave;
  TColor color;
  size_t count;  // points the X axis can show
};

// Calls visit(x, y) for each point of the sample of the wave that the X axis
// can show, in order.
template <class TVisit>
void ForEachPoint(const TWaveform& wave, TQuantity quantity, bool logX, size_t points, TVisit visit) {
  // The whole column of values is computed before any point is skipped, so a phase is unwrapped
  // over the points left of a log axis as well. Those points are left out entirely and do not
  // reach visit as gaps.
  const TPointSample sample = TPointSample::Of(wave.Size(), points);
  const std::vector<double> values = QuantityValues(quantity, wave, sample);
  for (size_t k = 0; k < values.size(); ++k) {
    const double vx = wave.X(sample.At(k));
    if (logX && !(vx > 0)) continue;
    visit(vx, values[k]);
  }
}

constexpr int kPaneGap = 16, kLegendGap = 14, kTableMargin = 24;
// The widest name and value column of a table.
constexpr int kTableNameWidth = 600, kTableValueWidth = 300;
constexpr double kLineWidth = 1.5;

class TChartPainter {
public:
  TChartPainter(const TViewerChart& chart, size_t points)
      : chart_(chart), layout_(LayoutChart(chart)), font_(12), titleFont_(16, font_), points_(points) {}

  RasterImage Paint() {
    switch (chart_.kind) {
      case TChartKind::Table: return PaintTable();
      case TChartKind::PoleZero: return PaintPoleZero();
      case TChartKind::Waveform: break;
    }
    return PaintWaveforms();
  }

private:
  // The heading, and the subtitle under it; the top of what follows.
  int PaintHeadings(RasterImage& image) {
    // The returned heights are where the content starts, so the image must have its final width
    // before this is called. Without a subtitle that is 44, the top of PlotArea.
    const int room = image.Width() - 2 * kTableMargin;
    titleFont_.Draw(image, image.Width() / 2, 12, titleFont_.Fitted(layout_.heading, room), Black, TAlign::Center);
    if (layout_.subtitle.empty()) return 44;
    font_.Draw(image, image.Width() / 2, 34, font_.Fitted(layout_.subtitle, room), AxisGrey, TAlign::Center);
    return 58;
  }

  RasterImage PaintWaveforms() {
    const int panes = static_cast<int>(layout_.panes.size());
    RasterImage image(ImageWidth, panes > 1 ? ImageHeight + 200 : ImageHeight, White);
    const int top = PaintHeadings(image), bottom = image.Height() - 70;
    // Two panes without a subtitle share (630 - 44 - 16) / 2 = 285 pixels each. LayoutPanes gives
    // a waveform chart at least one pane, so the divisor is not zero.
    const int paneHeight = (bottom - top - (panes - 1) * kPaneGap) / panes;
    const bool logX = layout_.logX;

    // The X range is shared by every pane.
    TRange xr;
    for (const TWaveform* wave : layout_.drawn) {
      const TPointSample sample = TPointSample::Of(wave->Size(), points_);
      for (size_t k = 0; k < sample.Count(); ++k)
        if (const double x = wave->X(sample.At(k)); !logX || x > 0) xr.Add(x);
    }
    const TXAxis& xa = chart_.xAxis;
    // The chart's own range counts only when it is not empty, and on a log axis only when it is
    // positive; otherwise the data's range stands. This is how the zeros set by FitWaveforms bring
    // back the full data.
    if (xa.minimum < xa.maximum && (!logX || xa.minimum > 0)) xr = {xa.minimum, xa.maximum};
    Settle(xr, logX, chart_.fourier);  // spectral lines keep off the frame

    for (int i = 0; i < panes; ++i) {
      const TPaneLayout& pane = layout_.panes[static_cast<size_t>(i)];
      const int paneTop = top + i * (paneHeight + kPaneGap);
      const TRect area{PlotArea.left, paneTop, PlotArea.right, paneTop + paneHeight};
      std::vector<TSeries> series;
      TRange yr;
      for (const TWaveform* wave : layout_.drawn) {
        // The colour follows the number of series kept so far, so a skipped waveform uses none up.
        // Whether one is kept depends on its X values alone, so a waveform has the same colour in
        // the magnitude and the phase pane, and the legend of the first pane serves both.
        TSeries s{wave, Palette[series.size() % PaletteSize], 0};
        ForEachPoint(*wave, pane.quantity, logX, points_, [&](double, double vy) {
          ++s.count;
          if (!pane.logY || vy > 0) yr.Add(vy);
        });
        // Points only left of a log axis (an operating point at 0 Hz) leave
        // nothing to draw or to name in the legend.
        if (s.count) series.push_back(s);
      }
      // Stems stand on zero, so zero has to be in the range.
      if (chart_.fourier) yr.Add(0);
      Settle(yr, pane.logY, true);
      const TAxis x{xr.lo, xr.hi, logX, area.left, area.right - 1};
      const TAxis y{yr.lo, yr.hi, pane.logY, area.bottom - 1, area.top};
      PaintFrame(image, area, x, y, i + 1 == panes ? layout_.xTitle : std::string(), pane.yTitle, i + 1 == panes);
      // The clip holds for the data only and is lifted before the legend, which lies outside the
      // area.
      image.SetClip(area);
      for (const TSeries& s : series) {
        if (chart_.fourier) PaintStems(image, area, x, y, s, pane.quantity);
        else PaintLine(image, area, x, y, s, pane.quantity);
      }
      image.ClearClip();
      if (i == 0) {
        std::vector<std::pair<std::string, TColor>> legend;
        for (const TSeries& s : series) legend.emplace_back(s.wave->name, s.color);
        PaintLegend(image, area.top, bottom, legend, false);
        if (series.empty()) NoteInPlot(image, area, "No visible waveforms");
      }
    }
    return image;
  }

  void PaintLine(RasterImage& image, const TRect& area, const TAxis& x, const TAxis& y, const TSeries& s,
                 TQuantity quantity) {
    std::vector<TPointF> path;
    bool havePrevious = false;
    double px0 = 0, py0 = 0;
    ForEachPoint(*s.wave, quantity, x.log, points_, [&](double vx, double vy) {
      if (!x.Shows(vx) || !y.Shows(vy)) {
        havePrevious = false;  // a gap in the data is a gap in the line
        Flush(image, path, s.color);
        return;
      }
      const double px = x.Pixel(vx), py = y.Pixel(vy);
      // A waveform with one point has no neighbour to join, so it is passed on as a segment of no
      // length; otherwise nothing of it would reach the path.
      if (havePrevious) AddSegment(image, area, path, px0, py0, px, py, s.color);
      else if (s.count == 1) AddSegment(image, area, path, px, py, px, py, s.color);
      px0 = px;
      py0 = py;
      havePrevious = true;
    });
    Flush(image, path, s.color);
  }

  void PaintStems(RasterImage& image, const TRect& area, const TAxis& x, const TAxis& y, const TSeries& s,
                  TQuantity quantity) {
    const double base = y.Pixel(std::clamp(0.0, y.lo, y.hi));
    std::vector<TPointF> path;
    ForEachPoint(*s.wave, quantity, x.log, points_, [&](double vx, double vy) {
      if (x.Shows(vx) && y.Shows(vy)) {
        AddSegment(image, area, path, x.Pixel(vx), base, x.Pixel(vx), y.Pixel(vy), s.color);
        // Flushed after each stem: the next stem would otherwise be taken as a continuation of
        // this path, and its top would be joined to this one's.
        Flush(image, path, s.color);
      }
    });
  }

  static void Flush(RasterImage& image, std::vector<TPointF>& path, TColor color) {
    image.StrokePath(path, color, kLineWidth);
    path.clear();
  }

  // Clips the segment to a margin around the plot (Liang-Barsky) so that
  // wild values keep pixel coordinates small, and adds it to the path; a
  // segment that does not continue the path starts a new one. Axis pixels
  // are pixel indices: their centres are half a pixel further.
  static void AddSegment(RasterImage& image, const TRect& area, std::vector<TPointF>& path, double x0, double y0,
                         double x1, double y1, TColor color) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    // The margin of 4 pixels puts the cut ends outside the plot's clip, where they are not seen.
    const double left = area.left - 4, right = area.right + 4, top = area.top - 4, bottom = area.bottom + 4;
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    // For each edge, t is where along the segment it is crossed: a negative p enters and raises
    // t0, a positive one leaves and lowers t1. With the left limit at 76, a level segment from x =
    // 0 to 200 has p = -200 and q = -76, so t0 = 0.38 and it starts at 76. Where p is zero the
    // segment runs parallel to the edge, and a negative q means it is wholly outside.
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return Flush(image, path, color);
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
      if (t0 > t1) return Flush(image, path, color);
    }
    const TPointF a{x0 + t0 * dx + 0.5, y0 + t0 * dy + 0.5}, b{x0 + t1 * dx + 0.5, y0 + t1 * dy + 0.5};
    // An uncut start is the point where the path already ends, so only b is added. A cut start
    // does not join on, and the old path is stroked first. In the same way a cut end closes the
    // path, and the next segment begins a new one.
    if (t0 > 0 || path.empty()) {
      Flush(image, path, color);
      path.push_back(a);
    }
    path.push_back(b);
    if (t1 < 1) Flush(image, path, color);
  }

  void PaintFrame(RasterImage& image, const TRect& area, const TAxis& x, const TAxis& y, const std::string& xTitle,
                  const std::string& yTitle, bool xLabels) {
    // The steps tell TickLabel how many decimals to write. Log axes have no fixed step, so each of
    // their ticks passes its own value instead.
    double xStep = 0, yStep = 0;
    const std::vector<TTick> xTicks = x.log ? LogTicks(x.lo, x.hi) : LinearTicks(x.lo, x.hi, xStep);
    const std::vector<TTick> yTicks = y.log ? LogTicks(y.lo, y.hi) : LinearTicks(y.lo, y.hi, yStep);
    for (const TTick& t : xTicks) {
      const int px = static_cast<int>(std::lround(x.Pixel(t.value)));
      image.DashedLine(px, area.top, px, area.bottom - 1, t.labelled ? GridGrey : MinorGrey, 3);
      if (!t.labelled) {
        image.Line(px, area.bottom - 1, px, area.bottom - 4, AxisGrey);
        continue;
      }
      image.Line(px, area.bottom, px, area.bottom + 5, Black);
      if (xLabels)
        font_.Draw(image, px, area.bottom + 7, TickLabel(t.value, x.log ? t.value : xStep), Black, TAlign::Center);
    }
    for (const TTick& t : yTicks) {
      const int py = static_cast<int>(std::lround(y.Pixel(t.value)));
      if (!t.labelled) {
        image.DashedLine(area.left, py, area.right - 1, py, MinorGrey, 3);
        continue;
      }
      image.DashedLine(area.left, py, area.right - 1, py, GridGrey, 3);
      image.Line(area.left - 6, py, area.left - 1, py, Black);
      font_.Draw(image, area.left - 9, py - font_.LineHeight() / 2, TickLabel(t.value, y.log ? t.value : yStep), Black,
                 TAlign::Right);
    }
    // Drawn one pixel outside the area, so that the frame does not cover data at the edges.
    image.FrameRect({area.left - 1, area.top - 1, area.right + 1, area.bottom + 1}, Black);
    if (!xTitle.empty())
      font_.Draw(image, (area.left + area.right) / 2, area.bottom + 28, font_.Fitted(xTitle, area.right - area.left),
                 Black, TAlign::Center);
    font_.DrawUpwards(image, 8, (area.top + area.bottom) / 2, font_.Fitted(yTitle, area.bottom - area.top), Black);
  }

  // Entries down the right of the plot from top to bottom; the stand-in
  // waveforms the chart leaves to the CSV are counted after them.
  void PaintLegend(RasterImage& image, int top, int bottom, const std::vector<std::pair<std::string, TColor>>& entries,
                   bool marks) {
    const int left = PlotArea.right + kLegendGap, lineHeight = font_.LineHeight() + 4;
    const int room = (bottom - top) / lineHeight;
    int row = 0;
    for (size_t i = 0; i < entries.size(); ++i, ++row) {
      const int rowTop = top + row * lineHeight;
      // The last row is given up for the count when the entries do not fit: with room for 20 and
      // 25 entries, row 19 reads "... 6 more".
      if (row == room - 1 && entries.size() > static_cast<size_t>(room)) {
        font_.Draw(image, left, rowTop, "... " + std::to_string(entries.size() - i) + " more", Black);
        return;
      }
      const double mid = rowTop + lineHeight / 2 - 0.5;
      // The mark is chosen by the entry's text, so the name "zero" passed by PaintPoleZero must
      // stay as it is for its ring to appear.
      if (marks) Mark(image, left + 10, static_cast<int>(mid), entries[i].first == "zero", entries[i].second);
      else image.StrokePath({{left + 0.5, mid}, {left + 20.5, mid}}, entries[i].second, kLineWidth);
      font_.Draw(image, left + 26, rowTop + 1, font_.Fitted(entries[i].first, image.Width() - left - 34), Black);
    }
    if (layout_.leftToCsv > 0 && row < room)
      font_.Draw(image, left, top + row * lineHeight + 4, std::to_string(layout_.leftToCsv) + " more in the CSV",
                 AxisGrey);
  }

  void NoteInPlot(RasterImage& image, const TRect& area, const std::string& text) {
    font_.Draw(image, (area.left + area.right) / 2, (area.top + area.bottom) / 2, text, AxisGrey, TAlign::Center);
  }

  // As tall as its rows and as wide as its longest name and value, up to the
  // widths a reader takes in: longer texts are cut.
  RasterImage PaintTable() {
    const int lineHeight = font_.LineHeight() + 6, columnGap = 40;
    int nameWidth = 0, valueWidth = 0, rows = 0;
    for (const TTableSection& section : layout_.table) {
      // A first pass measures and a second draws, because the image needs its size before anything
      // is painted. The extra row per section is its heading, and the 12 pixels added to a name
      // are its indent in the second pass.
      rows += static_cast<int>(section.rows.size()) + 1;
      nameWidth = std::max(nameWidth, font_.TextWidth(font_.Fitted(section.heading, kTableNameWidth)));
      for (const TTableRow& row : section.rows) {
        nameWidth = std::max(nameWidth, font_.TextWidth(font_.Fitted(row.name, kTableNameWidth - 12)) + 12);
        valueWidth = std::max(valueWidth, font_.TextWidth(font_.Fitted(row.value, kTableValueWidth)));
      }
    }
    if (rows == 0) rows = 1;  // room for the note
    const int width =
        std::max({360, titleFont_.TextWidth(titleFont_.Fitted(layout_.heading, kTableNameWidth)) + 2 * kTableMargin,
                  nameWidth + columnGap + valueWidth + 2 * kTableMargin});
    // The 44 is the height PaintHeadings returns without a subtitle; tables are laid out with
    // none.
    RasterImage image(width, 44 + rows * lineHeight + kTableMargin, White);
    int top = PaintHeadings(image);
    const int valueLeft = kTableMargin + nameWidth + columnGap;
    for (const TTableSection& section : layout_.table) {
      font_.Draw(image, kTableMargin, top, font_.Fitted(section.heading, nameWidth), AxisGrey);
      image.Line(kTableMargin, top + lineHeight - 4, width - kTableMargin, top + lineHeight - 4, GridGrey);
      top += lineHeight;
      for (const TTableRow& row : section.rows) {
        font_.Draw(image, kTableMargin + 12, top, font_.Fitted(row.name, nameWidth - 12), Black);
        font_.Draw(image, valueLeft, top, font_.Fitted(row.value, valueWidth), Black);
        top += lineHeight;
      }
    }
    if (layout_.table.empty()) font_.Draw(image, width / 2, top, "No values", AxisGrey, TAlign::Center);
    return image;
  }

  void Mark(RasterImage& image, int x, int y, bool zero, TColor color) {
    if (zero) {
      // A ring of radius 5.5, its width the data lines'.
      std::vector<TPointF> ring;
      // The 33rd point repeats the first, since 32 steps of pi / 16 make a full turn, and so
      // closes the ring.
      for (int k = 0; k <= 32; ++k)
        ring.push_back(
            {x + 0.5 + 5.5 * std::cos(k * std::numbers::pi / 16), y + 0.5 + 5.5 * std::sin(k * std::numbers::pi / 16)});
      image.StrokePath(ring, color, 2);
    } else {
      image.StrokePath({{x - 4.5, y - 4.5}, {x + 5.5, y + 5.5}}, color, 2);
      image.StrokePath({{x - 4.5, y + 5.5}, {x + 5.5, y - 4.5}}, color, 2);
    }
  }

  RasterImage PaintPoleZero() {
    RasterImage image(ImageWidth, ImageHeight, White);
    PaintHeadings(image);
    TRange xr, yr;
    // Zero is added to both ranges so that the two lines through the origin lie inside the plot
    // wherever the roots are.
    xr.Add(0);
    yr.Add(0);
    for (const TPoleZeroRoot& root : chart_.roots) {
      xr.Add(root.re);
      yr.Add(root.im);
    }
    Settle(xr, false, true);
    Settle(yr, false, true);
    const TAxis x{xr.lo, xr.hi, false, PlotArea.left, PlotArea.right - 1};
    const TAxis y{yr.lo, yr.hi, false, PlotArea.bottom - 1, PlotArea.top};
    std::string unit = chart_.roots.empty() ? std::string() : chart_.roots.front().unit;
    PaintFrame(image, PlotArea, x, y, AxisTitle("Real part", unit), AxisTitle("Imaginary part", unit), true);
    image.SetClip(PlotArea);
    const int x0 = static_cast<int>(std::lround(x.Pixel(0))), y0 = static_cast<int>(std::lround(y.Pixel(0)));
    image.Line(x0, PlotArea.top, x0, PlotArea.bottom - 1, AxisGrey);
    image.Line(PlotArea.left, y0, PlotArea.right - 1, y0, AxisGrey);
    constexpr TColor PoleColour = Palette[1], ZeroColour = Palette[0];
    for (const TPoleZeroRoot& root : chart_.roots) {
      // A root whose pixel is infinite or NaN fails the comparisons below too and gets no mark.
      const double px = x.Pixel(root.re), py = y.Pixel(root.im);
      // Far-off roots stay off the image instead of overflowing an int.
      if (std::abs(px) < 1e6 && std::abs(py) < 1e6)
        Mark(image, static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)), root.isZero,
             root.isZero ? ZeroColour : PoleColour);
    }
    image.ClearClip();
    PaintLegend(image, PlotArea.top, PlotArea.bottom, {{"pole", PoleColour}, {"zero", ZeroColour}}, true);
    if (chart_.roots.empty()) NoteInPlot(image, PlotArea, "No poles or zeros");
    return image;
  }

  const TViewerChart& chart_;
  const TChartLayout layout_;
  // The title font is built from font_, so font_ has to be declared first: members are initialised
  // in the order of their declaration.
  FontRenderer font_, titleFont_;
  size_t points_;  // drawn of each waveform at most (about)
};

}  // namespace

std::string TickLabel(double value, double step) {
  if (value == 0) return "0";
  static const char* const Letters[] = {"f", "p", "n", "u", "m", "", "k", "M", "G", "T"};
  // The small addition keeps exact powers of a thousand in their own group when the logarithm
  // comes out a hair too low, so that 1000 reads "1k".
  int group = static_cast<int>(std::floor(std::log10(std::abs(value)) / 3 + 1e-12));
  group = std::clamp(group, -5, 4);
  const double scaled = value / std::pow(1000.0, group);
  // As many decimals as the tick step needs, trailing zeros dropped.
  const int stepLead = step > 0 ? static_cast<int>(std::floor(std::log10(step) + 1e-9)) : 3 * group;
  // For 1500 with a step of 500 the group is 1 and the step's leading digit stands at 10^2, so 3 -
  // 2 = 1 decimal gives "1.5k". For 2000 the same decimal yields "2.0", trimmed below to "2k".
  const int decimals = std::clamp(3 * group - stepLead, 0, 12);
  char text[64];
  auto r = std::to_chars(text, text + sizeof text, scaled, std::chars_format::fixed, decimals);
  // Past the clamped groups the plain number is used: 2e-17 would be 0.02 with the smallest letter
  // and is written as "2e-17".
  if (r.ec != std::errc() || std::abs(scaled) >= 1e6 || std::abs(scaled) < 1) {  // beyond the scale letters
    r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 3);
    return std::string(text, r.ptr);
  }
  std::string label(text, r.ptr);
  // Zeros are trimmed only after a decimal point; otherwise "100" would lose its own.
  if (label.find('.') != std::string::npos) {
    label.erase(label.find_last_not_of('0') + 1);
    if (label.back() == '.') label.pop_back();
  }
  if (label == "-0") label = "0";
  return label + Letters[group + 5];
}

// The size of a picture with one pane; two panes add 200 rows, and a table is as large as its text
// needs.
size_t ChartPictureBytes() { return RasterImage::Bytes(ImageWidth, ImageHeight); }

// The painter refers to the chart without copying it, so the chart must not change during the
// call; the returned image does not depend on it.
RasterImage RenderChart(const TViewerChart& chart, size_t points) { return TChartPainter(chart, points).Paint(); }
