// The transistor wizard's results pages: the boxes in their display formats
// and the charts of measured data against the calculated curves.
#include <algorithm>

#include "BJT_Main.h"
#include "BJT_Pages.h"
#include "Chart.h"
#include "ResultFormats.h"
#include "XPEdits2.h"

namespace {

// Stops at n or at the end of the shorter list, whichever comes first, so lists of unequal length
// are never read past their end. Because the series is cleared first, an empty y leaves it empty
// instead of keeping the old curve.
void AddDataToSeries(TChartSeries* series, const std::vector<double>& x, const std::vector<double>& y, size_t n) {
  series->Clear();
  for (size_t i = 0; i < n && i < x.size() && i < y.size(); ++i) series->AddXY(x[i], y[i]);
}
void AddDataToSeries(TChartSeries* series, const std::vector<double>& x, const std::vector<double>& y) {
  AddDataToSeries(series, x, y, std::min(x.size(), y.size()));
}

// A Gummel chart: the measured and calculated main current, then the base current.
void FillGummelChart(TChart* chart, const TGummelData& d, const TGummelCurve& c) {
  // Even series hold measured points and odd ones calculated points. RedrawGummel depends on this
  // order when it replaces series 1 and 3 alone.
  AddDataToSeries(chart->Series(0), d.V, d.LnMain);
  AddDataToSeries(chart->Series(1), c.V, c.LnMain);
  AddDataToSeries(chart->Series(2), d.V, d.LnIb);
  AddDataToSeries(chart->Series(3), c.V, c.LnIb);
}

// A capacitance chart: measured, then calculated, against the voltages.
void FillCapacitanceChart(TChart* chart, const TCapParamExtraction& cap) {
  // Voltages gives magnitudes, so a reverse bias stored as -3 is drawn at x = 3. After a fresh
  // load Calculated is empty, and series 1 is then just cleared.
  const std::vector<double> v = cap.Voltages();
  AddDataToSeries(chart->Series(0), v, cap.Capacitances, size_t(cap.Count()));
  AddDataToSeries(chart->Series(1), v, cap.Calculated, size_t(cap.Count()));
}

}  // namespace

// Gives nullptr for a page without a chart. The callers use the result unchecked, so they must
// pass a page that BJTCharts lists.
TChart* TTransistorWizardDialog::ChartOfPage(int page) const {
  for (const TBJTChart& c : BJTCharts())
    if (c.Page == page) return Control<TChart>(c.Name);
  return nullptr;
}

// The set decides both the texts and the boxes: "Forward" fills page 12, "Vendor_Forward" fills
// pages 16 and 17 together, and any other set fills page 13.
void TTransistorWizardDialog::FillParamterEditBoxes(const std::string& set) {
  // The leading :: picks the free function that formats the parameters; without it the name would
  // mean this method, which takes one argument.
  const TBoxTexts texts = ::FillParamterEditBoxes(set, DcExtractor->Parameters);
  const bool vendor = set == "Vendor_Forward";
  const int page = set == "Forward" ? 12 : 13;
  for (const TBJTBox& b : BJTResultBoxes())
    if (vendor ? b.Page == 16 || b.Page == 17 : b.Page == page)
      Control<TControl>(b.Name)->SetText(texts.at(b.Parameter));
}

// The junction's extractor must exist, as it is dereferenced unchecked. Boxes holds CJ0, VJ and M
// in that order, the order in which CapPage reads them back.
void TTransistorWizardDialog::FillCapEditBoxes(int junction) {
  const TCapParamExtraction& cap = *CapExtractors[junction];
  const TBJTJunction& j = BJTJunctions()[size_t(junction)];
  Control<TControl>(j.Boxes[0])->SetText(FormatScientific(cap.CJ0));
  Control<TControl>(j.Boxes[1])->SetText(FormatFixed(cap.VJ));
  Control<TControl>(j.Boxes[2])->SetText(FormatFixed(cap.M));
}

void TTransistorWizardDialog::FillForwardGummelSeries() {
  FillGummelChart(ChartOfPage(12), DcExtractor->ForwardData, DcExtractor->ForwardCurve);
}

void TTransistorWizardDialog::FillReverseGummelSeries() {
  FillGummelChart(ChartOfPage(13), DcExtractor->ReverseData, DcExtractor->ReverseCurve);
}

