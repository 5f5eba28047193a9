// The third short-channel MOSFET through the whole road: the channel and
// flicker noise of a loaded stage against the asked operating point, the AC
// response of a stage whose device is turned round on its card, the roots
// of a common-source stage that pole-zero and AC agree on (charge node
// included), and a CMOS inverter's transient.
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "WholeRunFixture.h"

namespace {

const std::string kNmos = ".model n1 nmos level=7 vth0=0.7 k1=0.53 k2=-0.0186";
const std::string kPmos = ".model p1 pmos level=7 vth0=-0.7 k1=0.53 k2=-0.0186";

// A common-source stage: 10 kOhm from the supply to the drain.
std::string Stage(const std::string& device, const std::string& model) {
  return "vdd vdd 0 dc 3\nvg g 0 dc 1.2 ac 1\nrd vdd d 10k\n" + device + "\n" + model + "\n";
}

class Bsim3Noise : public TNamedRun<"bsim3-noise", "Noise_Spectral_Density"> {
protected:
  // The operating point's chart of the last run.
  TTable OperatingPoint() const {
    TTable table;
    for (const auto& entry : fs::directory_iterator(Dir))
      if (entry.path().extension() == ".csv" &&
          entry.path().filename().string().find("Operating_Point") != std::string::npos)
        ReadChart(entry.path(), table);
    return table;
  }
};
using Bsim3AcRun = TNamedRun<"bsim3-ac", "AC_Analysis">;
using Bsim3PoleZero = TNamedRun<"bsim3-pz", "AC_Analysis">;
using Bsim3Transient = TNamedRun<"bsim3-tran", "Transient">;

struct TOperatingPoint {
  double gm = 0, gds = 0, gmbs = 0, id = 0;
};

}  // namespace

// With noimod 1 the channel noise is (8/3)kT|gm + gds + gmbs| through the
// squared transfer to the drain, R parallel to 1/gds; the flicker noise of
// kf is kf |id|^af / (f^ef leff^2 cox) through the same transfer.
TEST_F(Bsim3Noise, ChannelAndFlickerNoiseOfALoadedStage) {
  const std::string deck = Stage("m1 d g 0 0 n1 l=1u w=10u pd=12u ps=12u", kNmos + " kf=1e-28 af=1.2 ef=1.1");
  ASSERT_EQ(Run("* bsim3 op\n" + deck + ".save all @m1[gm] @m1[gds] @m1[gmbs] @m1[id]\n.op\n.end\n"), 14)
      << ErrorFile();
  const TTable op = OperatingPoint();
  ASSERT_EQ(op.Rows.size(), 1u);
  const TOperatingPoint at{op.At(0, "m1[gm]"), op.At(0, "m1[gds]"), op.At(0, "m1[gmbs]"), op.At(0, "m1[id]")};
  ASSERT_GT(at.gm, 0.0);
  ASSERT_GT(at.gds, 0.0);

  ASSERT_EQ(Run("* bsim3 noise\n" + deck + ".noise v(d) vg dec 1 1k 10k 1\n.end\n"), 14) << ErrorFile();
  const TTable chart = Chart();
  const std::vector<double> f = chart.Values("frequency (Hz)"), id = chart.Values("m1[id]on"),
                            flicker = chart.Values("m1[1overf]on"), rd = chart.Values("m1[rd]on"),
                            total = chart.Values("m1[total]on");
  ASSERT_EQ(f.size(), 2u);
  const double eightThirdsKT = 8.0 / 3.0 * 1.3806226e-23 * 300.15;
  EXPECT_NEAR(eightThirdsKT, 1.1050503e-20, 1e-7 * 1.1050503e-20);
  const double z = 1.0 / (1.0 / 10e3 + at.gds), gain = z * z;
  const double channel = eightThirdsKT * std::fabs(at.gm + at.gds + at.gmbs) * gain;
  const double leff = 1e-6, cox = 3.453133e-11 / 1.5e-8;
  for (std::size_t i = 0; i < f.size(); ++i) {
    SCOPED_TRACE(f[i]);
    EXPECT_NEAR(id[i], channel, 1e-6 * channel);
    const double expected = 1e-28 * std::pow(std::fabs(at.id), 1.2) / (std::pow(f[i], 1.1) * leff * leff * cox) * gain;
    EXPECT_NEAR(flicker[i], expected, 1e-6 * expected);
    EXPECT_EQ(rd[i], 0.0);
    EXPECT_NEAR(total[i], id[i] + flicker[i], 1e-12 * total[i]);
  }
}

// Every noise model runs and keeps the channel noise positive; an unknown
// selector is the first.
TEST_F(Bsim3Noise, EveryNoiseModelGivesADensity) {
  std::vector<double> channel;
  for (const char* noimod : {"1", "2", "3", "4", "7"}) {
    SCOPED_TRACE(noimod);
    ASSERT_EQ(
        Run("* bsim3 noimod\n" + Stage("m1 d g 0 0 n1 l=1u w=10u pd=12u ps=12u", kNmos + " kf=1e-28 noimod=" + noimod) +
            ".noise v(d) vg dec 1 1k 10k 1\n.end\n"),
        14)
        << ErrorFile();
    const TTable chart = Chart();
    const std::vector<double> id = chart.Values("m1[id]on"), flicker = chart.Values("m1[1overf]on");
    ASSERT_EQ(id.size(), 2u);
    EXPECT_GT(id[0], 0.0);
    EXPECT_GT(flicker[0], flicker[1]);
    channel.push_back(id[0]);
  }
  EXPECT_EQ(channel[4], channel[0]);
  EXPECT_EQ(channel[2], channel[0]);
  EXPECT_EQ(channel[3], channel[1]);
  EXPECT_NE(channel[1], channel[0]);
}

