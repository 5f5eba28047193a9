// The DC analyses (.op, .dc, .tf, .disto, .sens) run end to end: the engine
// library loaded beside the viewer, the workspace manager and the front end
// as the host loads them, a deck on disk, and the figures read back from the
// viewer's chart data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "WholeRunFixture.h"

namespace {
// Each run in a folder of its own, so that nothing of an earlier run's
// results is read for a later one's.
class DcAnalysesRun : public TWholeRun {
protected:
  DcAnalysesRun() : TWholeRun("dc-analyses", "") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(TWholeRun::SetUp());
    ListenToPanel();
    onStatus = [this](const char* text) { States.emplace_back(text); };
  }

  // Runs the deck in a folder of its own; the status. The data document
  // stays open: the viewer writes its charts as the data are complete.
  int32_t Run(const std::string& deck) {
    const fs::path folder = Dir / std::to_string(++Runs);
    fs::create_directories(folder);
    Netlist = folder / "deck.nsx";
    std::ofstream(Netlist, std::ios::binary) << deck;
    fs::path document = Netlist;
    EXPECT_NE(OpenDocument(document.replace_extension(".sdf").c_str()), 0);
    return Start(("NetlistFilename=" + Netlist.string()).c_str());
  }
  std::vector<fs::path> Charts() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(Netlist.parent_path()))
      if (entry.path().extension() == ".csv") found.push_back(entry.path());
    return found;
  }
  // The data of the chart whose file name ends in that title.
  TTable Chart(const std::string& title) const {
    TTable data;
    for (const fs::path& path : Charts()) {
      const std::string name = path.stem().string();
      if (name.size() < title.size() || name.compare(name.size() - title.size(), title.size(), title) != 0) continue;
      ReadChart(path, data);
      return data;
    }
    ADD_FAILURE() << "no chart " << title;
    return data;
  }
  void ExpectSuccess(int32_t status) const {
    EXPECT_EQ(status, 14) << ErrorFile();
    ASSERT_FALSE(States.empty());
    EXPECT_EQ(States.back().rfind("Total Simulation time: ", 0), 0u) << States.back();
  }

  std::vector<std::string> States;  // the status texts, in order
  int Runs = 0;
};

void ExpectRelative(double actual, double expected, double tolerance = 1e-9) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * tolerance) << "expected " << expected;
}

TEST_F(DcAnalysesRun, OperatingPointOfDividerWithCurrentSource) {
  ExpectSuccess(Run("* op\nv1 1 0 dc 10\nr1 1 2 1k\nr2 2 0 3k\ni1 0 2 dc 1m\n.op\n.end\n"));
  TTable op = Chart("Operating_Point");
  ASSERT_EQ(op.Rows.size(), 1u);
  ExpectRelative(op.At(0, "V(1)"), 10);
  ExpectRelative(op.At(0, "V(2)"), 8.25);
  ExpectRelative(op.At(0, "v1#branch"), -1.75e-3);
  EXPECT_EQ(Charts().size(), 1u);
}

TEST_F(DcAnalysesRun, SecondAnalysisOfATypeDrawsIntoTheFirstOnesChart) {
  ExpectSuccess(Run("* two sweeps\nv1 1 0 dc 0\nr1 1 0 1k\n.dc v1 0 1 1\n.dc v1 5 7 1\n.end\n"));
  ASSERT_EQ(Charts().size(), 1u);
  const std::vector<std::string>& columns = Chart("DC_Sweep").Header;
  // One waveform per sweep, the second one's column numbered.
  EXPECT_EQ(std::count(columns.begin(), columns.end(), "V(1)"), 1);
  EXPECT_EQ(std::count(columns.begin(), columns.end(), "V(1) 2"), 1);
}

TEST_F(DcAnalysesRun, SweepEndsWithinHalfAStepBeyondTheStop) {
  ExpectSuccess(Run("* dc\nv1 1 0 dc 0\nr1 1 2 1k\nr2 2 0 1k\n.dc v1 0 1 0.375\n.end\n"));
  TTable dc = Chart("DC_Sweep");
  ASSERT_EQ(dc.Rows.size(), 4u);
  const double points[] = {0, 0.375, 0.75, 1.125};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(dc.At(i, "v1 (V)"), points[i]);
    ExpectRelative(dc.At(i, "V(2)"), points[i] / 2);
  }
  EXPECT_GT(percentUpdates, 0);
}