// The axes are swapped against the Gummel chart: the logarithm of the current runs along x and the
// voltage along y.
void TTransistorWizardDialog::FillJuncVoltSeries() {
  TChart* chart = ChartOfPage(16);
  const TGummelData& d = DcExtractor->ForwardData;
  const TGummelCurve& c = DcExtractor->ForwardCurve;
  AddDataToSeries(chart->Series(0), d.LnMain, d.V);
  AddDataToSeries(chart->Series(1), c.LnMain, c.V);
}

// Both series use the measured Ic as x, so Calculated needs one value for each measured point, in
// the same order.
void TTransistorWizardDialog::FillBetaSeries() {
  TChart* chart = ChartOfPage(17);
  const TBetaData& b = DcExtractor->BetaData;
  AddDataToSeries(chart->Series(0), b.Ic, b.HFE);
  AddDataToSeries(chart->Series(1), b.Ic, b.Calculated);
}

// A junction's chart stands on the page after its data page: a DataPage of 19 leads to Chart3 on
// page 20.
void TTransistorWizardDialog::FillCapacitanceSeries(int junction) {
  FillCapacitanceChart(ChartOfPage(BJTJunctions()[size_t(junction)].DataPage + 1), *CapExtractors[junction]);
}

void TTransistorWizardDialog::Chart7BeforeDrawAxes(TObject* sender) {
  auto* chart = dynamic_cast<TChart*>(sender);
  if (!chart) return;
  // The automatic scale once, for its increment; the top then clears the highest curve.
  TChartAxis* axis = chart->LeftAxis();
  // Back to automatic first, so that the increment comes from the present data and not from the
  // maximum that the previous drawing set.
  axis->SetAutomatic(true);
  axis->AdjustMaxMin();
  const double increment = axis->CalcIncrement();
  double largest = 0;
  bool any = false;
  for (int s = 0; s < chart->SeriesCount(); ++s)
    for (int i = 0; i < chart->Series(s)->Count(); ++i) {
      const double y = chart->Series(s)->YValue(i);
      // Infinite and NaN values are passed over, as one of them would spoil the scale. The flag
      // lets the first finite value in even if it is below the initial 0. With a highest point of
      // 180 and an increment of 20 the top becomes 200; with no finite point the axis stays
      // automatic.
      if (std::isfinite(y) && (!any || y > largest)) largest = y, any = true;
    }
  if (any) axis->SetMaximum(largest + increment);
}

namespace {

double BoxNumber(const TTransistorWizardDialog& d, const char* name) {
  return ResultBoxValue(*d.Control<TWinControl>(name));
}

// The calculated series of a chart (every second one from the second) from a curve.
void RedrawGummel(TChart* chart, const TGummelCurve& c) {
  // The measured series 0 and 2 stay as they are, since an edited box changes only the
  // calculation.
  AddDataToSeries(chart->Series(1), c.V, c.LnMain);
  AddDataToSeries(chart->Series(3), c.V, c.LnIb);
}

// The DC parameters by their names.
double TBJTParameters::*BJTParameterMember(const std::string& name) {
  static const std::pair<const char*, double TBJTParameters::*> members[] = {
      {"IS", &TBJTParameters::IS},   {"BF", &TBJTParameters::BF},   {"NF", &TBJTParameters::NF},
      {"VAF", &TBJTParameters::VAF}, {"IKF", &TBJTParameters::IKF}, {"ISE", &TBJTParameters::ISE},
      {"NE", &TBJTParameters::NE},   {"BR", &TBJTParameters::BR},   {"NR", &TBJTParameters::NR},
      {"VAR", &TBJTParameters::VAR}, {"IKR", &TBJTParameters::IKR}, {"ISC", &TBJTParameters::ISC},
      {"NC", &TBJTParameters::NC},   {"RB", &TBJTParameters::RB},   {"RE", &TBJTParameters::RE},
      {"RC", &TBJTParameters::RC}};
  for (auto& [n, member] : members)
    if (name == n) return member;
  // ReadDcBoxes applies the result without a check, so a DC box whose parameter is absent from the
  // table would write through a null member pointer. The capacitance names are absent, so pages
  // 20, 22 and 24 must not be read that way.
  return nullptr;
}

}  // namespace

