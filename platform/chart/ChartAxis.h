#pragma once
// One axis of the line chart: its title, its range (automatic from the
// series, or fixed at either end), a linear or decade scale, and the labels
// written with a FormatFloat picture, on one line or split at blanks.
#include <string>
#include <vector>
#include "Classes.h"

class TChart;

// Persistent, so that a form definition sets its properties through the chart.
class TChartAxis : public TPersistent {
public:
  TChartAxis(TChart* chart, bool horizontal) : chart_(chart), horizontal_(horizontal) {}

  bool Horizontal() const { return horizontal_; }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& v);
  // The FormatFloat picture of the labels.
  const std::string& AxisValuesFormat() const { return format_; }
  void SetAxisValuesFormat(const std::string& v);
  // A label may take several lines: it is broken at its blanks.
  bool LabelsMultiLine() const { return multiLine_; }
  void SetLabelsMultiLine(bool v);
  bool Logarithmic() const { return logarithmic_; }
  void SetLogarithmic(bool v);

  // Both ends follow the series.
  bool Automatic() const { return autoMinimum_ && autoMaximum_; }
  void SetAutomatic(bool v);
  bool AutomaticMinimum() const { return autoMinimum_; }
  void SetAutomaticMinimum(bool v);
  bool AutomaticMaximum() const { return autoMaximum_; }
  void SetAutomaticMaximum(bool v);
  double Minimum() const { return minimum_; }
  double Maximum() const { return maximum_; }
  // Fixes that end: it no longer follows the series.
  void SetMinimum(double v);
  void SetMaximum(double v);
  // The least step between labels; 0 leaves it to the axis.
  double Increment() const { return increment_; }
  void SetIncrement(double v);

  // Takes the automatic ends from the series' points on this axis.
  void AdjustMaxMin();
  // The step between labels at the present range and length: a 1, 2 or 5
  // times a power of ten that keeps the labels apart (a decade on a log axis).
  double CalcIncrement() const;
  // The values that get a tick, a grid line and a label.
  std::vector<double> TickValues() const;
  std::string LabelText(double value) const;
  // A label's lines.
  std::vector<std::string> LabelLines(double value) const;

  // The pixels the range spans, set by the chart's layout: left to right,
  // or bottom to top for a vertical axis (start below end on the screen).
  void SetSpan(int start, int end) { start_ = start, end_ = end; }
  int SpanStart() const { return start_; }
  int SpanEnd() const { return end_; }
  // A value's pixel along the axis; false when the value has no place on it
  // (not finite, or not above 0 on a log axis).
  bool CalcPosValue(double value, double& pixel) const;
  bool Plottable(double value) const;

private:
  void Changed();
  double ScaleOf(double value) const;

  TChart* chart_;
  bool horizontal_;
  std::string title_, format_ = "0.###";
  bool multiLine_ = false, logarithmic_ = false, autoMinimum_ = true, autoMaximum_ = true;
  double minimum_ = 0, maximum_ = 1, increment_ = 0;
  int start_ = 0, end_ = 100;
};
