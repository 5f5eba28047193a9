// EKV decks through the whole road: the drain current of the default card
// by region, with the other interpolation and with lateral diffusion, drain
// and source exchanged, the bulk junctions sized by acm, the gate of a
// device in accumulation in AC and pole-zero analyses, the noise outputs and
// an inverter's transient.
#include <cmath>
#include <string>

#include "WholeRunFixture.h"

namespace {

class EkvOperatingPoint : public TNamedRun<"ekv-op", "Operating_Point"> {
protected:
  // The current the drain supply delivers; the device's gate and drain on
  // sources, source (or with swapped, its drain) and bulk at 0.
  double DrainCurrent(const std::string& card, double vd, double vg, bool swapped = false) {
    const std::string device = swapped ? "m1 0 g d 0 mn l=10u w=10u\n" : "m1 d g 0 0 mn l=10u w=10u\n";
    EXPECT_EQ(Run("* ekv bias\nvd d 0 dc " + std::to_string(vd) + "\nvg g 0 dc " + std::to_string(vg) + "\n" + device +
                  ".model mn nmos level=8 " + card + "\n.op\n.end\n"),
              14)
        << ErrorFile();
    return -Chart().Values("vd#branch")[0];
  }
};

}  // namespace

// The junctions and gmin carry about 3e-12 A beside the channel.
TEST_F(EkvOperatingPoint, DrainCurrentOfTheDefaultCard) {
  const struct {
    const char* Card;
    double Vd, Id;
  } cases[] = {
      {"", 2.0, 3.1794686e-5},         {"", 0.1, 6.0804631e-6},        {"", 0.0, 0.0},
      {"ekvint=1", 2.0, 3.5136376e-5}, {"ld=0.1u", 2.0, 3.2447707e-5}, {"dl=-0.2u", 2.0, 3.2447707e-5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Card) + " vd=" + std::to_string(c.Vd));
    EXPECT_NEAR(DrainCurrent(c.Card, c.Vd, 2.0), c.Id, 1e-6 * c.Id + 5e-12);
  }
}

// Drain and source exchanged on the card: reverse mode carries the same
// channel current the other way.
TEST_F(EkvOperatingPoint, ExchangedDrainAndSourceNegateTheCurrent) {
  for (double vd : {2.0, 0.1}) {
    SCOPED_TRACE(vd);
    const double normal = DrainCurrent("iba=2e8", vd, 2.0);
    EXPECT_NEAR(DrainCurrent("iba=2e8", vd, 2.0, true), normal, 1e-9 * normal);
  }
}

// acm 2 sizes each junction from hdif: 4.4e-15 A per side, forward biased
// by the bulk at 0.6 V.
TEST_F(EkvOperatingPoint, BulkJunctionsSizedByAcm) {
  ASSERT_EQ(Run("* ekv junctions\nvb b 0 dc 0.6\nm1 0 0 0 b mn l=10u w=10u\n"
                ".model mn nmos level=8 acm=2 hdif=1u js=1e-4 jsw=1e-10\n.op\n.end\n"),
            14)
      << ErrorFile();
  EXPECT_NEAR(-Chart().Values("vb#branch")[0], 1.0454176e-4, 1e-6 * 1.0454176e-4);
}

namespace {
using EkvAc = TNamedRun<"ekv-ac", "AC_Analysis">;
using EkvPoleZero = TNamedRun<"ekv-pz", "">;
const char* const kAccumulation = "m1 0 g 0 0 mn l=10u w=10u\n.model mn nmos level=8\n";
}  // namespace

// In accumulation the whole oxide lies between gate and bulk: each gate
// capacitance counts once.
TEST_F(EkvAc, GateCurrentInAccumulation) {
  ASSERT_EQ(Run(std::string("* ekv gate\nvg g 0 dc -3 ac 1\n") + kAccumulation + ".ac lin 1 1meg 1meg\n.end\n"), 14)
      << ErrorFile();
  const TTable chart = Chart();
  EXPECT_NEAR(std::fabs(chart.Values("vg#branch.im")[0]), 4.3978248e-7, 1e-6 * 4.3978248e-7);
  EXPECT_NEAR(chart.Values("vg#branch.re")[0], 0.0, 1e-12);
}

