/*
 * Stores the points of a series, keeps its tie to a chart and draws it as a line. SetParentChart
 * changes the tie on both sides, and the destructor goes through it so that the series leaves its
 * chart before it is gone. Draw turns points into pixels with the two axes and cuts each segment
 * to the plot.
 */
#include "Series.h"

#include <algorithm>
#include <cmath>

#include "Chart.h"

TChartSeries::~TChartSeries() { SetParentChart(nullptr); }

void TChartSeries::SetParentChart(TChart* chart) {
  if (chart == chart_) return;
  if (chart_) chart_->RemoveSeries(this);
  chart_ = chart;
  if (chart_) chart_->AddSeries(this);
}

void TChartSeries::SetParentComponent(TComponent* parent) {
  if (auto* chart = dynamic_cast<TChart*>(parent)) SetParentChart(chart);
}

void TChartSeries::Changed() {
  if (chart_) chart_->Changed();
}

void TChartSeries::SetTitle(const std::string& v) { title_ = v, Changed(); }
void TChartSeries::SetSeriesColor(TColor v) { color_ = v, Changed(); }

int TChartSeries::AddXY(double x, double y) {
  x_.push_back(x);
  y_.push_back(y);
  Changed();
  return Count() - 1;
}

void TChartSeries::Clear() {
  x_.clear();
  y_.clear();
  Changed();
}

namespace {
// Cuts the segment a-b to the rectangle (Liang and Barsky); false when
// nothing of it is inside.
bool SeriesClipSegment(double& ax, double& ay, double& bx, double& by, const TRect& r) {
  const double dx = bx - ax, dy = by - ay;
  // t0 and t1 bound the part of the segment that is inside. For a level line with x from 0 to 100
  // in a rectangle with left 20 and right 81 they become 0.2 and 0.8.
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - r.left, (r.right - 1) - ax, ay - r.top, (r.bottom - 1) - ay};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  // b goes first, since both ends are reckoned from the uncut ax and ay.
  bx = ax + t1 * dx, by = ay + t1 * dy;
  ax = ax + t0 * dx, ay = ay + t0 * dy;
  return true;
}
}  // namespace

void TLineSeries::Draw(TCanvas* canvas, const TChartAxis& horizontal, const TChartAxis& vertical, const TRect& plot) {
  canvas->Pen()->SetColor(SeriesColor());
  canvas->Pen()->SetStyle(TPenStyle::psSolid);
  canvas->Pen()->SetWidth(1);
  bool havePrevious = false;
  double px = 0, py = 0;
  for (int i = 0; i < Count(); ++i) {
    double x, y;
    if (!horizontal.CalcPosValue(XValue(i), x) || !vertical.CalcPosValue(YValue(i), y)) continue;
    if (havePrevious) {
      double ax = px, ay = py, bx = x, by = y;
      if (SeriesClipSegment(ax, ay, bx, by, plot)) {
        canvas->MoveTo(int(std::lround(ax)), int(std::lround(ay)));
        canvas->LineTo(int(std::lround(bx)), int(std::lround(by)));
        // LineTo leaves the last pixel out.
        canvas->LineTo(int(std::lround(bx)) + 1, int(std::lround(by)));
      }
    }
    // The uncut point is kept, so the next segment starts from its true place and keeps its slope.
    px = x, py = y, havePrevious = true;
  }
}
