// The waveform, magnetic and storage code models through the whole road:
// the oscillators and the one-shot in transient, the winding on its core in
// AC, the ramped capacitor and the meters.
#include <cmath>
#include <complex>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "RunStatus.h"
#include "WholeRunFixture.h"

namespace {
// Adds access to a run's listing to the fixture given as Base. Warnings are looked up there, while
// errors come from ErrorFile(). Base depends on the template parameter, so its Netlist member has
// to be reached through this->.
template <class Base>
class TListedRun : public Base {
protected:
  std::string Listing() const {
    // The listing is taken from beside the netlist, under the same name with the extension .sim.
    // If it can't be opened the result is an empty string, so a search for a warning fails instead
    // of throwing.
    std::ifstream in(fs::path(this->Netlist).replace_extension(".sim"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};
using WaveTranRun = TListedRun<TNamedRun<"cmodel2-tran", "Transient">>;
using WaveOpRun = TListedRun<TNamedRun<"cmodel2-op", "Operating_Point">>;
using WaveAcRun = TNamedRun<"cmodel2-ac", "AC_Analysis">;

// The time at which the column first crosses the level, linear between the
// two points around it.
double ChartCrossing(const TTable& chart, const std::string& column, double level, double after = 0.0) {
  std::vector<double> time = chart.Values("time (s)"), v = chart.Values(column);
  // A product of zero or less catches crossings in both directions and a point exactly on the
  // level. Flat segments are skipped because the interpolation would divide by zero. With -1 at
  // 0.5 ms and +1 one nanosecond later, level 0 gives 0.5 ms + 0.5 ns. The limit "after" applies
  // to the start of a segment, so an edge already under way at that time is passed over.
  for (std::size_t i = 1; i < time.size(); ++i)
    if (time[i - 1] >= after && (v[i - 1] - level) * (v[i] - level) <= 0.0 && v[i] != v[i - 1])
      return time[i - 1] + (level - v[i - 1]) * (time[i] - time[i - 1]) / (v[i] - v[i - 1]);
  ADD_FAILURE() << "no crossing of " << level;
  // NAN makes a later comparison by the caller fail too, since no comparison with it holds.
  return NAN;
}

// The tolerance of 1 fs is far above the rounding of times near 1 ms, yet small enough to tell
// apart corners 1 ps from each other, as the zero-edge test needs.
bool HasPoint(const std::vector<double>& time, double t) {
  for (double p : time)
    if (std::fabs(p - t) < 1e-15) return true;
  return false;
}
}  // namespace

// A control of 0.5 V lies midway between the table's 0 and 1 V, so the frequency is midway between
// 1000 and 2000 Hz: 1500 Hz.
TEST_F(WaveTranRun, SineRunsAtTheLookedUpFrequency) {
  ASSERT_EQ(Run("* sine\nv1 c 0 0.5\na1 c out s\n.model s sine(cntl_array=[0 1] freq_array=[1000 2000])\n"
                ".tran 1u 1m\n.end\n"),
            rsSuccess)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> time = chart.Values("time (s)"), out = chart.Values("out");
  ASSERT_GT(time.size(), 100u);
  // The rounded pi matters here. With full precision the phase at 1 ms would differ by 2 * 1500 *
  // 1e-3 * 4.1e-10, about 1.2e-9 rad, which is more than the tolerance.
  for (std::size_t i = 0; i < time.size(); ++i)
    ASSERT_NEAR(out[i], std::sin(2 * 1500 * time[i] * 3.141592654), 1e-9) << "t = " << time[i];
  EXPECT_NEAR(std::sin(2 * 1500 * 1e-4 * 3.141592654), 0.80901699, 1e-8);
}

// The sine rests at the middle of its range, so limits of 1 and 3 give 2, while the square and the
// triangle rest at out_low. The values are compared exactly.
TEST_F(WaveOpRun, OscillatorsStartFromTheirRestLevels) {
  const struct {
    const char* model;
    double out;
  } cases[] = {
      {"sine(cntl_array=[0 1] freq_array=[1000 2000])", 0.0},
      {"sine(cntl_array=[0 1] freq_array=[1000 2000] out_low=1 out_high=3)", 2.0},
      {"square(cntl_array=[0 1] freq_array=[1000 1000] out_low=0.5)", 0.5},
      {"triangle(cntl_array=[0 1] freq_array=[1000 1000] out_low=-2)", -2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    ASSERT_EQ(Run(std::string("* op\nv1 c 0 0.5\na1 c out s\n.model s ") + c.model + "\n.op\n.end\n"), rsSuccess)
        << ErrorFile();
    EXPECT_EQ(Chart().At(0, "out"), c.out);
  }
}

TEST_F(WaveTranRun, SquareLandsOnEveryCorner) {
  ASSERT_EQ(Run("* square\nv1 c 0 0\na1 c out s\n.model s square(cntl_array=[0 1] freq_array=[1000 1000])\n.tran 10u "
                "1.5m\n.end\n"),
            rsSuccess)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> time = chart.Values("time (s)"), out = chart.Values("out");
  // At 1 kHz the half period is 0.5 ms and an edge lasts 1 ns. The 10 us step would not by itself
  // place a point at the end of an edge, so these times must be present as points of their own.
  for (double t : {0.5e-3, 0.5e-3 + 1e-9, 1e-3, 1e-3 + 1e-9}) EXPECT_TRUE(HasPoint(time, t)) << t;
  for (std::size_t i = 0; i < time.size() && time[i] <= 0.5e-3; ++i) ASSERT_EQ(out[i], -1.0) << time[i];
  EXPECT_NEAR(ChartCrossing(chart, "out", 0.0), 0.5000005e-3, 1e-12);
  // The search starts at 0.75 ms to pass over the rising edge and find the falling one, whose
  // middle is at 1 ms + 0.5 ns.
  EXPECT_NEAR(ChartCrossing(chart, "out", 0.0, 0.75e-3), 1.0000005e-3, 1e-12);
}

TEST_F(WaveTranRun, PairsSquareIsTheSquareOfItsPairs) {
  const char* decks[] = {
      "v1 c 0 0.5\na1 c out s\n.model s square(cntl_array=[0 1] freq_array=[1000 2000])\n",
      "v1 c 0 0.5\na1 c out s\n.model s square(cntl_freq_array=[0 1000 1 2000])\n",
      // A fifth element is not read; the slots left out hold their own
      // meaning's defaults.
      "v1 c 0 0.5\na1 c out s\n.model s square(cntl_freq_array=[0 1000 1 2000 7] out_high=1)\n",
  };
  std::vector<std::vector<double>> waves;
  for (const char* deck : decks) {
    SCOPED_TRACE(deck);
    ASSERT_EQ(Run(std::string("* square\n") + deck + ".tran 10u 1.5m\n.end\n"), rsSuccess) << ErrorFile();
    TTable chart = Chart();
    // Times and outputs are joined into one vector, so the exact comparisons after the loop
    // require the same time points as well as the same values from each form of the card.
    std::vector<double> wave = chart.Values("time (s)"), out = chart.Values("out");
    wave.insert(wave.end(), out.begin(), out.end());
    waves.push_back(wave);
    // The control of 0.5 V gives 1500 Hz, so the first half period ends at 1/3000 s, and the
    // middle of the 1 ns edge is 0.5 ns later.
    EXPECT_NEAR(ChartCrossing(chart, "out", 0.0), 1.0 / 3000 + 0.5e-9, 1e-12);
  }
  EXPECT_EQ(waves[1], waves[0]);
  EXPECT_EQ(waves[2], waves[0]);
}

// At 1 kHz and a duty cycle of 0.25 the wave rises from -1 to 1 in 0.25 ms, passing 0 at 0.125 ms.
// It falls over the remaining 0.75 ms, passing 0 again at 0.25 + 0.375 = 0.625 ms.
TEST_F(WaveTranRun, TriangleRisesForItsDutyCycle) {
  const struct {
    const char* cards;
    double time, out;
  } cases[] = {
      // A quarter period up, three quarters down.
      {"v1 c 0 0\na1 c out s\n.model s triangle(cntl_array=[0 1] freq_array=[1000 1000] duty_cycle=0.25)\n", 0.125e-3,
       0.0},
      {"v1 c 0 0\na1 c out s\n.model s triangle(cntl_array=[0 1] freq_array=[1000 1000] duty_cycle=0.25)\n", 0.25e-3,
       1.0},
      {"v1 c 0 0\na1 c out s\n.model s triangle(cntl_array=[0 1] freq_array=[1000 1000] duty_cycle=0.25)\n", 0.625e-3,
       0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    ASSERT_EQ(Run(std::string("* wave\n") + c.cards + ".tran 1u 1m\n.end\n"), rsSuccess) << ErrorFile();
    TTable chart = Chart();
    std::vector<double> time = chart.Values("time (s)"), out = chart.Values("out");
    // Starting at 1 keeps i - 1 valid for the interpolation below, which uses the first point at
    // or past the wanted time and the one before it.
    std::size_t i = 1;
    while (i < time.size() && time[i] < c.time) ++i;
    ASSERT_LT(i, time.size());
    EXPECT_NEAR(out[i - 1] + (out[i] - out[i - 1]) * (c.time - time[i - 1]) / (time[i] - time[i - 1]), c.out, 1e-6)
        << "t = " << c.time;
  }
}

// The clock crosses 0.5 V at 1 us and again, rising, at 5 us after falling
// below it; the pulse begins 1 ns after the first point past each crossing.
TEST_F(WaveTranRun, OneshotFiresOnceForEachRisingCrossing) {
  const char* kClock = "v1 k 0 pwl(0 0 2u 1 3u 1 4u 0 6u 1)\n";
  const char* kModel = ".model o oneshot(cntl_array=[0 1] pw_array=[1u 1u])\n.tran 10n 8u\n.end\n";
  ASSERT_EQ(Run(std::string("* oneshot\n") + kClock + "a1 k null null out o\n" + kModel), rsSuccess) << ErrorFile();
  TTable chart = Chart();
  // The search for the fall starts 1 ns after the half-level of the rise, which is beyond the end
  // of that 1 ns edge, so the same edge is not found twice. The expected distance is 0.5 ns of
  // rise, 1 us of width, 1 ns of delay and 0.5 ns of fall.
  const double rise = ChartCrossing(chart, "out", 0.5), fall = ChartCrossing(chart, "out", 0.5, rise + 1e-9);
  EXPECT_GT(rise, 1.0e-6 + 0.5e-9);
  EXPECT_LT(rise, 1.0e-6 + 30e-9);
  // Rise 1 ns, width 1 us, fall delay 1 ns: the half-level points 1.002 us apart.
  EXPECT_NEAR(fall - rise, 1.002e-6, 1e-12);
  const double again = ChartCrossing(chart, "out", 0.5, fall + 1e-9);
  EXPECT_GT(again, 5.0e-6);
  EXPECT_LT(again, 5.0e-6 + 30e-9);
  // Held low while clear is above the trigger level.
  ASSERT_EQ(Run(std::string("* oneshot\n") + kClock + "v2 r 0 1\na1 k null r out o\n" + kModel), rsSuccess)
      << ErrorFile();
  for (double v : Chart().Values("out")) ASSERT_EQ(v, 0.0);
}

// The straight line through the table gives 1000 - 1000 = 0 Hz in the first case, 2000 - 3 * 1000
// = -1000 Hz in the second and 2 - 3 = -1 us for the pulse width. A lookup of exactly zero is
// floored as well. The run still completes, with the status for warnings.
TEST_F(WaveTranRun, LookupsBelowZeroTakeTheFloorWithAWarning) {
  const struct {
    const char* cards;
    const char* warning;
  } cases[] = {
      {"v1 c 0 -1\na1 c out s\n.model s sine(cntl_array=[0 1] freq_array=[1000 2000])\n",
       "WARNING: Extrapolated minimum SINE frequency set to 1e-16"},
      // Extrapolated above the table, and a zero the array's limit allows.
      {"v1 c 0 3\na1 c out s\n.model s square(cntl_array=[0 1] freq_array=[2000 1000])\n",
       "WARNING: Extrapolated minimum SQUARE frequency set to 1e-16"},
      {"v1 c 0 0\na1 c out s\n.model s triangle(cntl_array=[0 1] freq_array=[0 1000])\n",
       "WARNING: Extrapolated minimum TRIANGLE frequency set to 1e-16 Hz"},
      {"v1 k 0 pwl(0 0 2u 1)\nv2 c 0 3\na1 k c null out o\n.model o oneshot(cntl_array=[0 1] pw_array=[2u 1u])\n",
       "WARNING: Extrapolated ONESHOT Pulse-Width Limited to zero"},
      // Equal end points have no slope to extrapolate along.
      {"v1 c 0 -1\na1 c out s\n.model s sine(cntl_array=[0 0] freq_array=[2000 1000])\n",
       "WARNING: Extrapolated minimum SINE frequency set to 1e-16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    ASSERT_EQ(Run(std::string("* floor\n") + c.cards + ".tran 10n 5u\n.end\n"), rsWarnings) << ErrorFile();
    EXPECT_NE(Listing().find(c.warning), std::string::npos) << Listing();
    for (double v : Chart().Values("out")) ASSERT_TRUE(std::isfinite(v));
  }
}

TEST_F(WaveTranRun, ZeroEdgesAreRaisedToOnePicosecond) {
  ASSERT_EQ(Run("* square\nv1 c 0 0\na1 c out s\n.model s square(cntl_array=[0 1] freq_array=[1000 1000] rise_time=0 "
                "fall_time=0)\n.tran 10u 1.5m\n.end\n"),
            rsSuccess)
      << ErrorFile();
  TTable chart = Chart();
  for (double v : chart.Values("out")) ASSERT_TRUE(std::isfinite(v));
  EXPECT_TRUE(HasPoint(chart.Values("time (s)"), 0.5e-3 + 1e-12));
  // Half of a 1 ps edge is 0.5 ps, and the tolerance of 0.1 ps is tight enough to tell this from
  // an edge of zero length or of the default 1 ns.
  EXPECT_NEAR(ChartCrossing(chart, "out", 0.0), 0.5e-3 + 0.5e-12, 1e-13);
}

TEST_F(WaveOpRun, OscillatorTablesOfDifferentSizesAreRefused) {
  ASSERT_EQ(Run("* sizes\nv1 c 0 0\na1 c out s\n.model s sine(cntl_array=[0 1 2] freq_array=[1 2])\n.op\n.end\n"),
            rsErrors);
  EXPECT_NE(ErrorFile().find("ERROR: Size of SINE control array different than frequency array"), std::string::npos)
      << ErrorFile();
  // A refused model still leaves a chart behind, with the output at 0.
  EXPECT_EQ(Chart().At(0, "out"), 0.0);
}

namespace {
// A winding of 10 turns on a linear core: L = N^2 mu area / length = 1 mH.
const char* const kWinding =
    "r1 in w 1\na1 w 0 m 0 lc\n.model lc lcouple(num_turns=10)\na2 m 0 cr\n"
    ".model cr core(H_array=[-1e6 1e6] B_array=[-1e3 1e3] area=1e-3 length=0.1)\n";
}  // namespace

// The winding's 1 mH has a reactance X of 2 pi * 1000 * 1e-3 = 6.2832 ohm and forms a divider with
// the 1 ohm resistor. The real part is X^2 / (1 + X^2) = 39.478 / 40.478, the imaginary part X /
// (1 + X^2).
TEST_F(WaveAcRun, WindingOnItsCoreIsAnInductor) {
  ASSERT_EQ(Run(std::string("* winding\nv1 in 0 0 ac 1\n") + kWinding + ".ac lin 1 1k 1k\n.end\n"), rsSuccess)
      << ErrorFile();
  const std::complex<double> v = Complex(Chart(), "w").at(0);
  EXPECT_NEAR(v.real(), 0.97529548, 1e-7);
  EXPECT_NEAR(v.imag(), 0.15522310, 1e-7);
}

TEST_F(WaveOpRun, WindingShortsAndCoreFollowsItsCurve) {
  const struct {
    const char* cards;
    const char* column;
    double value;
  } cases[] = {
      {"v1 in 0 1\n", "w", 0.0},
      // N times the winding's 1 A on the magnetic loop.
      {"v1 in 0 1\n", "m", 10.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    ASSERT_EQ(Run(std::string("* winding\n") + c.cards + kWinding + ".op\n.end\n"), rsSuccess) << ErrorFile();
    EXPECT_NEAR(Chart().At(0, c.column), c.value, 1e-9);
  }
  // The hysteresis curve of the mmf itself, with no area or length scaling.
  ASSERT_EQ(Run("* core\nv1 m 0 0.5\na1 m 0 cr\n.model cr core(H_array=[0 1] B_array=[0 1] area=5 length=3 "
                "mode=2)\n.op\n.end\n"),
            rsSuccess)
      << ErrorFile();
  // The rising branch lies 0.1 below the input, so 0.5 gives 0.4. An area of 5 or a length of 3
  // would show up in the result if either were applied. The source's branch current counts from
  // its plus node through the source, hence the minus sign.
  EXPECT_NEAR(Chart().At(0, "v1#branch"), -0.4, 1e-9);
}

// The initial condition of 2 V is scaled by time over ramptime, so the node passes 1 V at 0.5 ms.
// The discharge that follows has a time constant of 1 kohm * 1 uF = 1 ms.
TEST_F(WaveTranRun, CapacitorRampsInItsInitialCondition) {
  ASSERT_EQ(Run("* ramp\na1 n 0 c1\n.model c1 capacitor(c=1u ic=2)\nr1 n 0 1k\n.options ramptime=1m\n"
                ".tran 10u 2m\n.end\n"),
            rsSuccess)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> time = chart.Values("time (s)"), v = chart.Values("n");
  for (std::size_t i = 0; i < time.size() && time[i] < 1e-3; ++i)
    ASSERT_NEAR(v[i], 2.0 * time[i] / 1e-3, 1e-9) << "t = " << time[i];
  EXPECT_NEAR(ChartCrossing(chart, "n", 1.0), 0.5e-3, 1e-12);
  // Then it discharges through 1 kohm from the voltage reached.
  std::size_t k = 0;
  while (time[k] < 1e-3) ++k;
  // The decay is measured from the first point at or after the end of the ramp, not from an
  // assumed 2 V at exactly 1 ms. The wide tolerance leaves room for the integration error of the
  // 10 us steps.
  EXPECT_NEAR(v.back(), v[k] * std::exp(-(time.back() - time[k]) / 1e-3), 1e-2);
}

TEST_F(WaveTranRun, InductorStartsFromItsCurrent) {
  ASSERT_EQ(Run("* inductor\na1 n 0 l1\n.model l1 inductor(l=1m ic=1)\nr1 n 0 1\n.tran 10u 1m\n.end\n"), rsSuccess)
      << ErrorFile();
  TTable chart = Chart();
  // The time constant is 1 mH / 1 ohm = 1 ms, so the 1 A start has decayed to exp(-1) at the stop
  // time. The absolute value leaves the direction of the current open.
  EXPECT_NEAR(std::fabs(chart.Values("n").back()), std::exp(-1.0), 2e-3);
}

// The frequencies are in radians per second. The capacitor gives 1 / (j * 1e6 * 1e-6) = -j. The
// inductor's admittance is -j too, but it is read as the source's branch current, which has the
// opposite sign, so +j is expected.
TEST_F(WaveAcRun, StorageElementsGiveTheirReactance) {
  const struct {
    const char* cards;
    double frequency;
    const char* column;
    std::complex<double> value;
  } cases[] = {
      // The capacitor's impedance on its hd port, the inductor's admittance
      // on its gd port: -j at these frequencies.
      {"i1 0 n 0 ac 1\na1 n 0 c1\n.model c1 capacitor(c=1u)\n", 1e6, "n", {0.0, -1.0}},
      {"v1 n 0 0 ac 1\na1 n 0 l1\n.model l1 inductor(l=1m)\n", 1e3, "v1#branch", {0.0, 1.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    std::ostringstream ac;
    // The default six digits would shift the frequency by a few parts in ten million, too much for
    // the 1e-9 comparison below.
    ac << std::setprecision(17) << ".ac lin 1 " << c.frequency / (2 * M_PI) << " " << c.frequency / (2 * M_PI) << "\n";
    ASSERT_EQ(Run(std::string("* reactance\n") + c.cards + ac.str() + ".end\n"), rsSuccess) << ErrorFile();
    const std::complex<double> g = Complex(Chart(), c.column).at(0);
    EXPECT_NEAR(g.real(), c.value.real(), 1e-9);
    EXPECT_NEAR(g.imag(), c.value.imag(), 1e-9);
  }
}

// The capacitors at the node add up to 3 pF, and the gain of 1e12 makes that 3. The inductors
// count in parallel: 1 uH and 2 uH give 0.6667 uH. With no inductor at the node the reading before
// the gain is 1e12.
TEST_F(WaveOpRun, MetersReadTheirNode) {
  const struct {
    const char* cards;
    double out;
  } cases[] = {
      {"v1 n 0 1\nc1 n 0 1p\nc2 n 0 2p\na1 n out m\n.model m cmeter(gain=1e12)\n", 3.0},
      // Behind a 0 V ammeter source as well.
      {"v1 n 0 1\nc1 n 0 1p\nvm n x 0\nc2 x 0 2p\na1 n out m\n.model m cmeter(gain=1e12)\n", 3.0},
      {"v1 n 0 1\nl1 n a 1u\nr1 a 0 1\nl2 n b 2u\nr2 b 0 1\na1 n out m\n.model m lmeter(gain=1e6)\n", 0.66666667},
      {"r1 n 0 1\na1 n out m\n.model m lmeter(gain=1e-12)\n", 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    ASSERT_EQ(Run(std::string("* meter\n") + c.cards + ".op\n.end\n"), rsSuccess) << ErrorFile();
    EXPECT_NEAR(Chart().At(0, "out"), c.out, 1e-7);
  }
  ASSERT_EQ(Run("* meter\nv1 n 0 1\nc1 n 0 1p\nc2 n 0 2p\na1 n out m\n.model m cmeter(gain=1e12)\n"
                ".save all @a1[c]\n.op\n.end\n"),
            rsSuccess)
      << ErrorFile();
  // The instance value is the capacitance before the gain is applied, so it reads 3 pF where the
  // output reads 3.
  EXPECT_NEAR(Chart().At(0, "a1[c]"), 3e-12, 1e-20);
}

TEST_F(WaveOpRun, StorageAndCoreRefuseValuesTheyCannotUse) {
  // The model card is left open at its bracket, and each case adds its parameters and the closing
  // bracket.
  const char* kCore = "v1 m 0 0.5\na1 m 0 cr\n.model cr core(";
  const struct {
    // This is a std::string because several cases are built by concatenation; a plain pointer into
    // such a temporary would dangle once the table is set up.
    std::string cards;
    const char* message;
  } cases[] = {
      {"r1 n 0 1k\na1 n 0 c1\n.model c1 capacitor(c=0)\n", "ERROR - capacitor - c must not be 0"},
      {"v1 n 0 1\na1 n 0 l1\n.model l1 inductor(l=0)\n", "ERROR - inductor - l must not be 0"},
      {std::string(kCore) + "H_array=[0 1] B_array=[0 1] area=1 length=0)\n", "CORE: length must not be 0!"},
      {std::string(kCore) + "H_array=[0 1] B_array=[0 1] area=1 length=1 mode=2 in_low=1)\n",
       "ERROR - core - in_high must differ from in_low"},
      {std::string(kCore) + "H_array=[0 1 2] B_array=[0 1] area=1 length=1)\n",
       "CORE: B_array has fewer elements than H_array!"},
      {std::string(kCore) + "H_array=[0 2 1] B_array=[0 1 2] area=1 length=1)\n",
       "CORE: H_array is not strictly increasing!"},
      // Unlike the pwl source the first segment is held to the 50 % rule.
      {std::string(kCore) + "H_array=[0 0.015 1] B_array=[0 1 2] area=1 length=1 fraction=false)\n",
       "CORE: Violation of 50% rule in breakpoints!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    ASSERT_EQ(Run("* refused\n" + c.cards + ".op\n.end\n"), rsErrors) << ErrorFile();
    EXPECT_NE(ErrorFile().find(c.message), std::string::npos) << ErrorFile();
  }
}
