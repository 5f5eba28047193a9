/*
 * Checks the diode extractor on points calculated from known IS, N and RS, on a two-point line,
 * and on refused or interrupted runs. Data enter through LoadForwardData or directly through
 * Voltages and Currents, then ExtractDiodeParameters fits them and ComputeDiodeCurve calculates
 * the curve.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Diode_DC_Parameter_Extraction.h"
#include "EscapeDuringRun.h"
#include "SysUtils.h"

namespace {

// Forward points of IS 1e-14, N 1.5, RS 0.8 at 1, 3, 10, ... 100 mA, the
// voltages to 1 uV.
TDataGrid DiodeGrid() {
  TDataGrid g;
  g.Captions = {"Vd (V)", "Id (A)"};
  for (double decade = 1e-6; decade < 0.2; decade *= 10)
    for (double id : {decade, 3 * decade}) {
      // Drops 0.3 A, leaving 11 points from six decades. The limit sits above 0.1 so that rounding
      // in the repeated multiplication cannot drop the last point.
      if (id > 0.11) break;
      // The diode law solved for voltage, plus the drop across RS: 1 mA gives about 0.9839 V.
      double vd = 1.5 * 0.025875 * std::log(id / 1e-14 + 1) + 0.8 * id;
      g.Rows.push_back({Format("%.6f", vd), FloatToStr(id)});
    }
  return g;
}

}  // namespace

TEST(DiodeExtraction, FitsTheLawOfTheMeasuredPoints) {
  TDiodeDcParamExtraction d;
  TDataGrid g = DiodeGrid();
  std::string message;
  ASSERT_TRUE(d.LoadForwardData(g, message)) << message;
  EXPECT_EQ(d.Count(), 11);
  d.ExtractDiodeParameters();
  ASSERT_TRUE(d.Completed);
  d.ComputeDiodeCurve();
  ASSERT_TRUE(d.Completed);
  EXPECT_NEAR(d.IS, 1.000904e-14, 1e-6 * 1.000904e-14);
  EXPECT_NEAR(d.N, 1.500074, 1e-6 * 1.5);
  EXPECT_NEAR(d.RS, 0.7997746, 1e-6 * 0.8);
  EXPECT_NEAR(d.Error, 9.9063e-4, 1e-6 * 1e-3 * 10);
}

TEST(DiodeExtraction, TwoPointsAndAnEditedZeroIs) {
  TDiodeDcParamExtraction d;
  d.Voltages = {0.6, 0.7};
  d.Currents = {1e-4, 5e-3};
  d.ExtractDiodeParameters();
  ASSERT_TRUE(d.Completed);
  // The line passes through both points: RS is zero up to rounding.
  EXPECT_NEAR(d.RS, 0, 1e-9);
  // The currents differ by a factor of 50 over 0.1 V, so N is about 0.988.
  EXPECT_NEAR(d.N, 0.1 / std::log(50.0) / 0.025875, 1e-9);
  TDiodeDcParamExtraction copy = d;
  // An IS of zero is replaced by the default 1e-14 before the curve is calculated.
  copy.IS = 0;
  copy.ComputeDiodeCurve();
  EXPECT_EQ(copy.IS, 1e-14);
  EXPECT_EQ(copy.Calculated.size(), 2u);
}

TEST(DiodeExtraction, RefusesBadGridsAndStopsOnEscape) {
  TDiodeDcParamExtraction d;
  std::string message;
  TDataGrid one;
  one.Captions = {"Vd (V)", "Id (A)"};
  // The second row lacks a current, so only one complete row counts.
  one.Rows = {{"0.6", "1e-3"}, {"0.7", ""}};
  EXPECT_FALSE(d.LoadForwardData(one, message));
  EXPECT_EQ(message, "Enter two or more values into the grid.");
  // Even a refused grid is changed: it is filled up to 18 rows.
  EXPECT_EQ(one.RowCount(), 18);
  EXPECT_FALSE(d.Accepted);

  TDataGrid g = DiodeGrid();
  ASSERT_TRUE(d.LoadForwardData(g, message));
  TEscapeWhen escape([] { return true; });
  d.ExtractDiodeParameters();
  EXPECT_FALSE(d.Completed);
}