// The same stage with the device's drain and source exchanged on the card:
// the device runs reversed and the drain's response is the same, with and
// without the charge node.
TEST_F(Bsim3AcRun, DeviceTurnedRoundOnItsCardGivesTheSameResponse) {
  for (const char* nqs : {"0", "1"}) {
    SCOPED_TRACE(std::string("nqsmod=") + nqs);
    const std::string model = kNmos + " nqsmod=" + nqs + " cgso=2e-10 cgdo=2e-10 cj=5e-4";
    auto response = [&](const char* device) {
      EXPECT_EQ(Run("* bsim3 ac\n" + Stage(std::string(device) + " l=1u w=10u ad=10p as=10p pd=12u ps=12u", model) +
                    "cl d 0 0.2p\n.ac dec 2 1meg 1g\n.end\n"),
                14)
          << ErrorFile();
      return Complex(Chart(), "d");
    };
    const std::vector<std::complex<double>> normal = response("m1 d g 0 0 n1"), turned = response("m1 0 g d 0 n1");
    ASSERT_EQ(normal.size(), 7u);
    ASSERT_EQ(turned.size(), normal.size());
    for (std::size_t i = 0; i < normal.size(); ++i)
      EXPECT_NEAR(std::abs(turned[i] - normal[i]), 0.0, 1e-9 * std::abs(normal[i])) << i;
    // A gain at the low end, falling at the high end.
    EXPECT_GT(std::abs(normal.front()), 1.0);
    EXPECT_LT(std::abs(normal.back()), std::abs(normal.front()));
  }
}

// The roots that pole-zero finds give the ratio of the AC response at two
// frequencies; with the charge node its row keeps the matrix regular and
// adds its pole.
TEST_F(Bsim3PoleZero, CommonSourceRootsAgreeWithTheAcResponse) {
  for (const char* nqs : {"0", "1"}) {
    SCOPED_TRACE(std::string("nqsmod=") + nqs);
    const std::string circuit =
        Stage("m1 d g 0 0 n1 l=1u w=10u pd=12u ps=12u", kNmos + " nqsmod=" + nqs + " cgso=2e-10 cgdo=2e-10") +
        "cl d 0 0.2p\n";
    ASSERT_EQ(Run("* bsim3 pz\n" + circuit + ".pz g 0 d 0 vol pz\n.end\n"), 14) << ErrorFile();
    const std::vector<TViewerRoot> poles = ViewerRoots("pole"), zeros = ViewerRoots("zero");
    ASSERT_EQ(poles.size(), std::string(nqs) == "1" ? 2u : 1u);
    ASSERT_GE(zeros.size(), 1u);
    ASSERT_EQ(Run("* bsim3 ac\n" + circuit + ".ac lin 2 1meg 100meg\n.end\n"), 14) << ErrorFile();
    const std::vector<std::complex<double>> h = Complex(Chart(), "d");
    ASSERT_EQ(h.size(), 2u);
    const std::complex<double> s1(0, 2 * M_PI * 1e6), s2(0, 2 * M_PI * 100e6);
    std::complex<double> expected = 1.0;
    for (const TViewerRoot& r : zeros) {
      const std::complex<double> z(r.Re, r.Im);
      expected *= (s1 - z) / (s2 - z);
      if (r.Im != 0) expected *= (s1 - std::conj(z)) / (s2 - std::conj(z));
    }
    for (const TViewerRoot& r : poles) {
      EXPECT_LT(r.Re, 0.0);
      const std::complex<double> p(r.Re, r.Im);
      expected *= (s2 - p) / (s1 - p);
      if (r.Im != 0) expected *= (s2 - std::conj(p)) / (s1 - std::conj(p));
    }
    EXPECT_NEAR(std::abs(h[0] / h[1] - expected), 0.0, 1e-6 * std::abs(expected));
  }
}

// A CMOS inverter with intrinsic, overlap and junction charges through a
// full cycle: every point is finite and the output reaches both rails.
TEST_F(Bsim3Transient, CmosInverterSwitchesAndSettles) {
  ASSERT_EQ(Run("* bsim3 inverter\nvdd vdd 0 dc 3\nvin in 0 pulse(0 3 1n 1n 1n 20n 40n)\n"
                "mn out in 0 0 n1 l=1u w=5u ad=10p as=10p pd=14u ps=14u\n"
                "mp out in vdd vdd p1 l=1u w=10u ad=20p as=20p pd=24u ps=24u\ncl out 0 20f\n" +
                kNmos + " cgso=3e-10 cgdo=3e-10 cj=5e-4 cjsw=5e-10\n" + kPmos +
                " cgso=3e-10 cgdo=3e-10 cj=5e-4 cjsw=5e-10\n.tran 0.1n 40n\n.end\n"),
            14)
      << ErrorFile();
  const TTable chart = Chart();
  const std::vector<double> time = chart.Values("time (s)"), out = chart.Values("out");
  ASSERT_FALSE(out.empty());
  double low = out.front(), lowAt = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_TRUE(std::isfinite(out[i]));
    if (out[i] < low) low = out[i], lowAt = time[i];
  }
  EXPECT_NEAR(out.front(), 3.0, 1e-3);
  EXPECT_LT(low, 0.01);
  EXPECT_GT(lowAt, 2e-9);
  EXPECT_LT(lowAt, 23e-9);
  EXPECT_NEAR(out.back(), 3.0, 0.01);
}
