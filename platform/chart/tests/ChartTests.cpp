// The line chart on a 400 x 300 form, written as PNGs for a person to look
// at: the series' colours inside the plot, the legend and the blue footer
// below it, the labels of a linear and a decade axis, the upright left title,
// a maximum fixed before the axes are drawn, and points that have no place.
#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>
#include <limits>
#include "Chart.h"
#include "FormStreams.h"
#include "FormTextParser.h"
#include "FormTextWriter.h"
#include "Forms.h"
#include "WinGdi.h"
#include "WinPaint.h"

namespace chart_tests {
namespace {
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 128, 0), kBlue = RGB(0, 0, 255);

struct TChartForm {
  TForm* form = new TForm(nullptr);
  TChart* chart = new TChart(form);
  TLineSeries* measured = new TLineSeries(form);
  TLineSeries* calculated = new TLineSeries(form);
  std::vector<std::vector<COLORREF>> pixels;
  TChartForm() {
    form->SetClientSize(400, 300);
    chart->SetParent(form);
    chart->SetAlign(alClient);
    measured->SetTitle("Datasheet values");
    measured->SetSeriesColor(clRed);
    measured->SetParentChart(chart);
    calculated->SetTitle("Calculated values");
    calculated->SetSeriesColor(clGreen);
    calculated->SetParentChart(chart);
  }
  ~TChartForm() { delete form; }
  // Shows the form, writes its PNG and keeps its pixels.
  void Snap(const std::string& name) {
    form->Show();
    Application().ProcessMessages();
    const std::string png = (std::filesystem::current_path() / name).string();
    ASSERT_TRUE(WriteWindowPng(form->Handle(), png.c_str()));
    HDC dc = GetDC(chart->Handle());
    pixels.assign(300, std::vector<COLORREF>(400));
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) pixels[size_t(y)][size_t(x)] = GetPixel(dc, x, y);
    ReleaseDC(chart->Handle(), dc);
  }
  // Pixels of that colour within r.
  int Count(const TRect& r, COLORREF color) const {
    int n = 0;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, 300); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, 400); ++x)
        n += pixels[size_t(y)][size_t(x)] == color;
    return n;
  }
  // The smallest rectangle within r of pixels darker than the ground.
  TRect Ink(const TRect& r) const {
    TRect box{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const COLORREF c = pixels[size_t(y)][size_t(x)];
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) > 300) continue;
        box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1), box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    return box;
  }
  std::vector<std::string> Labels(const TChartAxis& axis) const {
    std::vector<std::string> labels;
    for (double v : axis.TickValues()) labels.push_back(axis.LabelText(v));
    return labels;
  }
};
}  // namespace

