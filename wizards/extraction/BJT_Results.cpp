// The transistor wizard's results pages: the boxes in their display formats
// and the charts of measured data against the calculated curves.
#include <algorithm>

#include "BJT_Main.h"
#include "BJT_Pages.h"
#include "Chart.h"
#include "ResultFormats.h"
#include "XPEdits2.h"

namespace {

void AddDataToSeries(TChartSeries* series, const std::vector<double>& x, const std::vector<double>& y, size_t n) {
  series->Clear();
  for (size_t i = 0; i < n && i < x.size() && i < y.size(); ++i) series->AddXY(x[i], y[i]);
}
void AddDataToSeries(TChartSeries* series, const std::vector<double>& x, const std::vector<double>& y) {
  AddDataToSeries(series, x, y, std::min(x.size(), y.size()));
}

}  // namespace

TChart* TTransistorWizardDialog::ChartOfPage(int page) const {
  for (const TBJTChartText& c : BJTCharts())
    if (c.Page == page) return Control<TChart>(c.Name);
  return nullptr;
}

void TTransistorWizardDialog::FillParamterEditBoxes(const std::string& set) {
  const TBoxTexts texts = ::FillParamterEditBoxes(set, DcExtractor->Parameters);
  const bool vendor = set == "Vendor_Forward";
  const int page = set == "Forward" ? 12 : 13;
  for (const TBJTBoxText& b : BJTResultBoxes())
    if (vendor ? b.Page == 16 || b.Page == 17 : b.Page == page)
      Control<TControl>(b.Name)->SetText(texts.at(b.Parameter));
}

void TTransistorWizardDialog::FillCapEditBoxes(int junction) {
  const TCapParamExtraction& cap = *CapExtractors[junction];
  const TBJTJunction& j = BJTJunctions()[size_t(junction)];
  Control<TControl>(j.Boxes[0])->SetText(FormatScientific(cap.CJ0));
  Control<TControl>(j.Boxes[1])->SetText(FormatFixed(cap.VJ));
  Control<TControl>(j.Boxes[2])->SetText(FormatFixed(cap.M));
}

void TTransistorWizardDialog::FillForwardGummelSeries() {
  TChart* chart = ChartOfPage(12);
  const TGummelData& d = DcExtractor->ForwardData;
  const TGummelCurve& c = DcExtractor->ForwardCurve;
  AddDataToSeries(chart->Series(0), d.V, d.LnMain);
  AddDataToSeries(chart->Series(1), c.V, c.LnMain);
  AddDataToSeries(chart->Series(2), d.V, d.LnIb);
  AddDataToSeries(chart->Series(3), c.V, c.LnIb);
}

void TTransistorWizardDialog::FillReverseGummelSeries() {
  TChart* chart = ChartOfPage(13);
  const TGummelData& d = DcExtractor->ReverseData;
  const TGummelCurve& c = DcExtractor->ReverseCurve;
  AddDataToSeries(chart->Series(0), d.V, d.LnMain);
  AddDataToSeries(chart->Series(1), c.V, c.LnMain);
  AddDataToSeries(chart->Series(2), d.V, d.LnIb);
  AddDataToSeries(chart->Series(3), c.V, c.LnIb);
}

void TTransistorWizardDialog::FillJuncVoltSeries() {
  TChart* chart = ChartOfPage(16);
  const TGummelData& d = DcExtractor->ForwardData;
  const TGummelCurve& c = DcExtractor->ForwardCurve;
  AddDataToSeries(chart->Series(0), d.LnMain, d.V);
  AddDataToSeries(chart->Series(1), c.LnMain, c.V);
}

void TTransistorWizardDialog::FillBetaSeries() {
  TChart* chart = ChartOfPage(17);
  const TBetaData& b = DcExtractor->BetaData;
  AddDataToSeries(chart->Series(0), b.Ic, b.HFE);
  AddDataToSeries(chart->Series(1), b.Ic, b.Calculated);
}

void TTransistorWizardDialog::FillCapacitanceSeries(int junction) {
  TChart* chart = ChartOfPage(BJTJunctions()[size_t(junction)].DataPage + 1);
  const TCapParamExtraction& cap = *CapExtractors[junction];
  const std::vector<double> v = cap.Voltages();
  AddDataToSeries(chart->Series(0), v, cap.Capacitances, size_t(cap.Count()));
  AddDataToSeries(chart->Series(1), v, cap.Calculated, size_t(cap.Count()));
}

void TTransistorWizardDialog::Chart7BeforeDrawAxes(TObject* sender) {
  auto* chart = dynamic_cast<TChart*>(sender);
  if (!chart) return;
  // The automatic scale once, for its increment; the top then clears the highest curve.
  TChartAxis* axis = chart->LeftAxis();
  axis->SetAutomatic(true);
  axis->AdjustMaxMin();
  const double increment = axis->CalcIncrement();
  double largest = 0;
  bool any = false;
  for (int s = 0; s < chart->SeriesCount(); ++s)
    for (int i = 0; i < chart->Series(s)->Count(); ++i) {
      const double y = chart->Series(s)->YValue(i);
      if (std::isfinite(y) && (!any || y > largest)) largest = y, any = true;
    }
  if (any) axis->SetMaximum(largest + increment);
}
