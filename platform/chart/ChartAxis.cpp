/*
 * Turns an axis's settings and the series' points into a range, tick values, label text and pixel
 * positions. AdjustMaxMin sets the automatic ends, CalcIncrement and TickValues choose the labels
 * from those ends and the pixel span, and CalcPosValue maps a value to a pixel by the same two. So
 * the ends and the span must be up to date before ticks or positions are asked for. The setters
 * end in Changed, which tells the chart to paint again.
 */
#include "ChartAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Chart.h"
#include "SysUtils.h"

void TChartAxis::Changed() {
  if (chart_) chart_->Changed();
}

void TChartAxis::SetTitle(const std::string& v) { title_ = v, Changed(); }
void TChartAxis::SetAxisValuesFormat(const std::string& v) { format_ = v, Changed(); }
void TChartAxis::SetLabelsMultiLine(bool v) { multiLine_ = v, Changed(); }
void TChartAxis::SetLogarithmic(bool v) { logarithmic_ = v, Changed(); }
void TChartAxis::SetAutomatic(bool v) { autoMinimum_ = autoMaximum_ = v, Changed(); }
void TChartAxis::SetAutomaticMinimum(bool v) { autoMinimum_ = v, Changed(); }
void TChartAxis::SetAutomaticMaximum(bool v) { autoMaximum_ = v, Changed(); }
// Clearing the flag is what makes the value last: AdjustMaxMin overwrites an end that is still
// automatic.
void TChartAxis::SetMinimum(double v) { minimum_ = v, autoMinimum_ = false, Changed(); }
void TChartAxis::SetMaximum(double v) { maximum_ = v, autoMaximum_ = false, Changed(); }
// Negative values and NaN fail v > 0 and become 0, which sets no least step.
void TChartAxis::SetIncrement(double v) { increment_ = v > 0 ? v : 0, Changed(); }

bool TChartAxis::Plottable(double value) const { return std::isfinite(value) && (!logarithmic_ || value > 0); }

void TChartAxis::AdjustMaxMin() {
  // Low starts above high, so that after the loop an empty range can be told from one that took in
  // a point.
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (int s = 0; chart_ && s < chart_->SeriesCount(); ++s) {
    const TChartSeries* series = chart_->Series(s);
    for (int i = 0; i < series->Count(); ++i) {
      const double x = series->XValue(i), y = series->YValue(i);
      // A point counts only where the series can draw it.
      const TChartAxis& other = horizontal_ ? *chart_->LeftAxis() : *chart_->BottomAxis();
      const double mine = horizontal_ ? x : y, theirs = horizontal_ ? y : x;
      if (!Plottable(mine) || !other.Plottable(theirs)) continue;
      low = std::min(low, mine), high = std::max(high, mine);
    }
  }
  if (low > high) low = logarithmic_ ? 1 : 0, high = logarithmic_ ? 10 : 1;
  // A single value gets room on both sides: a decade, or a tenth of itself.
  if (low == high) {
    if (logarithmic_) low /= 10, high *= 10;
    else {
      // Zero has no tenth of its own and takes 1: 0 gives -1 to 1, while 50 gives 45 to 55.
      const double pad = low == 0 ? 1 : std::fabs(low) / 10;
      low -= pad, high += pad;
    }
  }
  if (autoMinimum_) minimum_ = low;
  if (autoMaximum_) maximum_ = high;
}

double TChartAxis::CalcIncrement() const {
  if (logarithmic_) return 10;
  const double range = maximum_ - minimum_;
  if (!(range > 0) || !std::isfinite(range)) return std::max(increment_, 1.0);
  // Room for one label and its gap along the axis.
  double room = 0;
  if (chart_) {
    TCanvas* canvas = chart_->Canvas();
    if (horizontal_) {
      for (double v : {minimum_, maximum_})
        for (const std::string& line : LabelLines(v)) room = std::max(room, double(canvas->TextWidth(line)));
      room += 10;
    } else room = double(canvas->TextHeight("0")) * double(LabelLines(maximum_).size()) + 6;
  }
  const double length = std::abs(end_ - start_);
  const double labels = std::max(1.0, std::floor(length / std::max(room, 1.0)));
  // With a range of 50 and room for 6 labels raw is 8.33 and the decade 1; the steps 1, 2 and 5
  // fall short, so 10 is chosen. The small tolerance keeps a raw step of 5.0000000001 at 5.
  const double raw = std::max(range / labels, increment_);
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (double step : {1.0, 2.0, 5.0, 10.0})
    if (step * decade >= raw * (1 - 1e-9)) return std::max(step * decade, increment_);
  return 10 * decade;
}

std::vector<double> TChartAxis::TickValues() const {
  std::vector<double> ticks;
  if (!(maximum_ > minimum_) || !std::isfinite(minimum_) || !std::isfinite(maximum_)) return ticks;
  if (logarithmic_) {
    if (!(minimum_ > 0)) return ticks;
    const double slack = 1e-9;
    for (double k = std::ceil(std::log10(minimum_) - slack); k <= std::log10(maximum_) + slack; ++k)
      ticks.push_back(std::pow(10.0, k));
    return ticks;
  }
  const double step = CalcIncrement(), slack = step * 1e-9;
  // Ticks are multiples k of the step, not a running sum, so rounding errors do not add up. From a
  // minimum of 0.3 with step 0.2, k starts at 2 and the first tick is 0.4.
  for (double k = std::ceil((minimum_ - slack) / step); k * step <= maximum_ + slack && ticks.size() < 1000; ++k) {
    double v = k * step;
    if (std::fabs(v) < slack) v = 0;  // no -0 or 1E-17 for the zero label
    ticks.push_back(v);
  }
  return ticks;
}

std::string TChartAxis::LabelText(double value) const { return FormatFloat(format_, value); }

std::vector<std::string> TChartAxis::LabelLines(double value) const {
  const std::string text = LabelText(value);
  std::vector<std::string> lines;
  if (!multiLine_) return {text};
  size_t start = 0;
  while (start <= text.size()) {
    const size_t blank = text.find(' ', start);
    const std::string part = text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
    if (!part.empty()) lines.push_back(part);
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  if (lines.empty()) lines.push_back("");
  return lines;
}

double TChartAxis::ScaleOf(double value) const { return logarithmic_ ? std::log10(value) : value; }

bool TChartAxis::CalcPosValue(double value, double& pixel) const {
  if (!Plottable(value) || (logarithmic_ && !(minimum_ > 0))) return false;
  const double low = ScaleOf(minimum_), high = ScaleOf(maximum_);
  if (!(high > low)) return false;
  // A vertical axis has its start below its end, so the factor is negative: 2.5 on 0 to 10 from
  // pixel 200 to 100 gives 175. Values beyond the ends give pixels beyond the span, which the line
  // series clips.
  pixel = start_ + (ScaleOf(value) - low) / (high - low) * (end_ - start_);
  return std::isfinite(pixel);
}
