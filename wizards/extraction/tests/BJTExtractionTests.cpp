/*
 * Checks the transistor extractor's forward, reverse and data-sheet routes, its single fitting
 * steps and its loaders, mostly on curves drawn from a known model. The route tests share one
 * order of calls: load the grids, ResetParameters, extract, look at Completed, then compare
 * Parameters and calculate a curve. The expected figures are results of the fit, not the model's
 * own values: BF comes out as 145.810 where the curves were drawn with 150. The escape tests check
 * what a stopped run leaves behind, and the series resistance search is compared with a plain loop
 * over its candidates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "ApproximateMath.h"
#include "BJTMeasuredData.h"
#include "BJT_DC_Parameter_Extraction.h"
#include "EscapeDuringRun.h"
#include "FloatChecks.h"
#include "SysUtils.h"

namespace {

// ASSERT_TRUE returns from the function it stands in, so this helper has to return void. A failed
// load ends the helper alone; the calling test goes on to its next statement.
void LoadMeasured(TMeasured& data, TBJTExtractDcParameters& x) {
  std::string m;
  ASSERT_TRUE(x.LoadForwardGummelData(data.gummel, m)) << m;
  ASSERT_TRUE(x.LoadVafData(data.early1, data.early2, "-1", "-5", m)) << m;
  ASSERT_TRUE(x.LoadRcData(data.rc, m)) << m;
  ASSERT_TRUE(x.LoadReData(data.re, m)) << m;
}

void ExpectRelative(double actual, double expected, double tolerance, const char* name) {
  EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << name;
}
// The actual value is copied when the row is built, so a table of these has to be written after
// the extraction has run.
struct TExpected {
  const char* name;
  double actual, expected;
};
template <std::size_t N>
void ExpectRelative(const TExpected (&expects)[N], double tolerance) {
  for (const TExpected& e : expects) ExpectRelative(e.actual, e.expected, tolerance, e.name);
}

}  // namespace

TEST(BJTExtraction, ForwardRouteFromMeasuredCurves) {
  TMeasured data;
  TBJTExtractDcParameters x;
  LoadMeasured(data, x);
  x.ResetParameters();
  x.ExtractForward();
  ASSERT_TRUE(x.Completed);
  const TBJTParameters& p = x.Parameters;
  const TExpected expects[] = {{"IS", p.IS, 1.00227e-15},   {"NF", p.NF, 1.00011},  {"BF", p.BF, 145.810},
                               {"ISE", p.ISE, 1.92970e-13}, {"NE", p.NE, 1.79504},  {"VAF", p.VAF, 59.8102},
                               {"RC", p.RC, 2.0000},        {"RE", p.RE, 0.515073}, {"IKF", p.IKF, 0.053}};
  ExpectRelative(expects, 1e-5);
  // RB has an absolute tolerance of 1e-4, the step of the series resistance search. The 1e-5
  // relative one would allow only 4.7e-5, less than one step.
  EXPECT_NEAR(p.RB, 4.68172, 1e-4);
  x.ComputeForwardGummelCurve();
  EXPECT_TRUE(x.Completed);
  // The measured plot has 10 rows, so a count above 100 shows that the curve is calculated at
  // voltages of its own.
  EXPECT_GT(x.ForwardCurve.V.size(), 100u);
}

TEST(BJTExtraction, EscapeAfterTheEarlyVoltageKeepsTheDefaults) {
  TMeasured data;
  TBJTExtractDcParameters x;
  LoadMeasured(data, x);
  x.ResetParameters();
  {
    // VAF leaves its default of 1e30 once the Early voltage is stored, so the first poll after
    // that sees Escape. The inner block releases the key and the message hook before the checks
    // below.
    TEscapeWhen escape([&] { return x.Parameters.VAF != 1e30; });
    x.ExtractForward();
  }
  EXPECT_FALSE(x.Completed);
  ExpectRelative(x.Parameters.VAF, 59.8102, 1e-5, "VAF");
  // Exact comparisons, since these must be the untouched defaults: results found after VAF may not
  // reach Parameters when the run is stopped.
  EXPECT_EQ(x.Parameters.IS, 1e-16);
  EXPECT_EQ(x.Parameters.BF, 100);
  EXPECT_EQ(x.Parameters.RB, 0);
  EXPECT_EQ(x.Parameters.IKF, 1e30);
}

TEST(BJTExtraction, DataSheetRoute) {
  TBJTExtractDcParameters x;
  TDataGrid junction = BjtGrid({"Ic (A)", "Vbe (V)"});
  junction.Rows = kDataSheetJunction;
  TDataGrid hfe = BjtGrid({"Ic (A)", "hFE"});
  hfe.Rows = kDataSheetHfe;
  std::string m;
  ASSERT_TRUE(x.LoadJunctionVoltageData(junction, "10", m)) << m;
  // The base current is Ic over the forced beta of 10: the fourth row's 1e-2 A gives 1e-3 A.
  EXPECT_DOUBLE_EQ(x.ForwardData.Ib[3], 1e-3);
  ASSERT_TRUE(x.LoadBetaData(hfe, m)) << m;
  x.ResetParameters();
  x.ExtractFromDataSheet();
  ASSERT_TRUE(x.Completed);
  const TBJTParameters& p = x.Parameters;
  const TExpected expects[] = {{"IS", p.IS, 1.22716e-15}, {"NF", p.NF, 1.00875}, {"BF", p.BF, 148.034},
                               {"IKF", p.IKF, 0.0510337}, {"NE", p.NE, 1.86021}, {"ISE", p.ISE, 2.99409e-13}};
  ExpectRelative(expects, 1e-5);
  EXPECT_NEAR(p.RE, 0.4822, 1e-4);
  x.ComputeBetaCurve();
  EXPECT_EQ(x.BetaData.Calculated.size(), 6u);
}

// The third case has slopes 1, 5 and 100 ohms between neighbouring rows. The mean of the last two
// is (5 + 100) / 2 = 52.5, while the mean of the three would be 35.3, so the result tells which
// slopes were used.
TEST(BJTFittingSteps, ResistanceFromSlopes) {
  struct Case {
    std::vector<double> ib, v;
    double expected;
  } cases[] = {
      {{1e-4, 2e-4}, {0.7002, 0.7004}, 2.0},                                // two rows: the one slope
      {{1e-4, 2e-4, 5e-4, 1e-3}, {0.05005, 0.0501, 0.05025, 0.0505}, 0.5},  // equal slopes
      {{1e-4, 2e-4, 3e-4, 4e-4}, {0.0, 1e-4, 6e-4, 0.0106}, 52.5},          // wide spread: stops after the last two
  };
  for (const Case& c : cases) {
    TBJTExtractDcParameters x;
    TResistanceData d{true, c.ib, c.v};
    EXPECT_NEAR(x.ResistanceFromSlopes(d), c.expected, 1e-9 * c.expected);
    EXPECT_TRUE(x.Completed);
  }
}

TEST(BJTFittingSteps, DegenerateDataFaultsOrEnds) {
  TBJTExtractDcParameters x;
  // Early tables of equal saturation current.
  TEarlyData early;
  // Both tables are the same object's values, so their fits cannot differ and the division by that
  // difference faults. U1 and U2 are kept apart so that the voltages are not the cause.
  early.One = early.Two = {{0.55, 0.6, 0.65}, {-14.0, -12.0, -10.1}};
  early.U1 = -1;
  early.U2 = -5;
  EXPECT_THROW(x.EarlyVoltage(early), EZeroDivide);

  // Without roll-off in the data the knee scan gives up: IKF stays 1e30.
  TBJTParameters p;
  p.IS = 1e-15;
  TGummelData d;
  for (double vbe : {0.5, 0.55, 0.6}) {
    double ic = ModelCollectorCurrent(p, vbe, 0), ib = ModelBaseCurrent(p, vbe, 0);
    d.V.push_back(vbe);
    d.Ib.push_back(ib);
    d.Main.push_back(ic);
    // The three terminal currents sum to zero, so the remaining one is minus the sum of base and
    // collector current.
    d.Other.push_back(-(ib + ic));
    d.LnIb.push_back(std::log(ib));
    d.LnMain.push_back(std::log(ic));
  }
  EXPECT_EQ(x.ScanKneeCurrent(d, p), 1e30);
  EXPECT_TRUE(x.Completed);

  // A zero parameter is one candidate; a leakage fit of one point keeps its inputs.
  p.ISE = 0;
  EXPECT_EQ(x.GridSearchParameter(3, "ISE", d, p), 0);
  EXPECT_TRUE(x.Completed);
  // Starting values unlike the defaults, so that finding them unchanged shows the fit wrote
  // nothing.
  double isl = 3e-14, nl = 1.7;
  x.FitLeakageTerm(1, d, p, isl, nl);
  EXPECT_EQ(isl, 3e-14);
  EXPECT_EQ(nl, 1.7);

  // Two points on the line: rounding noise does not count, so the defaults.
  double isat = 0, n = 0;
  // The slope is 3.8 / 0.1 = 38 per volt, which at a thermal voltage of 0.025875 V would mean an n
  // of about 1.017. Getting exactly 1.0 shows that the defaults were taken instead of the line.
  x.FitIdealDiodeTerm({0.6, 0.7}, {-20.1, -16.3}, isat, n);
  EXPECT_EQ(isat, 1e-16);
  EXPECT_EQ(n, 1.0);

  // ln Ib of 0 at 1 A divides by nothing.
  TGummelData amp = d;
  // Only the copy is changed; ln 1 = 0 stands for a base current of 1 A.
  amp.LnIb[0] = 0;
  EXPECT_NO_THROW(x.CountIdealRegion(amp, p.IS, 1, 100));
}

TEST(BJTExtraction, LoaderMessages) {
  TBJTExtractDcParameters x;
  TMeasured data;
  std::string m;
  struct Case {
    const char* u1;
    const char* u2;
    std::string message;
  } cases[] = {{"", "-5", "Enter a value."},
               {"-1", "x", "Enter a value."},
               {"-2", "-2", "Vbc values cannot be equal. Please enter another value."}};
  for (const Case& c : cases) {
    EXPECT_FALSE(x.LoadVafData(data.early1, data.early2, c.u1, c.u2, m));
    EXPECT_EQ(m, c.message);
  }
  // The reverse loader makes the same check but names Vbe in its message, where the forward one
  // names Vbc.
  EXPECT_FALSE(x.LoadVarData(data.early1, data.early2, "1", "1", m));
  EXPECT_EQ(m, "Vbe values cannot be equal. Please enter another value.");
  TDataGrid junction = BjtGrid({"Ic (A)", "Vbe (V)"});
  junction.Rows = {{"0.01", "0.78"}, {"0.001", "0.7"}};
  EXPECT_FALSE(x.LoadJunctionVoltageData(junction, "", m));
  EXPECT_EQ(m, "Enter a value.");
  ASSERT_TRUE(x.LoadJunctionVoltageData(junction, "50", m));
  EXPECT_DOUBLE_EQ(x.ForwardData.Ib[1], 2e-4);  // sorted: 0.01 A is the second row
  x.ClearForwardGummelData();
  // A cleared table still counts as accepted, so Accepted alone does not say that there are rows.
  EXPECT_TRUE(x.ForwardData.Accepted);
  EXPECT_EQ(x.ForwardData.Count(), 0);
}

TEST(BJTExtraction, ReverseRouteMirrorsTheForwardOne) {
  // The forward data read as reverse data, with the resistance tables
  // exchanged, give the forward figures in the reverse parameters.
  TMeasured data;
  TBJTExtractDcParameters x;
  std::string m;
  ASSERT_TRUE(x.LoadReverseGummelData(data.gummel, m)) << m;
  ASSERT_TRUE(x.LoadVarData(data.early1, data.early2, "-1", "-5", m)) << m;
  // The exchange matters for the expected values: the slope of 2 ohms now belongs to RE and the
  // table of 0.5 ohm to RC.
  ASSERT_TRUE(x.LoadRcData(data.re, m)) << m;
  ASSERT_TRUE(x.LoadReData(data.rc, m)) << m;
  x.ResetParameters();
  x.ExtractReverse();
  ASSERT_TRUE(x.Completed);
  const TBJTParameters& p = x.Parameters;
  const TExpected expects[] = {{"IS", p.IS, 1.00227e-15},   {"NR", p.NR, 1.00011},  {"BR", p.BR, 145.810},
                               {"ISC", p.ISC, 1.92970e-13}, {"NC", p.NC, 1.79504},  {"VAR", p.VAR, 59.8102},
                               {"RE", p.RE, 2.0000},        {"RC", p.RC, 0.515073}, {"IKR", p.IKR, 0.053},
                               {"BF", p.BF, 100},           {"VAF", p.VAF, 1e30}};
  ExpectRelative(expects, 1e-5);
  EXPECT_NEAR(p.RB, 4.68172, 1e-4);
  x.ComputeReverseGummelCurve();
  EXPECT_TRUE(x.Completed);
  EXPECT_FALSE(x.ReverseCurve.V.empty());
}

TEST(BJTFittingSteps, ApproximateExpAndLnStayWithinTheirBound) {
  // The series search's bounds assume both within 2^-44 of the library's.
  for (double x : {-700.0, -650.3, -30.2, -1.0, -1e-9, 0.0, 1e-12, 0.34657, 0.5, 15.46, 32.9, 333.3, 699.99}) {
    // The checks use 2^-50, 64 times tighter than the 2^-44 the search relies on.
    double exact = std::exp(x);
    EXPECT_LE(std::fabs(ApproximateExp(x) - exact), 0x1p-50 * exact) << x;
  }
  for (double x : {2.3e-308, 1e-300, 3.7e-42, 1e-12, 0.7071, 0.99999999, 1.0, 1.0000001, 1.41421, 2.0, 1e8, 1e300}) {
    double exact = std::log(x);
    // The added 1 keeps the bound from shrinking to nothing near x = 1, where the logarithm itself
    // goes to zero.
    EXPECT_LE(std::fabs(ApproximateLn(x) - exact), 0x1p-50 * (std::fabs(exact) + 1)) << x;
  }
}

namespace {
// 120 points of the measured transistor with RB 5 and RE 0.5, Ib off by a
// fraction noise, V shifted by shift.
TGummelData SeriesGummelData(double noise, double shift) {
  const TBJTParameters truth = MeasuredTransistor();
  TGummelData d;
  for (int k = 0; k < 120; ++k) {
    // Runs from 0.45 V to 0.85 V with both ends included; 0.4 * k is already a double, so the
    // division by 119 loses no fraction.
    double vbe = 0.45 + 0.4 * k / 119;
    double ic = ModelCollectorCurrent(truth, vbe, 0), ib = ModelBaseCurrent(truth, vbe, 0);
    // A sine of the index gives scatter that is the same on every run. The altered base current
    // also goes into the terminal voltage below.
    ib *= 1 + noise * std::sin(7.3 * k);
    d.V.push_back(vbe + 5 * ib + 0.5 * (ib + ic) + shift);
    d.Ib.push_back(ib);
    d.Main.push_back(ic);
    d.Other.push_back(-(ib + ic));
    d.LnIb.push_back(std::log(ib));
    d.LnMain.push_back(std::log(ic));
  }
  return d;
}
}  // namespace

TEST(BJTFittingSteps, SeriesResistanceSearchPicksWhatEveryCandidateWould) {
  // The search rules candidates out by bounds; the one it returns must be
  // the first of the smallest exact error, as evaluating each would find.
  struct Case {
    const char* name;
    double rb, re, noise, vbeShift;
  } cases[] = {
      {"RB", 4.6, 0.52, 0, 0},     {"RE", 4.6, 0.52, 0, 0},     // clean data
      {"RB", 5.3, 0.45, 3e-3, 0},  {"RE", 4.9, 0.55, 3e-3, 0},  // noisy currents
      {"RB", 0.0004, 0.5, 0, 0},   {"RE", 5, 0, 0, 0},          // too few candidates: each evaluated
      {"RB", 5, 0.5, 0, -0.7},     {"RE", 5, 0.5, 0, -0.7},     // Vbe below 0: the same fault
  };
  const TBJTParameters truth = MeasuredTransistor();
  for (const Case& c : cases) {
    const TGummelData d = SeriesGummelData(c.noise, c.vbeShift);
    TBJTParameters p = truth;
    p.RB = c.rb;
    p.RE = c.re;
    TBJTExtractDcParameters x;
    TBJTParameters trial = p;
    // Refers into trial, so each assignment to slot in the loop changes the parameters the error
    // is evaluated with.
    double& slot = std::string(c.name) == "RB" ? trial.RB : trial.RE;
    // The candidates lie within 10% of the start. For RB 0.0004 that is 0.00036 to 0.00044, so one
    // step of 1e-4 already passes the end and a single candidate remains.
    double low = 0.9 * slot, high = 1.1 * slot, best = 1e30, expected = low;
    bool faults = false;
    try {
      // The candidates are built by repeated addition because the result is compared bit for bit;
      // low + k * 1e-4 would round differently.
      for (double v = low; v >= low && v <= high; v += 1e-4) {
        slot = v;
        double e = x.BaseCurrentLogError(d, trial);
        // The strict comparison keeps the first of equal errors, which is the one the search must
        // return.
        if (e < best) {
          best = e;
          expected = v;
        }
      }
    } catch (const EInvalidOp&) {
      faults = true;
    }
    if (faults) {
      EXPECT_THROW(x.SearchSeriesResistance(c.name, d, p), EInvalidOp) << c.name;
      continue;
    }
    EXPECT_EQ(x.SearchSeriesResistance(c.name, d, p), expected) << c.name << " " << c.rb << " " << c.re;
    EXPECT_TRUE(x.Completed);
  }
}

TEST(BJTFittingSteps, EscapeStopsTheSeriesResistanceSearch) {
  const TGummelData d = SeriesGummelData(0, 0);
  TBJTParameters p = MeasuredTransistor();
  p.RB = 4.6;
  p.RE = 0.52;
  for (const char* name : {"RB", "RE"}) {
    TBJTExtractDcParameters x;
    int polls = 0;
    // Three polls pass and the fourth presses Escape; a final count of 4 shows that the search
    // polled no more. The object goes at the end of each pass, so the RE search starts with the
    // key up.
    TEscapeWhen escape([&] { return ++polls > 3; });
    EXPECT_EQ(x.SearchSeriesResistance(name, d, p), 0) << name;
    EXPECT_FALSE(x.Completed) << name;
    EXPECT_EQ(polls, 4) << name;
  }
}