// The same gate charged through 1 MOhm: one pole at -1/(R·Cgg).
TEST_F(EkvPoleZero, GatePoleThroughAResistor) {
  ASSERT_EQ(Run(std::string("* ekv gate pz\nvin in 0 dc -3 ac 1\nr1 in g 1meg\n") + kAccumulation +
                ".pz in 0 g 0 vol pol\n.end\n"),
            14)
      << ErrorFile();
  const std::vector<TViewerRoot> poles = ViewerRoots("pole");
  ASSERT_EQ(poles.size(), 1u);
  EXPECT_NEAR(poles[0].Re, -1.4287030e7, 1e-6 * 1.4287030e7);
  EXPECT_EQ(poles[0].Im, 0.0);
}

namespace {
using EkvNoise = TNamedRun<"ekv-noise", "Noise_Spectral_Density">;
}  // namespace

// A common-source stage's summary columns, named after the instance and the
// source; the flicker noise of af = 1 falls as 1/f, and the noise level
// changes only the channel's thermal noise.
TEST_F(EkvNoise, SummaryColumnsByInstanceAndSource) {
  std::vector<double> channel, load;
  for (const char* card : {"kf=1e-25", "kf=1e-25 nlevel=2"}) {
    SCOPED_TRACE(card);
    ASSERT_EQ(Run(std::string("* ekv noise\nvdd vdd 0 dc 5\nvg g 0 dc 1 ac 1\nrd vdd d 20k\nm1 d g 0 0 mn l=10u "
                              "w=10u\n.model mn nmos level=8 ") +
                  card + "\n.noise v(d) vg dec 1 10 1k 1\n.end\n"),
              14)
        << ErrorFile();
    const TTable chart = Chart();
    const std::vector<double> f = chart.Values("frequency (Hz)"), rd = chart.Values("onoise_m1rd"),
                              rs = chart.Values("onoise_m1rs"), id = chart.Values("onoise_m1id"),
                              flicker = chart.Values("onoise_m11overf"), total = chart.Values("onoise_m1total"),
                              out = chart.Values("NO(d)");
    ASSERT_EQ(f.size(), 3u);
    for (std::size_t i = 0; i < f.size(); ++i) {
      EXPECT_EQ(rd[i], 0.0);
      EXPECT_EQ(rs[i], 0.0);
      EXPECT_NEAR(total[i], id[i] + flicker[i], 1e-12 * total[i]);
      EXPECT_NEAR(flicker[i] * f[i], flicker[0] * f[0], 1e-6 * flicker[0] * f[0]);
    }
    channel.push_back(id[0]);
    load.push_back(out[0] - total[0]);
  }
  EXPECT_GT(std::fabs(channel[1] / channel[0] - 1.0), 1e-3);
  EXPECT_NEAR(load[1], load[0], 1e-9 * load[0]);
}

namespace {
using EkvTransient = TNamedRun<"ekv-tran", "Transient">;
}  // namespace

// A CMOS inverter with gate, overlap and junction charges through a full
// cycle: every point converges and the output settles at the rails.
TEST_F(EkvTransient, InverterSwitchesAndSettles) {
  ASSERT_EQ(Run("* ekv inverter\nvdd vdd 0 dc 3\nvin in 0 pulse(0 3 1n 1n 1n 20n 40n)\n"
                "mn out in 0 0 nch l=1u w=5u ad=10p as=10p pd=14u ps=14u\n"
                "mp out in vdd vdd pch l=1u w=10u ad=20p as=20p pd=24u ps=24u\ncl out 0 20f\n"
                ".model nch nmos level=8 vto=0.6 kp=1e-4 cgso=3e-10 cgdo=3e-10 cj=2e-4 cjsw=1e-9\n"
                ".model pch pmos level=8 vto=-0.6 kp=4e-5 cgso=3e-10 cgdo=3e-10 cj=2e-4 cjsw=1e-9\n"
                ".tran 0.1n 40n\n.end\n"),
            14)
      << ErrorFile();
  const TTable chart = Chart();
  const std::vector<double> t = chart.Values("time (s)"), out = chart.Values("out");
  ASSERT_GT(t.size(), 40u);
  EXPECT_NEAR(out.front(), 3.0, 1e-3);
  double at20 = NAN;
  for (std::size_t i = 0; i < t.size() && std::isnan(at20); ++i)
    if (t[i] >= 20e-9) at20 = out[i];
  EXPECT_NEAR(at20, 0.0, 1e-2);
  EXPECT_NEAR(out.back(), 3.0, 1e-2);
}