TEST(Chart, DrawsSeriesLegendFooterAndTurnedTitleInTheirPlaces) {
  TChartForm f;
  f.chart->BottomAxis()->SetTitle("Vd (V)");
  f.chart->LeftAxis()->SetTitle("Capacitance (F)");
  f.chart->LeftAxis()->SetAxisValuesFormat("0.00E+00");
  for (int i = 0; i <= 5; ++i) {
    const double v = i, c = 2e-12 / std::pow(1 + v / 0.75, 0.33);
    f.measured->AddXY(v, c);
    f.calculated->AddXY(v, c * 1.02);
  }
  f.chart->SetFoot({"RMS error between the datasheet and calculated values = 0.02%"});
  f.chart->FootFont()->SetColor(TColor(RGB(0, 0, 255)));
  f.Snap("chart_linear.png");

  const TRect plot = f.chart->ChartRect();
  EXPECT_GT(f.Count(plot, kRed), 50);
  EXPECT_GT(f.Count(plot, kGreen), 50);
  // Below the plot: the legend, then the footer; nothing blue in the plot.
  EXPECT_GT(f.Count({0, plot.bottom, 400, 300}, kBlue), 20);
  EXPECT_EQ(f.Count(plot, kBlue), 0);
  const TRect below{0, plot.bottom + 1, 400, 300};
  EXPECT_GT(f.Count(below, kRed), 10) << "the legend's red sample";
  EXPECT_GT(f.Count(below, kGreen), 10) << "the legend's green sample";
  int lowestGreen = 0, highestBlue = 300;
  for (int y = int(plot.bottom) + 1; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      if (f.pixels[size_t(y)][size_t(x)] == kGreen) lowestGreen = std::max(lowestGreen, y);
      if (f.pixels[size_t(y)][size_t(x)] == kBlue) highestBlue = std::min(highestBlue, y);
    }
  EXPECT_LT(lowestGreen, highestBlue) << "the footer lies below the legend";
  // The legend's line holds both titles: its ink is as wide as the two
  // titles and their samples.
  int sampleY = 0;
  for (int y = int(plot.bottom) + 1; y < 300 && !sampleY; ++y)
    for (int x = 0; x < 400; ++x)
      if (f.pixels[size_t(y)][size_t(x)] == kRed) sampleY = y;
  ASSERT_GT(sampleY, 0);
  HDC titles = GetDC(f.chart->Handle());
  SelectObject(titles, f.chart->Font()->Handle());
  SIZE measured{}, calculated{};
  GetTextExtentPoint32A(titles, "Datasheet values", 16, &measured);
  GetTextExtentPoint32A(titles, "Calculated values", 17, &calculated);
  ReleaseDC(f.chart->Handle(), titles);
  const TRect legendInk = f.Ink({0, sampleY - measured.cy / 2 + 1, 400, sampleY + measured.cy / 2});
  EXPECT_GE(legendInk.right - legendInk.left, measured.cx + calculated.cx + 2 * 16);
  EXPECT_LT(legendInk.right - legendInk.left, 400 - 2 * 8) << "inside the legend's frame";

  const std::vector<std::string> left = f.Labels(*f.chart->LeftAxis());
  ASSERT_FALSE(left.empty());
  EXPECT_NE(std::find(left.begin(), left.end(), "2.00E-12"), left.end()) << left.front() << ".." << left.back();
  // The left title runs upwards: its ink, left of the labels, is as tall as
  // the text is wide.
  HDC dc = GetDC(f.chart->Handle());
  SelectObject(dc, f.chart->Font()->Handle());
  SIZE title{};
  GetTextExtentPoint32A(dc, "Capacitance (F)", 15, &title);
  ReleaseDC(f.chart->Handle(), dc);
  const TRect ink = f.Ink({0, plot.top, 8 + title.cy + 2, plot.bottom});
  EXPECT_NEAR(ink.bottom - ink.top, title.cx, 4);
  EXPECT_LE(ink.right - ink.left, title.cy);
}

TEST(Chart, DecadeAxisLabelsAndSkippedPoints) {
  TChartForm f;
  TChartAxis* bottom = f.chart->BottomAxis();
  bottom->SetLogarithmic(true);
  bottom->SetAxisValuesFormat("0E+00");
  bottom->SetLabelsMultiLine(true);
  bottom->SetTitle("Ic (A)");
  f.chart->LeftAxis()->SetTitle("hFE - Gain");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double points[][2] = {{1e-5, 90}, {0, 500}, {-1e-3, 500}, {1e-4, 120}, {1e-3, nan}, {1e-2, 140}, {0.1, 80}};
  for (auto& p : points) f.measured->AddXY(p[0], p[1]);
  for (double ic = 1e-5; ic <= 0.1001; ic *= 1.5) f.calculated->AddXY(ic, 150 - 30 * std::fabs(std::log10(ic) + 3));
  f.Snap("chart_log.png");

  EXPECT_EQ(f.Labels(*bottom), (std::vector<std::string>{"1E-05", "1E-04", "1E-03", "1E-02", "1E-01"}));
  // The points at 0, below 0 and NaN have no place: the range is that of the rest.
  EXPECT_DOUBLE_EQ(bottom->Minimum(), 1e-5);
  EXPECT_LT(f.chart->LeftAxis()->Maximum(), 150.001) << "the 500s at 0 and below are not counted";
  double left = 0, right = 0;
  ASSERT_TRUE(bottom->CalcPosValue(1e-5, left));
  ASSERT_TRUE(bottom->CalcPosValue(1e-1, right));
  double third = 0;
  ASSERT_TRUE(bottom->CalcPosValue(1e-3, third));
  EXPECT_NEAR(third, (left + right) / 2, 0.5) << "decades are evenly spaced";
  double unused;
  EXPECT_FALSE(bottom->CalcPosValue(0, unused));
  EXPECT_FALSE(f.chart->LeftAxis()->CalcPosValue(nan, unused));
  EXPECT_GT(f.Count(f.chart->ChartRect(), kRed), 50);
  EXPECT_GT(f.Count(f.chart->ChartRect(), kGreen), 50);
}