// Overwrites only the parameters that have a box on the page: reading page 12 leaves BR, NR and
// the other reverse values untouched.
void TTransistorWizardDialog::ReadDcBoxes(int page, TBJTParameters& p) const {
  for (const TBJTBox& b : BJTResultBoxes())
    if (b.Page == page) p.*BJTParameterMember(b.Parameter) = BoxNumber(*this, b.Name);
}

// Writes with FloatToStr and not in the display format, because the other page's recalculation
// reads these boxes back as its input.
void TTransistorWizardDialog::WriteSharedBoxes(const TBJTParameters& p, int page) {
  const bool forward = page == 12;
  const std::pair<const char*, double> shared[] = {{forward ? "Edit_IS1" : "Edit_IS2", p.IS},
                                                   {forward ? "Edit_RB1" : "Edit_RB2", p.RB},
                                                   {forward ? "Edit_RC1" : "Edit_RC2", p.RC},
                                                   {forward ? "Edit_RE1" : "Edit_RE2", p.RE}};
  for (auto& [name, value] : shared) Control<TControl>(name)->SetText(FloatToStr(value));
}

// Nothing is calculated here: the steps are packed as callbacks that RecalculateFromBoxes and
// RestoreResultPage are given. They capture the dialog, so the result must not outlive it.
TResultPage<TBJTExtractDcParameters> TTransistorWizardDialog::GummelPage(bool forward) {
  const int page = forward ? 12 : 13, other = forward ? 13 : 12;
  TResultPage<TBJTExtractDcParameters> result;
  result.ReadBoxes = [this, page](TBJTExtractDcParameters& x) {
    x.LetsMessagesThrough = false;
    ReadDcBoxes(page, x.Parameters);
  };
  result.ComputeCurve = [forward](TBJTExtractDcParameters& x) {
    if (forward) x.ComputeForwardGummelCurve();
    else x.ComputeReverseGummelCurve();
  };
  result.Redraw = [this, forward, page, other](const TBJTExtractDcParameters& x) {
    RedrawGummel(ChartOfPage(page), forward ? x.ForwardCurve : x.ReverseCurve);
    // Both directions share IS and the resistances.
    if (Checked(forward ? "Model_Reverse_DC" : "Model_Forward_DC")) WriteSharedBoxes(x.Parameters, other);
  };
  result.FillBoxes = [this, forward](const TBJTExtractDcParameters&) {
    FillParamterEditBoxes(forward ? "Forward" : "Reverse");
  };
  return result;
}

// The box just left is passed in to settle which IKF counts; nullptr means that no box was left.
TResultPage<TBJTExtractDcParameters> TTransistorWizardDialog::VendorPage(TWinControl* left) {
  TResultPage<TBJTExtractDcParameters> page;
  page.ReadBoxes = [this, left](TBJTExtractDcParameters& x) {
    x.LetsMessagesThrough = false;
    TBJTParameters& p = x.Parameters;
    // Pages 16 and 17 show one IKF: the box left gives it to the other.
    auto* ikf1 = Control<TWinControl>("Manufacturer_Edit_IKF_1");
    auto* ikf2 = Control<TWinControl>("Manufacturer_Edit_IKF_2");
    // Anything but the page 17 box, nullptr included, makes page 16 the source. The copy must come
    // before the two reads, because page 17 is read last: with 0.2 typed on page 16 and 0.1 still
    // on page 17, IKF would otherwise end as 0.1.
    TWinControl* from = left == ikf2 ? ikf2 : ikf1;
    (from == ikf1 ? ikf2 : ikf1)->SetText(from->GetText());
    ReadDcBoxes(16, p);
    ReadDcBoxes(17, p);
  };
  // Both curves are computed whichever page was edited, since Redraw updates the charts of both.
  page.ComputeCurve = [](TBJTExtractDcParameters& x) {
    x.ComputeBetaCurve();
    x.ComputeForwardGummelCurve();
  };
  page.Redraw = [this](const TBJTExtractDcParameters& x) {
    AddDataToSeries(ChartOfPage(16)->Series(1), x.ForwardCurve.LnMain, x.ForwardCurve.V);
    AddDataToSeries(ChartOfPage(17)->Series(1), x.BetaData.Ic, x.BetaData.Calculated);
  };
  page.FillBoxes = [this](const TBJTExtractDcParameters&) { FillParamterEditBoxes("Vendor_Forward"); };
  page.Messages = TRecalcMessages::OneForAll;
  return page;
}

