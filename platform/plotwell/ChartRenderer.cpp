#include "ChartRenderer.h"

#include "FontRenderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr int ImageWidth = 800, ImageHeight = 500;
constexpr TRect PlotArea{80, 44, 620, 430};
constexpr TColor White{255, 255, 255}, Black{0, 0, 0}, GridGrey{200, 200, 200}, MinorGrey{232, 232, 232},
    AxisGrey{120, 120, 120};
constexpr TColor Palette[] = {{31, 119, 180}, {214, 39, 40},   {44, 160, 44},   {255, 127, 14}, {148, 103, 189},
                              {140, 86, 75},  {227, 119, 194}, {127, 127, 127}, {188, 189, 34}, {23, 190, 207}};
constexpr size_t PaletteSize = sizeof Palette / sizeof Palette[0];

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
  double Pixel(double v) const {
    const double t = log ? (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo)) : (v - lo) / (hi - lo);
    return p0 + t * (p1 - p0);
  }
  bool Shows(double v) const { return std::isfinite(v) && (!log || v > 0); }
};

double NiceStep(double span, int targetTicks) {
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
    if (range.hi <= range.lo) {
      range.lo /= 10;
      range.hi *= 10;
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
  for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; ++k) {
    const double v = std::abs(k) < 0.5 ? 0.0 : k * step;
    ticks.push_back({v, true});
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

struct TSeries {
  std::string name;
  TColor color;
  std::vector<std::pair<double, double>> points;
};

std::string AxisTitle(const std::string& title, const std::string& unit) {
  if (unit.empty()) return title;
  return title.empty() ? unit : title + " (" + unit + ")";
}

class TChartPainter {
public:
  explicit TChartPainter(const TViewerChart& chart)
      : chart_(chart), image_(ImageWidth, ImageHeight, White), font_(12), titleFont_(16) {}

  RasterImage Paint() {
    const std::string heading = chart_.plotTitle.empty() ? chart_.title : chart_.plotTitle;
    titleFont_.Draw(image_, ImageWidth / 2, 12, heading, Black, TAlign::Center);
    switch (chart_.kind) {
      case TChartKind::Table: PaintTable(); break;
      case TChartKind::PoleZero: PaintPoleZero(); break;
      case TChartKind::Waveform: PaintWaveforms(); break;
    }
    return std::move(image_);
  }

private:
  bool LogX() const { return chart_.xAxis.scale != TAxisScale::Linear; }

  double YValue(const TWaveform& wave, const TDataPoint& p) const {
    if (!wave.isComplex) return p.yRe;
    const double magnitude = std::hypot(p.yRe, p.yIm);
    return LogX() ? 20 * std::log10(magnitude) : magnitude;
  }

  void PaintWaveforms() {
    std::vector<TSeries> series;
    TRange xr, yr;
    std::vector<std::string> yTitles;
    for (size_t i = 0; i < chart_.waveforms.size(); ++i) {
      const TWaveform& wave = chart_.waveforms[i];
      if (wave.hidden) continue;
      TSeries s{wave.name, Palette[series.size() % PaletteSize], {}};
      for (const TDataPoint& p : wave.points) {
        const double y = YValue(wave, p);
        if (LogX() && !(p.xRe > 0)) continue;
        s.points.emplace_back(p.xRe, y);
        xr.Add(p.xRe);
        yr.Add(y);
      }
      auto title = chart_.yAxisTitles.find(wave.name);
      std::string given = title == chart_.yAxisTitles.end() ? "" : title->second;
      if (given.empty() && wave.isComplex) given = "Magnitude";
      const std::string own = AxisTitle(given, wave.isComplex && LogX() ? "dB" : wave.yUnit);
      if (!own.empty() && std::find(yTitles.begin(), yTitles.end(), own) == yTitles.end()) yTitles.push_back(own);
      series.push_back(std::move(s));
    }
    // A bare unit that another title already carries says nothing more.
    std::string yTitle;
    for (const std::string& t : yTitles) {
      const bool covered = std::any_of(yTitles.begin(), yTitles.end(), [&](const std::string& other) {
        return other != t && other.find("(" + t + ")") != std::string::npos;
      });
      if (!covered) yTitle += (yTitle.empty() ? "" : ", ") + t;
    }

    const TXAxis& xa = chart_.xAxis;
    if (xa.minimum < xa.maximum && (!LogX() || xa.minimum > 0)) xr = {xa.minimum, xa.maximum};
    Settle(xr, LogX(), chart_.fourier);  // spectral lines keep off the frame
    if (chart_.fourier) yr.Add(0);
    Settle(yr, false, true);
    const TAxis x{xr.lo, xr.hi, LogX(), PlotArea.left, PlotArea.right - 1};
    const TAxis y{yr.lo, yr.hi, false, PlotArea.bottom - 1, PlotArea.top};
    PaintFrame(x, y, AxisTitle(xa.title, xa.unit), yTitle);

    image_.SetClip(PlotArea);
    for (const TSeries& s : series) {
      if (chart_.fourier) PaintStems(x, y, s);
      else PaintLine(x, y, s);
    }
    image_.ClearClip();
    std::vector<std::pair<std::string, TColor>> legend;
    for (const TSeries& s : series) legend.emplace_back(s.name, s.color);
    PaintLegend(legend, false);
    if (series.empty()) NoteInPlot("No visible waveforms");
  }

  void PaintLine(const TAxis& x, const TAxis& y, const TSeries& s) {
    bool havePrevious = false;
    double px0 = 0, py0 = 0;
    for (const auto& [vx, vy] : s.points) {
      if (!x.Shows(vx) || !std::isfinite(vy)) {
        havePrevious = false;  // a gap in the data is a gap in the line
        continue;
      }
      const double px = x.Pixel(vx), py = y.Pixel(vy);
      if (havePrevious) Segment(px0, py0, px, py, s.color);
      else if (s.points.size() == 1) Segment(px, py, px, py, s.color);
      px0 = px;
      py0 = py;
      havePrevious = true;
    }
  }

  void PaintStems(const TAxis& x, const TAxis& y, const TSeries& s) {
    const double base = y.Pixel(std::clamp(0.0, y.lo, y.hi));
    for (const auto& [vx, vy] : s.points)
      if (x.Shows(vx) && std::isfinite(vy)) Segment(x.Pixel(vx), base, x.Pixel(vx), y.Pixel(vy), s.color);
  }

  // Clips to a margin around the plot (Liang-Barsky) so that wild values
  // keep pixel coordinates small, then draws with the integer rule.
  void Segment(double x0, double y0, double x1, double y1, TColor color) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    const double left = PlotArea.left - 4, right = PlotArea.right + 4, top = PlotArea.top - 4,
                 bottom = PlotArea.bottom + 4;
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
      if (t0 > t1) return;
    }
    image_.Line(static_cast<int>(std::lround(x0 + t0 * dx)), static_cast<int>(std::lround(y0 + t0 * dy)),
                static_cast<int>(std::lround(x0 + t1 * dx)), static_cast<int>(std::lround(y0 + t1 * dy)), color, 2);
  }

  void PaintFrame(const TAxis& x, const TAxis& y, const std::string& xTitle, const std::string& yTitle) {
    double xStep = 0, yStep = 0;
    const std::vector<TTick> xTicks = x.log ? LogTicks(x.lo, x.hi) : LinearTicks(x.lo, x.hi, xStep);
    const std::vector<TTick> yTicks = LinearTicks(y.lo, y.hi, yStep);
    for (const TTick& t : xTicks) {
      const int px = static_cast<int>(std::lround(x.Pixel(t.value)));
      image_.DashedLine(px, PlotArea.top, px, PlotArea.bottom - 1, t.labelled ? GridGrey : MinorGrey, 3);
      if (!t.labelled) {
        image_.Line(px, PlotArea.bottom - 1, px, PlotArea.bottom - 4, AxisGrey);
        continue;
      }
      image_.Line(px, PlotArea.bottom, px, PlotArea.bottom + 5, Black);
      font_.Draw(image_, px, PlotArea.bottom + 7, TickLabel(t.value, x.log ? t.value : xStep), Black, TAlign::Center);
    }
    for (const TTick& t : yTicks) {
      const int py = static_cast<int>(std::lround(y.Pixel(t.value)));
      image_.DashedLine(PlotArea.left, py, PlotArea.right - 1, py, GridGrey, 3);
      image_.Line(PlotArea.left - 6, py, PlotArea.left - 1, py, Black);
      font_.Draw(image_, PlotArea.left - 9, py - font_.LineHeight() / 2, TickLabel(t.value, yStep), Black,
                 TAlign::Right);
    }
    image_.FrameRect({PlotArea.left - 1, PlotArea.top - 1, PlotArea.right + 1, PlotArea.bottom + 1}, Black);
    font_.Draw(image_, (PlotArea.left + PlotArea.right) / 2, PlotArea.bottom + 28, xTitle, Black, TAlign::Center);
    font_.DrawUpwards(image_, 8, (PlotArea.top + PlotArea.bottom) / 2, yTitle, Black);
  }

  void PaintLegend(const std::vector<std::pair<std::string, TColor>>& entries, bool marks) {
    const int left = PlotArea.right + 14, lineHeight = font_.LineHeight() + 4;
    const int room = (PlotArea.bottom - PlotArea.top) / lineHeight;
    int row = 0;
    for (size_t i = 0; i < entries.size(); ++i, ++row) {
      const int top = PlotArea.top + row * lineHeight;
      if (row == room - 1 && entries.size() > static_cast<size_t>(room)) {
        font_.Draw(image_, left, top, "... " + std::to_string(entries.size() - i) + " more", Black);
        break;
      }
      const int mid = top + lineHeight / 2 - 1;
      if (marks) Mark(left + 10, mid, entries[i].first == "zero", entries[i].second);
      else image_.Line(left, mid, left + 20, mid, entries[i].second, 2);
      std::string label = entries[i].first;
      while (label.size() > 3 && font_.TextWidth(label) > ImageWidth - left - 34) label.resize(label.size() - 1);
      if (label != entries[i].first) label += "...";
      font_.Draw(image_, left + 26, top + 1, label, Black);
    }
  }

  void NoteInPlot(const std::string& text) {
    font_.Draw(image_, (PlotArea.left + PlotArea.right) / 2, (PlotArea.top + PlotArea.bottom) / 2, text, AxisGrey,
               TAlign::Center);
  }

  void PaintTable() {
    image_.FrameRect(PlotArea, GridGrey);
    const int lineHeight = font_.LineHeight() + 6;
    int top = PlotArea.top + 8;
    size_t shown = 0, visible = 0;
    for (const TWaveform& wave : chart_.waveforms) visible += wave.hidden ? 0 : 1;
    for (const TWaveform& wave : chart_.waveforms) {
      if (wave.hidden) continue;
      if (top + 2 * lineHeight > PlotArea.bottom && shown + 1 < visible) {
        font_.Draw(image_, PlotArea.left + 10, top, "... " + std::to_string(visible - shown) + " more", Black);
        break;
      }
      std::string value = "(no value)";
      if (!wave.points.empty()) {
        const TDataPoint& p = wave.points.back();
        value = FormatValue(p.yRe);
        if (wave.isComplex) value += (p.yIm < 0 ? " - j " : " + j ") + FormatValue(std::abs(p.yIm));
        if (!wave.yUnit.empty()) value += " " + wave.yUnit;
      }
      font_.Draw(image_, PlotArea.left + 10, top, wave.name, Black);
      font_.Draw(image_, PlotArea.left + 300, top, value, Black);
      top += lineHeight;
      ++shown;
    }
    if (visible == 0) NoteInPlot("No visible values");
  }

  static std::string FormatValue(double v) {
    char text[64];
    auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    return std::string(text, r.ptr);
  }

  void Mark(int x, int y, bool zero, TColor color) {
    if (zero) {
      // Midpoint circle, radius 5, drawn twice for weight.
      for (int radius = 5; radius <= 6; ++radius) {
        int dx = radius, dy = 0, err = 1 - radius;
        while (dx >= dy) {
          const int pts[8][2] = {{dx, dy},   {dy, dx},   {-dy, dx}, {-dx, dy},
                                 {-dx, -dy}, {-dy, -dx}, {dy, -dx}, {dx, -dy}};
          for (const auto& p : pts) image_.Plot(x + p[0], y + p[1], color);
          ++dy;
          if (err < 0) err += 2 * dy + 1;
          else {
            --dx;
            err += 2 * (dy - dx) + 1;
          }
        }
      }
    } else {
      image_.Line(x - 5, y - 5, x + 5, y + 5, color, 2);
      image_.Line(x - 5, y + 5, x + 5, y - 5, color, 2);
    }
  }

  void PaintPoleZero() {
    TRange xr, yr;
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
    PaintFrame(x, y, AxisTitle("Real part", unit), AxisTitle("Imaginary part", unit));
    image_.SetClip(PlotArea);
    const int x0 = static_cast<int>(std::lround(x.Pixel(0))), y0 = static_cast<int>(std::lround(y.Pixel(0)));
    image_.Line(x0, PlotArea.top, x0, PlotArea.bottom - 1, AxisGrey);
    image_.Line(PlotArea.left, y0, PlotArea.right - 1, y0, AxisGrey);
    constexpr TColor PoleColour = Palette[1], ZeroColour = Palette[0];
    for (const TPoleZeroRoot& root : chart_.roots)
      if (std::isfinite(root.re) && std::isfinite(root.im))
        Mark(static_cast<int>(std::lround(x.Pixel(root.re))), static_cast<int>(std::lround(y.Pixel(root.im))),
             root.isZero, root.isZero ? ZeroColour : PoleColour);
    image_.ClearClip();
    PaintLegend({{"pole", PoleColour}, {"zero", ZeroColour}}, true);
    if (chart_.roots.empty()) NoteInPlot("No poles or zeros");
  }

  const TViewerChart& chart_;
  RasterImage image_;
  FontRenderer font_, titleFont_;
};

}  // namespace