TEST(Chart, MaximumFixedBeforeTheAxesAreDrawnHolds) {
  TChartForm f;
  for (int i = 0; i < 10; ++i) {
    f.measured->AddXY(i * 1e-3, 100 + i * 7);
    f.calculated->AddXY(i * 1e-3, 98 + i * 7.5);
  }
  TChartAxis* axis = f.chart->LeftAxis();
  double increment = 0, largest = 0;
  int calls = 0;
  f.chart->OnBeforeDrawAxes = [&](TObject*) {
    // The automatic scale once, for its increment; then the maximum fixed above the curves.
    axis->SetAutomatic(true);
    axis->AdjustMaxMin();
    increment = axis->CalcIncrement();
    largest = axis->Maximum();
    axis->SetMaximum(largest + increment);
    ++calls;
  };
  f.Snap("chart_fixed_maximum.png");
  ASSERT_GE(calls, 1);
  EXPECT_DOUBLE_EQ(largest, 98 + 9 * 7.5);
  EXPECT_GT(increment, 0);
  EXPECT_DOUBLE_EQ(axis->Maximum(), largest + increment);
  EXPECT_FALSE(axis->AutomaticMaximum());
  // The increment is a 1, 2 or 5 times a power of ten.
  const double mantissa = increment / std::pow(10.0, std::floor(std::log10(increment)));
  EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
      << increment;
  // The highest curve stays below the plot's top edge.
  double top = 0;
  ASSERT_TRUE(axis->CalcPosValue(largest, top));
  EXPECT_GT(top, f.chart->ChartRect().top + 5);
}

// A definition sets the axes (a logarithmic bottom axis with its labels on
// several lines too) and the footer's colour through the chart, and
// its nested series join the chart in their order.
TEST(Chart, ADefinitionNestsItsSeriesInTheChart) {
  RegisterChartFormClasses();
  const char* text =
      "object F: TForm\n"
      "  object C: TChart\n"
      "    BottomAxis.Title = 'Vd (V)'\n"
      "    LeftAxis.Title = 'Cj (F)'\n"
      "    LeftAxis.AxisValuesFormat = '0.00E+00'\n"
      "    BottomAxis.Logarithmic = True\n"
      "    BottomAxis.LabelsMultiLine = True\n"
      "    FootFont.Color = clBlue\n"
      "    object TLineSeries\n      Title = 'Data'\n      SeriesColor = clRed\n    end\n"
      "    object Fit: TLineSeries\n      Title = 'Fit'\n      SeriesColor = clGreen\n    end\n"
      "  end\n"
      "end\n";
  TMemoryStream stream;
  WriteFormBinary(ParseFormText(text), stream);
  stream.SetPosition(0);
  TForm form(nullptr);
  ReadComponentFromStream(stream, &form);
  auto* chart = dynamic_cast<TChart*>(form.FindComponent("C"));
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->BottomAxis()->Title(), "Vd (V)");
  EXPECT_EQ(chart->LeftAxis()->Title(), "Cj (F)");
  EXPECT_EQ(chart->LeftAxis()->AxisValuesFormat(), "0.00E+00");
  EXPECT_EQ(chart->BottomAxis()->AxisValuesFormat(), "0.###");
  EXPECT_TRUE(chart->BottomAxis()->Logarithmic());
  EXPECT_TRUE(chart->BottomAxis()->LabelsMultiLine());
  EXPECT_FALSE(chart->LeftAxis()->Logarithmic());
  EXPECT_FALSE(chart->LeftAxis()->LabelsMultiLine());
  EXPECT_EQ(chart->FootFont()->Color(), clBlue);
  ASSERT_EQ(chart->SeriesCount(), 2);
  const struct {
    const char* title;
    TColor color;
  } series[] = {{"Data", clRed}, {"Fit", clGreen}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(dynamic_cast<TLineSeries*>(chart->Series(i)), nullptr);
    EXPECT_EQ(chart->Series(i)->Title(), series[i].title);
    EXPECT_EQ(chart->Series(i)->SeriesColor(), series[i].color);
    EXPECT_EQ(chart->Series(i)->ParentChart(), chart);
    EXPECT_EQ(chart->Series(i)->Owner(), &form);
  }
  EXPECT_EQ(form.FindComponent("Fit"), chart->Series(1));
}
}  // namespace chart_tests
