#pragma once
// The line chart: a plot framed by a bottom and a left axis, the legend of
// its series along the bottom and a footer of text lines below it. It has no
// title, no 3-D view and no zooming or panning. Painting lays it out, lets
// OnBeforeDrawAxes change the axes, then draws axes, series, legend and footer.
#include <string>
#include <vector>
#include "ChartAxis.h"
#include "Controls.h"
#include "Series.h"

class TChart : public TCustomControl {
public:
  explicit TChart(TComponent* owner);
  ~TChart() override;

  TChartAxis* BottomAxis() { return &bottom_; }
  TChartAxis* LeftAxis() { return &left_; }

  int SeriesCount() const { return int(series_.size()); }
  TChartSeries* Series(int i) const { return series_.at(size_t(i)); }

  bool LegendVisible() const { return legendVisible_; }
  void SetLegendVisible(bool v);
  // The footer's lines, centred below the legend in the footer's font.
  const std::vector<std::string>& Foot() const { return foot_; }
  void SetFoot(const std::vector<std::string>& lines);
  TFont* FootFont() { return &footFont_; }
  // The plot's ground.
  TColor BackWallColor() const { return backColor_; }
  void SetBackWallColor(TColor v);

  // Runs before the axes are drawn, once the automatic ranges are known.
  TNotifyEvent OnBeforeDrawAxes;

  // The plot's rectangle at the last layout.
  TRect ChartRect() const { return plot_; }
  // Lays the chart out at its present size and ranges.
  void Layout();
  // Something shown changed: paint again.
  void Changed() override;

protected:
  void Paint() override;

private:
  friend class TChartSeries;
  void AddSeries(TChartSeries* s);
  void RemoveSeries(TChartSeries* s);
  int LegendHeight(TCanvas* canvas, int width);
  void DrawLegend(TCanvas* canvas, const TRect& area);
  void DrawAxes(TCanvas* canvas);
  int LabelsWidth(TCanvas* canvas, const TChartAxis& axis);
  int LabelsHeight(TCanvas* canvas, const TChartAxis& axis);
  void DrawTurnedText(TCanvas* canvas, int x, int y, const std::string& text);

  TChartAxis bottom_{this, true}, left_{this, false};
  std::vector<TChartSeries*> series_;
  bool legendVisible_ = true;
  std::vector<std::string> foot_;
  TFont footFont_;
  TColor backColor_ = clWhite;
  TRect plot_{};
  TRect legendArea_{}, footArea_{};
  int bottomTitleTop_ = 0, leftTitleX_ = 0;
};

// What a script reads of a chart: "Foot" (its lines joined by CR LF),
// "SeriesCount", and "LeftAxis.Maximum" and "BottomAxis.Maximum" in the
// general number format.
void RegisterChartScriptProperties();
// The chart and the line series for form definitions: the chart's axes
// (Title, AxisValuesFormat, Logarithmic, LabelsMultiLine) and FootFont, a
// series' Title and SeriesColor, the series nested in their chart.
void RegisterChartFormClasses();