std::string TickLabel(double value, double step) {
  if (value == 0) return "0";
  static const char* const Letters[] = {"f", "p", "n", "u", "m", "", "k", "M", "G", "T"};
  int group = static_cast<int>(std::floor(std::log10(std::abs(value)) / 3 + 1e-12));
  group = std::clamp(group, -5, 4);
  const double scaled = value / std::pow(1000.0, group);
  // As many decimals as the tick step needs, trailing zeros dropped.
  const int stepLead = step > 0 ? static_cast<int>(std::floor(std::log10(step) + 1e-9)) : 3 * group;
  const int decimals = std::clamp(3 * group - stepLead, 0, 12);
  char text[64];
  auto r = std::to_chars(text, text + sizeof text, scaled, std::chars_format::fixed, decimals);
  if (r.ec != std::errc() || std::abs(scaled) >= 1e6 || std::abs(scaled) < 1) {  // beyond the scale letters
    r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 3);
    return std::string(text, r.ptr);
  }
  std::string label(text, r.ptr);
  if (label.find('.') != std::string::npos) {
    label.erase(label.find_last_not_of('0') + 1);
    if (label.back() == '.') label.pop_back();
  }
  if (label == "-0") label = "0";
  return label + Letters[group + 5];
}

RasterImage RenderChart(const TViewerChart& chart) { return TChartPainter(chart).Paint(); }
