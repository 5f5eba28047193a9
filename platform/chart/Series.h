#pragma once
// The chart's data series: points (x, y) with a title and a colour; the
// line series joins its points in order, without point marks.
#include <string>
#include <vector>
#include "Classes.h"
#include "Graphics.h"

class TChart;
class TChartAxis;

class TChartSeries : public TComponent {
public:
  explicit TChartSeries(TComponent* owner) : TComponent(owner) {}
  ~TChartSeries() override;

  TChart* ParentChart() const { return chart_; }
  // Shown in that chart from now on (null: in none).
  void SetParentChart(TChart* chart);
  // A definition nests the series in its chart.
  void SetParentComponent(TComponent* parent) override;
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& v);
  TColor SeriesColor() const { return color_; }
  void SetSeriesColor(TColor v);

  // Appends a point; answers its index.
  int AddXY(double x, double y);
  void Clear();
  int Count() const { return int(x_.size()); }
  double XValue(int i) const { return x_.at(size_t(i)); }
  double YValue(int i) const { return y_.at(size_t(i)); }

  // Draws the series inside the plot rectangle, mapped by the two axes.
  virtual void Draw(TCanvas* canvas, const TChartAxis& horizontal, const TChartAxis& vertical, const TRect& plot) = 0;

private:
  void Changed();
  TChart* chart_ = nullptr;
  std::string title_;
  TColor color_ = clRed;
  std::vector<double> x_, y_;
};

class TLineSeries : public TChartSeries {
public:
  explicit TLineSeries(TComponent* owner) : TChartSeries(owner) {}
  // Points without a place on either axis are left out; the line joins the rest.
  void Draw(TCanvas* canvas, const TChartAxis& horizontal, const TChartAxis& vertical, const TRect& plot) override;
};
