// The analog code models through the whole road: each block on a source,
// its output read back from the operating point, the AC gain or the
// transient at given times.
#include <cmath>
#include <complex>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "RunStatus.h"
#include "WholeRunFixture.h"

namespace {
using ModelOpRun = TNamedRun<"cmodel-op", "Operating_Point">;
using ModelTranRun = TNamedRun<"cmodel-tran", "Transient">;

void ExpectRelativeAboveFloor(double actual, double expected, double tolerance) {
  EXPECT_NEAR(actual, expected, std::max(std::fabs(expected), 1e-12) * tolerance) << "expected " << expected;
}

// The column's value at time t, linear between the two points around it.
double ChartAt(const TTable& chart, const std::string& column, double t) {
  std::vector<double> time = chart.Values("time (s)"), v = chart.Values(column);
  for (std::size_t i = 1; i < time.size(); ++i)
    if (time[i] >= t) return v[i - 1] + (v[i] - v[i - 1]) * (t - time[i - 1]) / (time[i] - time[i - 1]);
  ADD_FAILURE() << "no time " << t;
  return NAN;
}
}  // namespace

TEST_F(ModelOpRun, LimitersClampTheirOperatingPoints) {
  const struct {
    const char* cards;
    double expected;
  } cases[] = {
      {"v1 in 0 0.5\na1 in out l\n.model l limit\n", 0.5},
      {"v1 in 0 2\na1 in out l\n.model l limit\n", 1.0},
      {"v1 in 0 4\na1 in out l\n.model l limit(gain=2 out_lower_limit=-5 out_upper_limit=10 fraction=true)\n", 8.0},
      {"v1 in 0 3\nv2 hi 0 2\nv3 lo 0 -1\na1 in hi lo out l\n.model l climit(upper_delta=0.5)\n", 1.5},
      {"v1 in 0 -3\nv2 hi 0 2\nv3 lo 0 -1\na1 in hi lo out l\n.model l climit(lower_delta=0.25)\n", -0.75},
      // 1 V behind 1 ohm into 1 kohm, under the 10 mA limit.
      {"v1 in 0 1\na1 in null null out l\nr1 out 0 1k\n.model l ilimit(i_limit_source=0.01)\n", 1000.0 / 1001.0},
      // The same source limited at 1 mA.
      {"v1 in 0 5\na1 in null null out l\nr1 out 0 1k\n.model l ilimit(i_limit_source=1m)\n", 1.0},
      {"v1 in 0 0.5\na1 in out h\n.model h hyst\n", 0.4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    ASSERT_EQ(Run(std::string("* limiters\n") + c.cards + ".op\n.end\n"), rsSuccess) << ErrorFile();
    ExpectRelativeAboveFloor(Chart().At(0, "out"), c.expected, 1e-6);
  }
}

TEST_F(ModelTranRun, HysteresisTurnsItsBranchAtTheEnds) {
  ASSERT_EQ(Run("* hyst\nv1 in 0 pwl(0 0 1.2 1.2 2.6 -0.2)\na1 in out h\n.model h hyst\n.tran 1m 2.6\n.end\n"),
            rsSuccess)
      << ErrorFile();
  TTable chart = Chart();
  const struct { double time, out; } cases[] = {{0.5, 0.4}, {1.05, 0.95}, {1.35, 1.0}, {1.9, 0.6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_NEAR(ChartAt(chart, "out", c.time), c.out, 1e-9);
  }
  // Turned to the falling branch past 1.11 V, back to rising below -0.11 V.
  std::vector<double> in = chart.Values("in"), out = chart.Values("out");
  bool rising = true;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const double expected = rising ? std::clamp(in[i] - 0.1, 0.0, 1.0) : std::clamp(in[i] + 0.1, 0.0, 1.0);
    if (std::fabs(in[i] - (rising ? 0.1 : 0.9)) > 0.011 && std::fabs(in[i] - (rising ? 1.1 : -0.1)) > 0.011) {
      ASSERT_NEAR(out[i], expected, 1e-9) << "in = " << in[i];
    }
    if (rising && in[i] > 1.11) rising = false;
    if (!rising && in[i] < -0.11) rising = true;
  }
}

TEST_F(ModelTranRun, IntegratorsAndFollowersTrackTheirInputs) {
  const struct {
    const char* cards;
    double stop, time, out, tolerance;
  } cases[] = {
      {"v1 in 0 1\na1 in out i\n.model i int(gain=2 out_ic=0.5 out_lower_limit=-1e3 out_upper_limit=1e3)\n", 2e-3, 1e-3,
       0.502, 1e-6},
      // Limits left off the card are no limits.
      {"v1 in 0 1\na1 in out i\n.model i int(gain=2 out_ic=0.5)\n", 2.0, 1.5, 3.5, 1e-6},
      {"v1 in 0 pwl(0 0 1 2)\na1 in out d\n.model d d_dt(gain=3 out_offset=0.5)\n", 1.0, 0.5, 6.5, 1e-6},
      // A 1 V step taken at exactly 1e6 V/s.
      {"v1 in 0 pwl(0 0 1n 1)\na1 in out s\n.model s slew(rise_slope=1e6)\n", 2e-6, 0.5e-6, 0.5, 1e-6},
      // 1/(s + 1) from its initial condition 0 after a unit step.
      {"v1 in 0 1\na1 in out x\n.model x s_xfer(num_coeff=[1] den_coeff=[1 1])\n", 1.0, 1.0, 1.0 - std::exp(-1.0),
       1e-3},
      // 1/(2s + 2): k = 1/2 and a = [1 1], so half of the step above.
      {"v1 in 0 1\na1 in out x\n.model x s_xfer(num_coeff=[1] den_coeff=[2 2])\n", 1.0, 1.0,
       0.5 * (1.0 - std::exp(-1.0)), 1e-3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    std::ostringstream tran;
    tran << ".tran " << c.stop / 1000 << " " << c.stop << "\n";
    ASSERT_EQ(Run(std::string("* blocks\n") + c.cards + tran.str() + ".end\n"), rsSuccess) << ErrorFile();
    ExpectRelativeAboveFloor(ChartAt(Chart(), "out", c.time), c.out, c.tolerance);
  }
}

TEST_F(ModelOpRun, IntegratorAndFollowerHoldTheirOperatingPoints) {
  const struct {
    const char* model;
    double expected;
  } cases[] = {
      {"int(out_ic=0.5 out_lower_limit=0 out_upper_limit=0.2)", 0.2},
      {"slew", 1.0},
      // The stages hold their initial conditions at the operating point; a
      // missing one reads 0.
      {"s_xfer(num_coeff=[1] den_coeff=[1 1])", 0.0},
      {"s_xfer(num_coeff=[1] den_coeff=[1 3 2] int_ic=[0.25 0.5])", 0.5},
      {"s_xfer(num_coeff=[1] den_coeff=[1 3 2] int_ic=[0.25])", 0.0},
      // s^2/(s^2 + 3s + 2): the top stage is u less the lower stages' terms.
      {"s_xfer(num_coeff=[1 0 0] den_coeff=[1 3 2] int_ic=[0.25 0.5])", 1.0 - 3.0 * 0.25 - 2.0 * 0.5},
      // A proper transfer: the input passes b_N y_N through.
      {"s_xfer(num_coeff=[2 1] den_coeff=[1 1] int_ic=[0.5])", 2.0 * (1.0 - 0.5) + 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    ASSERT_EQ(Run(std::string("* op\nv1 in 0 1\na1 in out x\n.model x ") + c.model + "\n.op\n.end\n"), rsSuccess)
        << ErrorFile();
    ExpectRelativeAboveFloor(Chart().At(0, "out"), c.expected, 1e-6);
  }
}

using ModelAcRun = TNamedRun<"cmodel-ac", "AC_Analysis">;

TEST_F(ModelAcRun, TransferFunctionDenormalisesItsCoefficients) {
  ASSERT_EQ(Run("* s_xfer\nv1 in 0 0 ac 1\na1 in out x\n.model x s_xfer(num_coeff=[1] den_coeff=[1 1] "
                "denormalized_freq=1000)\n.ac lin 1 159.1549431 159.1549431\n.end\n"),
            rsSuccess)
      << ErrorFile();
  const std::complex<double> g = Complex(Chart(), "out").at(0);
  EXPECT_NEAR(g.real(), 0.5, 1e-9);
  EXPECT_NEAR(g.imag(), -0.5, 1e-9);
}

TEST_F(ModelOpRun, TransferFunctionRefusesBadCoefficients) {
  const struct {
    const char* coefficients;
    const char* message;
  } cases[] = {
      {"num_coeff=[1] den_coeff=[0 1]", "the leading denominator coefficient must not be 0"},
      {"num_coeff=[1 0] den_coeff=[1]", "Numerator coefficient array size greater than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coefficients);
    ASSERT_EQ(
        Run(std::string("* s_xfer\nv1 in 0 1\na1 in out x\n.model x s_xfer(") + c.coefficients + ")\n.op\n.end\n"),
        rsErrors);
    EXPECT_NE(ErrorFile().find(c.message), std::string::npos) << ErrorFile();
    EXPECT_EQ(Chart().At(0, "out"), 0.0);
  }
}

// One block at one point: its output at the operating point and its AC gain,
// which must equal the slope of the operating points around it.
class ModelPointRun : public TWholeRun {
protected:
  ModelPointRun() : TWholeRun("cmodel-point", "Operating_Point") {}

  // The deck with its swept value in place of "{}".
  static std::string At(std::string deck, double value) {
    std::ostringstream text;
    text << std::setprecision(17) << value;
    return deck.replace(deck.find("{}"), 2, text.str());
  }
  double OpValue(const std::string& deck, const std::string& column) {
    EXPECT_EQ(Run("* point\n" + deck + ".op\n.end\n"), rsSuccess) << ErrorFile();
    return Chart().At(0, column);
  }
  std::complex<double> AcGain(const std::string& deck, const std::string& column) {
    EXPECT_EQ(Run("* point\n" + deck + ".ac lin 1 1 1\n.end\n"), rsSuccess) << ErrorFile();
    TTable table;
    for (const auto& entry : fs::directory_iterator(Dir))
      if (entry.path().extension() == ".csv" &&
          entry.path().filename().string().find("AC_Analysis") != std::string::npos)
        ReadChart(entry.path(), table);
    std::vector<std::complex<double>> values = Complex(table, column);
    return values.empty() ? NAN : values[0];
  }
};

TEST_F(ModelPointRun, OutputsAndGainsAtSinglePoints) {
  // The swept source carries the AC stimulus; the column is the output read.
  const struct {
    const char* deck;
    double at;
    const char* column;
    double value, gain;
  } cases[] = {
      {"v1 in 0 {} ac 1\na1 in out p\n.model p pwl(x_array=[0 1 2] y_array=[0 1 0])\n", 1.0, "out", 0.995, 0.0},
      {"v1 in 0 {} ac 1\na1 in out p\n.model p pwl(x_array=[0 1 2] y_array=[0 1 0])\n", 1.005, "out", 0.99375, -0.5},
      // Past the ends of the table the end segments go on.
      {"v1 in 0 {} ac 1\na1 in out p\n.model p pwl(x_array=[0 1 3] y_array=[1 2 0])\n", 4.0, "out", -1.0, -1.0},
      {"v1 in 0 {} ac 1\na1 in out p\n.model p pwl(x_array=[0 1 3] y_array=[1 2 0])\n", -2.0, "out", -1.0, 1.0},
      // The controlled limiter at its corners: a level moves its corner along.
      {"v1 in 0 1\nv2 hi 0 {} ac 1\nv3 lo 0 0\na1 in hi lo out c\n.model c climit(limit_range=0.1)\n", 1.0, "out",
       0.975, 0.5},
      {"v1 in 0 0\nv2 lo 0 {} ac 1\nv3 hi 0 1\na1 in hi lo out c\n.model c climit(limit_range=0.1)\n", 0.0, "out",
       0.025, 0.5},
      // The switch across 1 V: the source's current is -V/r.
      {"v1 c 0 0.5\nv2 o 0 {} ac 1\na1 c o 0 s\n.model s aswitch\n", 1.0, "v2#branch", -1e-6, -1e-6},
      {"v1 c 0 1\nv2 o 0 {} ac 1\na1 c o 0 s\n.model s aswitch\n", 1.0, "v2#branch", -1.0, -1.0},
      {"v1 c 0 0.5\nv2 o 0 {} ac 1\na1 c o 0 s\n.model s aswitch(log=false)\n", 1.0, "v2#branch",
       -1.0 / 5.000000000005e11, -1.0 / 5.000000000005e11},
      // The control's gain: the log law's d(V/r)/dx = ln(r_off/r_on) V/r.
      {"v1 c 0 {} ac 1\nv2 o 0 1\na1 c o 0 s\n.model s aswitch\n", 0.5, "v2#branch", -1e-6, -std::log(1e12) * 1e-6},
      // An on resistance below 1 mohm is taken as 1 mohm.
      {"v1 c 0 1\nv2 o 0 {} ac 1\na1 c o 0 s\n.model s aswitch(r_on=0)\n", 1e-3, "v2#branch", -1.0, -1000.0},
      // The linear law driven past its end keeps 1 mohm.
      {"v1 c 0 3\nv2 o 0 {} ac 1\na1 c o 0 s\n.model s aswitch(log=false r_off=10 r_on=1)\n", 1.0, "v2#branch", -1000.0,
       -1000.0},
      // The zener across a source: its current is the source's, reversed.
      {"v1 k 0 {} ac 1\na1 k 0 z\n.model z zener(v_breakdown=5)\n", -5.0, "v1#branch", 2.0001000e-2, -(1.0 + 1e-6 / 5)},
      {"v1 k 0 {} ac 1\na1 k 0 z\n.model z zener(v_breakdown=5)\n", -1.0, "v1#branch", 2.0000108e-7, NAN},
      {"v1 k 0 {} ac 1\na1 k 0 z\n.model z zener(v_breakdown=5)\n", 0.7, "v1#branch", -0.49265610, NAN},
      // Limiting the Newton steps changes the path, not the answer.
      {"v1 k 0 {} ac 1\na1 k 0 z\n.model z zener(v_breakdown=5 limit_switch=true)\n", 0.7, "v1#branch", -0.49265610,
       NAN},
      // Breakdown below the forward knee: the two exponentials meet at 0 V.
      {"v1 k 0 {} ac 1\na1 k 0 z\n.model z zener(v_breakdown=0.05 i_sat=1e-9)\n", -0.04, "v1#branch", NAN, NAN},
      {"v1 k 0 {} ac 1\na1 k 0 z\n.model z zener(v_breakdown=0.05 i_sat=1e-9)\n", 0.04, "v1#branch", NAN, NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(At(c.deck, c.at));
    const double value = OpValue(At(c.deck, c.at), c.column);
    if (!std::isnan(c.value)) ExpectRelativeAboveFloor(value, c.value, 1e-6);
    const std::complex<double> gain = AcGain(At(c.deck, c.at), c.column);
    if (!std::isnan(c.gain)) ExpectRelativeAboveFloor(gain.real(), c.gain, 1e-6);
    EXPECT_EQ(gain.imag(), 0.0);
    const double h = 1e-6 * std::max(1.0, std::fabs(c.at));
    const double slope = (OpValue(At(c.deck, c.at + h), c.column) - OpValue(At(c.deck, c.at - h), c.column)) / (2 * h);
    EXPECT_NEAR(gain.real(), slope, 1e-4 * std::fabs(slope) + 1e-9) << "central difference";
  }
}

TEST_F(ModelOpRun, BlocksRefuseParametersTheyCannotUse) {
  const struct {
    const char* cards;
    const char* column;
    const char* message;
  } cases[] = {
      {"v1 in 0 0.5\na1 in out h\n.model h hyst(in_low=1 in_high=1)\n", "out", "in_high must differ from in_low"},
      {"v1 in 0 0.5\na1 in out p\n.model p pwl(x_array=[0 2 1] y_array=[0 1 2])\n", "out",
       "PWL: x_array is not strictly increasing!"},
      {"v1 in 0 0.5\na1 in out p\n.model p pwl(x_array=[0 1 1] y_array=[0 1 2])\n", "out",
       "PWL: x_array is not strictly increasing!"},
      {"v1 in 0 0.5\na1 in out p\n.model p pwl(x_array=[0 1 2] y_array=[0 1])\n", "out",
       "PWL: y_array has fewer elements than x_array!"},
      {"v1 c 0 0.5\nv2 o 0 1\na1 c o 0 s\n.model s aswitch(r_off=0)\n", "v2#branch",
       "ASWITCH: r_off must be above 0 with the log law"},
      {"v1 c 0 0.5\nv2 o 0 1\na1 c o 0 s\n.model s aswitch(cntl_on=0)\n", "v2#branch",
       "ASWITCH: CONTROL voltage delta less than 1.0e-12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    ASSERT_EQ(Run(std::string("* refused\n") + c.cards + ".op\n.end\n"), rsErrors) << ErrorFile();
    EXPECT_NE(ErrorFile().find(c.message), std::string::npos) << ErrorFile();
    EXPECT_EQ(Chart().At(0, c.column), 0.0);
  }
}

// The current limiter's output and supply currents on four sources: the AC
// gain from each source to each current is the slope of that current at the
// operating point. Different sourcing and sinking resistances, with a wide
// resistance step, make the resistance's own slope count.
TEST_F(ModelPointRun, CurrentLimiterGainsAreTheSlopesOfItsCurrents) {
  const char* kModel =
      "a1 in p n o l\n.model l ilimit(r_out_source=2 r_out_sink=0.5 r_out_domain=0.5 i_limit_source=0.1 "
      "i_limit_sink=0.1 v_pwr_range=0.2 i_source_range=0.05 i_sink_range=0.05)\n";
  const char* sources[] = {"vi in", "vp p", "vn n", "vo o"};
  const char* currents[] = {"vo#branch", "vp#branch", "vn#branch"};
  // Sourcing near the upper rail, sinking near the lower one, sinking near
  // the upper one.
  const double points[][4] = {{1.0, 1.1, -5.0, 0.9}, {-1.0, 5.0, -1.1, -0.9}, {1.0, 1.1, -5.0, 1.1}};
  for (const auto& point : points)
    for (int swept = 0; swept < 4; ++swept) {
      auto deck = [&](double shift, bool ac) {
        std::ostringstream text;
        text << std::setprecision(17);
        for (int s = 0; s < 4; ++s)
          text << sources[s] << " 0 " << point[s] + (s == swept ? shift : 0.0) << (s == swept && ac ? " ac 1" : "")
               << "\n";
        return text.str() + kModel;
      };
      SCOPED_TRACE(deck(0.0, true));
      const double h = 1e-6;
      std::vector<double> up, down;
      ASSERT_EQ(Run("* ilimit\n" + deck(h, false) + ".op\n.end\n"), rsSuccess) << ErrorFile();
      for (const char* column : currents) up.push_back(Chart().At(0, column));
      ASSERT_EQ(Run("* ilimit\n" + deck(-h, false) + ".op\n.end\n"), rsSuccess) << ErrorFile();
      for (const char* column : currents) down.push_back(Chart().At(0, column));
      for (std::size_t c = 0; c < 3; ++c) {
        const double slope = (up[c] - down[c]) / (2 * h);
        EXPECT_NEAR(AcGain(deck(0.0, true), currents[c]).real(), slope, 1e-4 * std::fabs(slope) + 1e-8) << currents[c];
      }
    }
}

// Reports a block makes at every evaluation of a transient are in the error
// file once, their lines broken by the file's own line ends.
TEST_F(ModelTranRun, ABlockThatCannotWorkSaysSoOnceInReadableLines) {
  const struct {
    const char* cards;
    const char* report;
  } cases[] = {
      {"v1 in 0 1\na1 in out x\n.model x s_xfer(num_coeff=[1 1 1] den_coeff=[1 1])\n",
       "\n***ERROR***\nS_XFER: Numerator coefficient array size greater than\ndenominator coefficiant array size.\n"},
      {"v1 in 0 1\nv2 hi 0 1\na1 in hi hi out l\n.model l climit\n",
       "\n**** ERROR ****\n* CLIMIT function linear range less than zero. *\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    EXPECT_EQ(Run(std::string("* reports\n") + c.cards + "r1 out 0 1k\n.tran 10u 1m\n.end\n"), rsErrors);
    EXPECT_EQ(ErrorFile(), std::string(c.report) + " for\n  Device instance: a1\n");
  }
}