TEST_F(DcAnalysesRun, DownwardSweepAndTheSourceRestoredAfterIt) {
  // The jobs run DC before OP: the operating point sees v1 back at 4 V.
  ExpectSuccess(Run("* dc down\nv1 1 0 dc 4\nr1 1 2 1k\nr2 2 0 1k\n.op\n.dc v1 1 0 -0.5\n.end\n"));
  TTable dc = Chart("DC_Sweep");
  ASSERT_EQ(dc.Rows.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(dc.At(i, "v1 (V)"), 1 - 0.5 * i);
  ExpectRelative(Chart("Operating_Point").At(0, "V(2)"), 2);
  EXPECT_EQ(Charts().size(), 2u);
}

TEST_F(DcAnalysesRun, NestedSweepResetsTheInnerSourceAtEveryOuterStep) {
  // V(2) = (v1/1k + i1) * 500: both sources take part at every point.
  ExpectSuccess(
      Run("* nested\nv1 1 0 dc 0\nr1 1 2 1k\nr2 2 0 1k\ni1 0 2 dc 0\n"
          ".dc v1 0 2 1 i1 0 2m 1m\n.end\n"));
  TTable dc = Chart("DC_Sweep");
  ASSERT_EQ(dc.Rows.size(), 9u);
  for (size_t outer = 0; outer < 3; ++outer)
    for (size_t inner = 0; inner < 3; ++inner) {
      const size_t row = outer * 3 + inner;
      EXPECT_EQ(dc.At(row, "v1 (V)"), double(inner));
      ExpectRelative(dc.At(row, "V(2)"), (inner / 1e3 + outer * 1e-3) * 500);
    }
}

TEST_F(DcAnalysesRun, TemperatureSweepReachesTheDevicesAndIsRestored) {
  // r2 = 1k * (1 + 0.01 * (T - 27)): 1k at 27 C, 2k at 127 C.
  ExpectSuccess(
      Run("* temp\nv1 1 0 dc 3\nr1 1 2 1k\nr2 2 0 1k tc1=0.01\n"
          ".op\n.dc option[temp] 27 127 100\n.end\n"));
  TTable dc = Chart("DC_Sweep");
  ASSERT_EQ(dc.Rows.size(), 2u);
  ExpectRelative(dc.At(0, "V(2)"), 1.5);
  ExpectRelative(dc.At(1, "V(2)"), 2);
  ExpectRelative(Chart("Operating_Point").At(0, "V(2)"), 1.5);
}

TEST_F(DcAnalysesRun, SweepsThatCannotRun) {
  const char* circuit = "* bad\nv1 1 0 dc 1\nr1 1 0 1k\n";
  // A step of the wrong sign: the empty sweep.
  ExpectSuccess(Run(std::string(circuit) + ".dc v1 0 1 -0.5\n.end\n"));
  EXPECT_TRUE(Chart("DC_Sweep").Rows.empty());
  // A step of 0 is refused before the sweep starts.
  Run(std::string(circuit) + ".dc v1 0 1 0\n.end\n");
  EXPECT_TRUE(PanelHas("[Fatal Error] DCtrCurv: the step of v1 is 0")) << ::testing::PrintToString(panel);
  // A source that is not in the circuit.
  Run(std::string(circuit) + ".dc vx 0 1 1\n.end\n");
  EXPECT_TRUE(PanelHas("[Fatal Error] DCtrCurv: source vx not in circuit")) << ::testing::PrintToString(panel);
}

TEST_F(DcAnalysesRun, TransferFunctions) {
  const struct {
    const char* Name;
    const char* Deck;
    std::vector<std::pair<const char*, double>> Figures;  // column, value
  } cases[] = {
      {"divider",
       "* tf\nvin in 0 dc 1\nr1 in out 1k\nr2 out 0 3k\n.tf v(out) vin\n.end\n",
       {{"TF_V(OUT)/VIN", 0.75}, {"IN(OUT)_VIN", 4000}, {"OUT_V(OUT)", 750}}},
      // From i1 into node 1 (1k to ground, 3k on to vout at 0 V): the current
      // through vout is i1 / 4, the input resistance 1k || 3k.
      {"from a current source to a source current",
       "* tf i\ni1 0 1 dc 1m\nr1 1 0 1k\nr2 1 2 3k\nvout 2 0 dc 0\n.tf i(vout) i1\n.end\n",
       {{"TF_VOUT/I1", 0.25}, {"INOUT_I1", 750}, {"OUT_VOUT", 4000}}},
      // The output resistance is the input resistance; no second solution.
      {"to its own input source",
       "* tf self\nvin in 0 dc 1\nr1 in 0 2k\n.tf i(vin) vin\n.end\n",
       {{"ININ_VIN", 2000}, {"OUT_VIN", 2000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectSuccess(Run(c.Deck));
    TTable tf = Chart("Transfer_Function");
    EXPECT_EQ(tf.Rows.size(), 1u);  // a missing row fails the figures' checks too
    for (const auto& [column, value] : c.Figures) ExpectRelative(tf.At(0, column), value);
  }
}

TEST_F(DcAnalysesRun, MissingInputSourceAndAnalysesNotAvailable) {
  const char* circuit = "* tf\nv1 1 0 dc 1\nr1 1 0 1k\n";
  Run(std::string(circuit) + ".tf v(1) vx\n.end\n");
  EXPECT_TRUE(PanelHas("[Warning] Transfer function source vx not in circuit")) << ::testing::PrintToString(panel);
  EXPECT_NE(Run(std::string(circuit) + ".disto dec 10 1k 1meg\n.end\n"), 14);
  EXPECT_TRUE(PanelHas("[Error] Error: Distortion Analysis not available")) << ::testing::PrintToString(panel);
  EXPECT_NE(Run(std::string(circuit) + ".sens v(1)\n.end\n"), 14);
  EXPECT_TRUE(PanelHas("[Error] Error: Sensitivity Analysis not available")) << ::testing::PrintToString(panel);
}

TEST_F(DcAnalysesRun, LinearControlledSourcesAtTheOperatingPoint) {
  // 1 V at node 1 and 1 mA through vsense drive one source of each kind.
  ExpectSuccess(
      Run("* controlled sources\nv1 1 0 dc 1\nr1 1 0 1k\ne1 2 0 1 0 10\nr2 2 0 1k\n"
          "g1 3 0 1 0 1m\nr3 3 0 1k\ni1 0 4 dc 1m\nvsense 4 0 dc 0\nh1 5 0 vsense 100\nr5 5 0 1k\n"
          "f1 0 6 vsense 2\nr6 6 0 1k\n.op\n.end\n"));
  TTable op = Chart("Operating_Point");
  ASSERT_EQ(op.Rows.size(), 1u);
  ExpectRelative(op.At(0, "V(2)"), 10);
  ExpectRelative(op.At(0, "V(3)"), -1);  // the current leaves V+ through the source
  ExpectRelative(op.At(0, "V(5)"), 0.1);
  ExpectRelative(op.At(0, "V(6)"), 2);
  ExpectRelative(op.At(0, "e1#branch"), -10e-3);
  ExpectRelative(op.At(0, "h1#branch"), -0.1e-3);
}

TEST_F(DcAnalysesRun, ControlledSourcesFollowTheSweepAndNeedTheirControllingSource) {
  ExpectSuccess(Run("* sweep\nv1 1 0 dc 0\ne1 2 0 1 0 -3\nr2 2 0 1k\n.dc v1 0 1 0.5\n.end\n"));
  TTable dc = Chart("DC_Sweep");
  ASSERT_EQ(dc.Rows.size(), 3u);
  for (size_t row = 0; row < 3; ++row) EXPECT_NEAR(dc.At(row, "V(2)"), -3 * 0.5 * static_cast<double>(row), 1e-12);

  EXPECT_NE(Run("* unknown control\nr1 2 0 1k\nh1 2 0 vsense 100\n.op\n.end\n"), 14);
  EXPECT_TRUE(PanelHas("[Fatal Error] h1: unknown controlling source vsense")) << ::testing::PrintToString(panel);
}

TEST_F(DcAnalysesRun, BraceGainsAreEvaluatedAtTheLoad) {
  // The circuit's temperature is only known at the run, so {temp*1m} reads
  // the option's 50 degrees, not the default it would have at parse time.
  ExpectSuccess(
      Run("* brace gains\n.param g=4\n.options temp=50\nv1 1 0 dc 1\ne1 2 0 1 0 {g}\nr2 2 0 1k\n"
          "g1 3 0 1 0 {temp*1m}\nr3 3 0 1k\n.op\n.end\n"));
  TTable op = Chart("Operating_Point");
  ASSERT_EQ(op.Rows.size(), 1u);
  ExpectRelative(op.At(0, "V(2)"), 4);
  ExpectRelative(op.At(0, "V(3)"), -50);
}
}  // namespace

TEST_F(DcAnalysesRun, SubcircuitParametersOverrideTheirDefaults) {
  ExpectSuccess(
      Run("* subcircuit amplifier\n.subckt amp in out params: g=2\ne1 out 0 in 0 {g}\n.ends\n"
          "v1 a 0 dc 1\nx1 a b amp params: g=5\nx2 a c amp\n.op\n.end\n"));
  TTable op = Chart("Operating_Point");
  ASSERT_EQ(op.Rows.size(), 1u);
  // Named nodes are charted by their names; the sources by their local names.
  ExpectRelative(op.At(0, "b"), 5);
  ExpectRelative(op.At(0, "c"), 2);
  EXPECT_EQ(op.Header, (std::vector<std::string>{"x", "a", "b", "c", "e1\\x1#branch", "e1\\x2#branch", "v1#branch"}));
}

namespace {
constexpr double kVt300 = 0.0258641864;  // thermal voltage at 300.15 K

// The current of the junction law plus gmin, as the deck's diode sees it.
double Shockley(double v, double is, double n) { return is * (std::exp(v / (n * kVt300)) - 1) + 1e-12 * v; }

// The diode voltage behind a resistor from a source, by bisection.
double DiodeBehindResistor(double source, double r, double is) {
  double lo = 0, hi = source;
  for (int i = 0; i < 200; ++i) {
    double mid = (lo + hi) / 2;
    ((source - mid) / r > Shockley(mid, is, 1) ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}
}  // namespace

TEST_F(DcAnalysesRun, DiodeFollowsTheJunctionLaw) {
  // The source's branch current is minus the diode current.
  for (double n : {1.0, 2.0}) {
    SCOPED_TRACE(n);
    ExpectSuccess(Run("* diode\nv1 1 0 0.7\nd1 1 0 dm\n.model dm d is=1e-14 n=" + std::to_string(n) + "\n.op\n.end\n"));
    ExpectRelative(-Chart("Operating_Point").At(0, "v1#branch"), n == 1 ? 5.6746834e-3 : 7.5337395e-9, 1e-7);
    ExpectRelative(-Chart("Operating_Point").At(0, "v1#branch"), Shockley(0.7, 1e-14, n), 1e-7);
  }
  // Forward-biased through a resistor, and the same with a series resistance
  // inside the diode, whose internal node takes the place of the outer one.
  // Newton stops within reltol of the current, so the comparison tightens it.
  ExpectSuccess(
      Run("* diode\nv1 1 0 5\nr1 1 2 1k\nd1 2 0 dm\n.model dm d is=1e-14\n.options reltol=1e-7\n.op\n.end\n"));
  const double vd = DiodeBehindResistor(5, 1e3, 1e-14);
  ExpectRelative(Chart("Operating_Point").At(0, "V(2)"), vd, 1e-6);
  ExpectSuccess(Run(
      "* diode rs\nv1 1 0 5\nr1 1 2 500\nd1 2 0 dm\n.model dm d is=1e-14 rs=500\n.options reltol=1e-7\n.op\n.end\n"));
  ExpectRelative(-Chart("Operating_Point").At(0, "v1#branch"), (5 - vd) / 1e3, 1e-6);
}

TEST_F(DcAnalysesRun, DiodeBreaksDownAtItsBreakdownVoltage) {
  ExpectSuccess(Run("* breakdown\nv1 1 0 -5\nd1 1 0 dm\n.model dm d bv=5 ibv=1e-3\n.op\n.end\n"));
  ExpectRelative(Chart("Operating_Point").At(0, "v1#branch"), 1e-3, 1e-5);
  // Without bv the reverse current is the saturation current.
  ExpectSuccess(Run("* reverse\nv1 1 0 -5\nd1 1 0 dm\n.model dm d\n.op\n.end\n"));
  EXPECT_NEAR(Chart("Operating_Point").At(0, "v1#branch"), 1e-14 + 5e-12, 1e-16);
}

TEST_F(DcAnalysesRun, DiodeModelWarnings) {
  ExpectSuccess(Run("* warnings\nv1 1 0 0.5\nd1 1 0 dm\n.model dm d m=0.95 bv=5 ibv=1e-20 vj=0\n.op\n.end\n"));
  const std::string errors = ErrorFile() + ::testing::PrintToString(panel);
  EXPECT_NE(errors.find("dm: grading coefficient too large, limited to 0.9"), std::string::npos) << errors;
  // A zero junction potential would divide the charge by zero.
  EXPECT_NE(errors.find("dm: junction potential too small, limited to 0.1"), std::string::npos) << errors;
  EXPECT_NE(errors.find("d1: breakdown current increased to 1.93318e-012 to resolve incompatability"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("with specified saturation current"), std::string::npos) << errors;
  // The PSpice diode's breakdown has nothing to match.
  panel.clear();
  ExpectSuccess(Run("* pspice\nv1 1 0 0.5\nd1 1 0 dm\n.model dm d bv=5 ibv=1e-20 isr=0\n.op\n.end\n"));
  const std::string pspice = ErrorFile() + ::testing::PrintToString(panel);
  EXPECT_EQ(pspice.find("breakdown current"), std::string::npos) << pspice;
  EXPECT_EQ(pspice.find("unable to match"), std::string::npos) << pspice;
}