TResultPage<TCapParamExtraction> TTransistorWizardDialog::CapPage(int junction) {
  const TBJTJunction& j = BJTJunctions()[size_t(junction)];
  TResultPage<TCapParamExtraction> page;
  // The junction's entry is captured by reference, so the table behind BJTJunctions must stay in
  // place while the page is in use.
  page.ReadBoxes = [this, &j](TCapParamExtraction& c) {
    c.LetsMessagesThrough = false;
    c.CJ0 = BoxNumber(*this, j.Boxes[0]);
    c.VJ = BoxNumber(*this, j.Boxes[1]);
    c.M = BoxNumber(*this, j.Boxes[2]);
  };
  page.ComputeCurve = [](TCapParamExtraction& c) { c.ComputeCapacitanceCurve(); };
  page.Redraw = [this, &j](const TCapParamExtraction& c) { FillCapacitanceChart(ChartOfPage(j.DataPage + 1), c); };
  page.FillBoxes = [this, junction](const TCapParamExtraction&) { FillCapEditBoxes(junction); };
  return page;
}

// False while no extractor exists; the test comes first so that a null one is never dereferenced.
// The three methods after this one do the same.
bool TTransistorWizardDialog::FwdEditBoxes_Change() {
  return DcExtractor && RecalculateFromBoxes(*DcExtractor, GummelPage(true));
}
bool TTransistorWizardDialog::RvseEditBoxes_Change() {
  return DcExtractor && RecalculateFromBoxes(*DcExtractor, GummelPage(false));
}
bool TTransistorWizardDialog::VendorFwdEditBoxes_Change(TWinControl* left) {
  return DcExtractor && RecalculateFromBoxes(*DcExtractor, VendorPage(left));
}
bool TTransistorWizardDialog::CapEditBoxes_Change(int junction) {
  return CapExtractors[junction] && RecalculateFromBoxes(*CapExtractors[junction], CapPage(junction));
}

void TTransistorWizardDialog::ResultBoxLeft(int page, TWinControl* box) {
  if (busy_) return;
  switch (page) {
    case 12:
      FwdEditBoxes_Change();
      // The edited page goes first, because its Redraw copies IS and the resistances into the
      // other page's boxes, which this call then reads. A new IS in Edit_IS1 thus reaches Edit_IS2
      // before the reverse curve is computed.
      if (Checked("Model_Reverse_DC")) RvseEditBoxes_Change();
      return;
    case 13:
      RvseEditBoxes_Change();
      if (Checked("Model_Forward_DC")) FwdEditBoxes_Change();
      return;
    case 16:
    case 17: VendorFwdEditBoxes_Change(box); return;
  }
  // Any page not handled above is taken for a capacitance page.
  CapEditBoxes_Change(JunctionOfPage(page));
}

void TTransistorWizardDialog::RestoreClick(int page) {
  switch (page) {
    case 12:
    case 13:
      if (!DcExtractor) return;
      RestoreResultPage(*DcExtractor, GummelPage(page == 12));
      // The other direction is recalculated from its own boxes, not restored, so its curve can
      // follow the shared values while what was typed there for its own parameters still counts.
      if (Checked(page == 12 ? "Model_Reverse_DC" : "Model_Forward_DC")) {
        if (page == 12) RvseEditBoxes_Change();
        else FwdEditBoxes_Change();
      }
      return;
    case 16:
    case 17:
      if (DcExtractor) RestoreResultPage(*DcExtractor, VendorPage(nullptr));
      return;
  }
  const int j = JunctionOfPage(page);
  if (CapExtractors[j]) RestoreResultPage(*CapExtractors[j], CapPage(j));
}

// Build calls this last, after BindPageControls has looked up the names used here. The handlers
// hold copies of the page and the box pointer, since they run long after the loops have ended.
void TTransistorWizardDialog::BindResultBoxes() {
  for (const TBJTBox& b : BJTResultBoxes()) {
    auto* box = Control<TWinControl>(b.Name);
    const int page = b.Page;
    box->OnExit = [this, page, box](TObject*) { ResultBoxLeft(page, box); };
    resultBoxPages_[box] = page;
  }
  for (int page : {12, 13, 16, 17, 20, 22, 24})
    Control<TControl>(BJTRestoreButton(page))->OnClick = [this, page](TObject*) { RestoreClick(page); };
}
