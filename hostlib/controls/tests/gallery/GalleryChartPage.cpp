// The chart page, 470 x 300: a forward-current chart as the extraction
// wizards show it, measured points in red and a calculated curve in green,
// its emission coefficient in the blue footer; "Steeper" lowers the
// coefficient and redraws the curve, as an edited result box does.
#include <cmath>
#include "Chart.h"
#include "GalleryPages.h"
#include "StdCtrls.h"
#include "SysUtils.h"

namespace {
constexpr double kGalleryChartIs = 1e-14, kGalleryChartVt = 0.025864;

// The curve at emission coefficient n over the measured currents.
void FillGalleryCurve(TChart* chart, TLineSeries* curve, double n) {
  curve->Clear();
  for (double id = 1e-6; id <= 0.1001; id *= 1.5)
    curve->AddXY(n * kGalleryChartVt * std::log(id / kGalleryChartIs + 1), id);
  chart->SetFoot({"N = " + FormatFloat("0.00", n)});
}
}  // namespace

void BuildChartPage(TTabSheet* sheet) {
  TComponent* owner = sheet->Owner();
  RegisterChartScriptProperties();
  auto* chart = new TChart(owner);
  chart->SetName("Chart");
  chart->SetParent(sheet);
  chart->SetBounds(10, 10, 400, 250);
  chart->BottomAxis()->SetTitle("Vd (V)");
  chart->LeftAxis()->SetTitle("Id  (A)");
  chart->LeftAxis()->SetAxisValuesFormat("0.00E+00");
  chart->FootFont()->SetColor(TColor(0xFF0000));
  auto* measured = new TLineSeries(owner);
  measured->SetTitle("Data sheet values");
  measured->SetSeriesColor(clRed);
  measured->SetParentChart(chart);
  for (double id = 1e-6; id <= 0.1001; id *= 3.1623)
    measured->AddXY(1.5 * kGalleryChartVt * std::log(id / kGalleryChartIs + 1) + 0.8 * id, id);
  auto* calculated = new TLineSeries(owner);
  calculated->SetTitle("Calculated values");
  calculated->SetSeriesColor(clGreen);
  calculated->SetParentChart(chart);
  FillGalleryCurve(chart, calculated, 1.5);
  auto* steeper = new TButton(owner);
  steeper->SetName("Steeper");
  steeper->SetParent(sheet);
  steeper->SetBounds(10, 268, 75, 23);
  steeper->SetCaption("Steeper");
  steeper->OnClick = [chart, calculated](TObject*) {
    const double n = StrToFloat(chart->Foot().front().substr(4)) - 0.1;
    FillGalleryCurve(chart, calculated, n);
  };
}
