// Level-1 MOSFET decks through the whole road: the square law at a bias in
// each region, reverse mode, a CMOS inverter's transfer curve, the
// small-signal gain and transients with the Meyer gate charges.
#include <cmath>
#include <complex>
#include <string>

#include "WholeRunFixture.h"

namespace {

using MosfetOperatingPoint = TNamedRun<"mosfet-op", "Operating_Point">;
using MosfetDcSweep = TNamedRun<"mosfet-dc", "DC_Sweep">;
using MosfetAc = TNamedRun<"mosfet-ac", "AC_Analysis">;
using MosfetTransient = TNamedRun<"mosfet-tran", "Transient">;

const std::string kNmosModel = ".model nch nmos level=1 vto=1 kp=1e-4 lambda=0.02\n";

// Where a sampled curve first crosses the level, linearly interpolated.
double CurveCrossing(const std::vector<double>& x, const std::vector<double>& y, double level) {
  for (std::size_t i = 1; i < x.size(); ++i)
    if ((y[i - 1] - level) * (y[i] - level) <= 0.0 && y[i] != y[i - 1])
      return x[i - 1] + (x[i] - x[i - 1]) * (level - y[i - 1]) / (y[i] - y[i - 1]);
  return NAN;
}

}  // namespace

// Beta = kp·W/L = 5e-4; saturation: Beta/2·(Vgs − Vto)²·(1 + λ·Vds),
// linear: Beta·(1 + λ·Vds)·Vds·(Vgs − Vto − Vds/2). The reverse-biased
// bulk-drain junction adds its saturation and gmin currents (about 7e-12 A,
// 1e-8 of the drain current) to what the supply delivers. With drain and
// source swapped the device runs in reverse mode and must carry the same
// current.
TEST_F(MosfetOperatingPoint, SquareLawInBothRegionsAndInReverseMode) {
  struct Case {
    const char* card;
    double vds, id;
  };
  const Case cases[] = {
      {"m1 d g 0 0 nch w=10u l=2u", 5.0, 1.100e-3},
      {"m1 d g 0 0 nch w=10u l=2u", 1.0, 7.650e-4},
      {"m1 0 g d 0 nch w=10u l=2u", 5.0, 1.100e-3},
      {"m1 0 g d 0 nch w=10u l=2u", 1.0, 7.650e-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.card) + " vds=" + std::to_string(c.vds));
    ASSERT_EQ(Run("* mos1\nvd d 0 dc " + std::to_string(c.vds) + "\nvg g 0 dc 3\n" + c.card + "\n" + kNmosModel +
                  ".save all @m1[id] @m1[is] @m1[p]\n.op\n.end\n"),
              14)
        << ErrorFile();
    TTable chart = Chart();
    ASSERT_EQ(chart.Rows.size(), 1u);
    const double supplied = -chart.Values("vd#branch")[0];
    EXPECT_NEAR(std::fabs(supplied), c.id, 1e-7 * c.id);
    // The asked currents are those into the card's drain and source; the
    // power is what the device dissipates.
    const double id = chart.Values("m1[id]")[0];
    EXPECT_NEAR(std::fabs(id), c.id, 1e-7 * c.id);
    EXPECT_NEAR(chart.Values("m1[is]")[0], -id, 1e-10);
    EXPECT_NEAR(chart.Values("m1[p]")[0], c.id * c.vds, 1e-7 * c.id * c.vds);
  }
}

TEST_F(MosfetOperatingPoint, PmosMirrorsTheNmos) {
  ASSERT_EQ(Run("* pmos\nvd d 0 dc -5\nvg g 0 dc -3\nm1 d g 0 0 pch w=10u l=2u\n"
                ".model pch pmos level=1 vto=-1 kp=1e-4 lambda=0.02\n.op\n.end\n"),
            14)
      << ErrorFile();
  EXPECT_NEAR(Chart().Values("vd#branch")[0], 1.100e-3, 1e-10);
}

TEST_F(MosfetOperatingPoint, SeriesResistancesGiveInternalNodes) {
  // 1 mA through rd = rs = 100 Ohm: the internal nodes sit 0.1 V inside the
  // terminals, and the channel sees Vgs' = 2.9 V, so that
  // Beta/2·(1.9)²·(1 + λ·Vds') = Id with Vds' = 4.8 V.
  ASSERT_EQ(Run("* rd rs\nvd d 0 dc 5\nvg g 0 dc 3\nm1 d g 0 0 nch w=10u l=2u\n"
                ".model nch nmos level=1 vto=1 kp=1e-4 lambda=0 rd=100 rs=100\n.op\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  const double id = -chart.Values("vd#branch")[0];
  const double vs = chart.Values("m1#source")[0], vd = chart.Values("m1#drain")[0];
  EXPECT_NEAR(vs, 100 * id, 1e-9);
  EXPECT_NEAR(5 - vd, 100 * id, 1e-9);
  EXPECT_NEAR(id, 2.5e-4 * std::pow(2.0 - vs, 2), 1e-7 * id);
}

// Matched devices switch at Vdd/2; an n-channel four times as strong moves
// the threshold to (Vdd − |Vtp| + 2·Vtn)/3. Both devices saturate there and
// see the same |Vds| = Vdd/2, so channel-length modulation cancels.
TEST_F(MosfetDcSweep, CmosInverterTransferCurveCrossesWhereTheSquareLawSays) {
  struct Case {
    const char* nWidth;
    double threshold;
  };
  for (const Case& c : {Case{"10u", 2.5}, Case{"40u", 2.0}}) {
    SCOPED_TRACE(c.nWidth);
    ASSERT_EQ(Run(std::string("* inverter\nvdd vdd 0 dc 5\nvin in 0 dc 0\n") + "mn out in 0 0 nch w=" + c.nWidth +
                  " l=2u\nmp out in vdd vdd pch w=10u l=2u\n" + kNmosModel +
                  ".model pch pmos level=1 vto=-1 kp=1e-4 lambda=0.02\n.dc vin 0 5 0.01\n.end\n"),
              14)
        << ErrorFile();
    TTable chart = Chart();
    std::vector<double> vin = chart.Values("vin (V)"), vout = chart.Values("out");
    ASSERT_EQ(vin.size(), 501u);
    EXPECT_NEAR(vout.front(), 5.0, 1e-6);
    EXPECT_NEAR(vout.back(), 0.0, 1e-6);
    for (std::size_t i = 1; i < vout.size(); ++i) ASSERT_LE(vout[i], vout[i - 1] + 1e-9) << "vin = " << vin[i];
    EXPECT_NEAR(CurveCrossing(vin, vout, 2.5), c.threshold, 1e-3);
  }
}

// A common-source stage: in saturation gm = Beta·Vov·(1 + λ·Vds) and
// gds = λ·Beta/2·Vov², so the low-frequency gain is −gm/(1/Rd + gds).
TEST_F(MosfetAc, CommonSourceGainIsGmTimesTheLoad) {
  ASSERT_EQ(Run("* cs amp\nvdd vdd 0 dc 5\nvg g 0 dc 2 ac 1\nrd vdd d 2k\nm1 d g 0 0 nch w=10u l=2u\n" + kNmosModel +
                ".ac lin 1 1k 1k\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  const double re = chart.Values("d.re")[0], im = chart.Values("d.im")[0];
  // The operating point: 5 − Vds = 2k·2.5e-4·(1 + 0.02·Vds).
  const double vds = (5.0 - 0.5) / (1.0 + 0.01);
  const double gm = 5e-4 * (1 + 0.02 * vds), gds = 0.02 * 2.5e-4;
  EXPECT_NEAR(re, -gm / (1 / 2e3 + gds), 1e-6);
  EXPECT_NEAR(im, 0.0, 1e-9);
}

// In accumulation (Vgs − Vto ≤ −phi) the Meyer model puts the whole oxide
// capacitance between gate and bulk: the gate charges through 1 MOhm as an
// RC with C = Cox·W·L.
TEST_F(MosfetTransient, GateChargesThroughTheOxideCapacitance) {
  ASSERT_EQ(Run("* mos capacitor\nvin in 0 pulse(0 -1 0 1p 1p 1 2)\nr1 in g 1meg\nm1 0 g 0 0 nch w=10u l=2u\n"
                ".model nch nmos level=1 vto=1 kp=1e-4 tox=1e-7\n"
                ".options reltol=1e-6 abstol=1e-15 vntol=1e-9 chgtol=1e-22\n.tran 0.1n 30n 0 0.1n\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> t = chart.Values("time (s)"), v = chart.Values("g");
  const double tau = 1e6 * 3.45314379969e-4 * 10e-6 * 2e-6;
  ASSERT_GT(t.size(), 100u);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] < 1e-9) continue;  // the input's edge
    ASSERT_NEAR(v[i], -(1 - std::exp(-(t[i] - 1e-12) / tau)), 2e-3) << "t = " << t[i];
  }
}

// An inverter driving a load capacitance through a full switching cycle:
// every time point converges and the output settles at the rails.
TEST_F(MosfetTransient, InverterSwitchesWithMeyerAndJunctionCharges) {
  ASSERT_EQ(Run("* inverter tran\nvdd vdd 0 dc 5\nvin in 0 pulse(0 5 1n 1n 1n 20n 40n)\n"
                "mn out in 0 0 nch w=10u l=2u ad=20p as=20p pd=24u ps=24u\n"
                "mp out in vdd vdd pch w=10u l=2u ad=20p as=20p pd=24u ps=24u\n"
                "cl out 0 50f\n"
                ".model nch nmos level=1 vto=1 kp=1e-4 lambda=0.02 tox=2e-8 cgso=3e-10 cgdo=3e-10 cj=2e-4 "
                "cjsw=1e-9\n"
                ".model pch pmos level=1 vto=-1 kp=1e-4 lambda=0.02 tox=2e-8 cgso=3e-10 cgdo=3e-10 cj=2e-4 "
                "cjsw=1e-9\n.tran 0.1n 40n\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> t = chart.Values("time (s)"), vout = chart.Values("out");
  ASSERT_GT(t.size(), 40u);
  EXPECT_NEAR(vout.front(), 5.0, 1e-6);
  // High input from 2n to 22n, low again from 23n.
  const double fall = CurveCrossing(t, vout, 2.5);
  EXPECT_GT(fall, 1.5e-9);
  EXPECT_LT(fall, 4e-9);
  auto at = [&](double time) -> double {
    for (std::size_t i = 0; i < t.size(); ++i)
      if (t[i] >= time) return vout[i];
    return NAN;
  };
  EXPECT_NEAR(at(20e-9), 0.0, 1e-3);
  EXPECT_NEAR(vout.back(), 5.0, 1e-3);
}

namespace {
using MosfetPoleZero = TNamedRun<"mosfet-pz", "">;
}  // namespace

// The common-source stage of the AC test with a load capacitance: the drain
// node's pole -(1/Rd + gds)/(C + Cgd). Without tox there is no Meyer charge;
// the gate-drain overlap (cgdo·W) couples the held gate forward, a zero at
// +gm/Cgd in the right half-plane.
TEST_F(MosfetPoleZero, CommonSourceLoadPoleAndOverlapZero) {
  const double vds = (5.0 - 0.5) / (1.0 + 0.01);
  const double gm = 5e-4 * (1 + 0.02 * vds), gds = 0.02 * 2.5e-4, cl = 1e-12;
  struct Case {
    const char* cgdo;
    double cgd;
  };
  for (const Case& c : {Case{"0", 0.0}, Case{"3e-10", 3e-10 * 10e-6}}) {
    SCOPED_TRACE(c.cgdo);
    ASSERT_EQ(Run(std::string("* cs pz\nvdd vdd 0 dc 5\nvg g 0 dc 2 ac 1\nrd vdd d 2k\nm1 d g 0 0 nch w=10u l=2u\n"
                              "cl d 0 1p\n.model nch nmos level=1 vto=1 kp=1e-4 lambda=0.02 cgdo=") +
                  c.cgdo + "\n.pz g 0 d 0 vol pz\n.end\n"),
              14)
        << ErrorFile();
    const double pole = -(1 / 2e3 + gds) / (cl + c.cgd);
    const std::vector<TViewerRoot> poles = ViewerRoots("pole"), zeros = ViewerRoots("zero");
    ASSERT_EQ(poles.size(), 1u);
    EXPECT_NEAR(poles[0].Re, pole, 1e-6 * std::fabs(pole));
    EXPECT_EQ(poles[0].Im, 0.0);
    if (c.cgd == 0.0) {
      EXPECT_TRUE(zeros.empty());
    } else {
      ASSERT_EQ(zeros.size(), 1u);
      EXPECT_NEAR(zeros[0].Re, gm / c.cgd, 1e-6 * gm / c.cgd);
    }
  }
}

namespace {
using MosfetNoise = TNamedRun<"mosfet-noise", "Noise_Spectral_Density">;
}  // namespace

// The common-source stage of the AC test: at its drain the load's and the
// channel's thermal noise (4kT·2/3·gm) and, with kf given, the flicker
// noise kf·Id/(f·W·L·Cox²), Cox that of 100 nm without tox; all through the
// output resistance 1/(1/Rd + gds).
TEST_F(MosfetNoise, ChannelThermalAndFlickerNoiseAtTheDrain) {
  const double k = 1.3806226e-23, t = 300.15, cox = 3.45314379969e-4;
  const double vds = (5.0 - 0.5) / (1.0 + 0.01), id = 2.5e-4 * (1 + 0.02 * vds);
  const double gm = 5e-4 * (1 + 0.02 * vds), gds = 0.02 * 2.5e-4;
  const double rout = 1 / (1 / 2e3 + gds);
  struct Case {
    const char* text;
    double kf;
  };
  // The flicker corner of the second case lies inside the sweep.
  for (const Case& c : {Case{"0", 0.0}, Case{"1e-35", 1e-35}}) {
    SCOPED_TRACE(c.text);
    const double kf = c.kf;
    ASSERT_EQ(Run(std::string("* cs noise\nvdd vdd 0 dc 5\nvg g 0 dc 2 ac 1\nrd vdd d 2k\nm1 d g 0 0 nch w=10u l=2u\n"
                              ".model nch nmos level=1 vto=1 kp=1e-4 lambda=0.02 kf=") +
                  c.text + "\n.noise v(d) vg dec 1 10 1k\n.end\n"),
              14)
        << ErrorFile();
    TTable chart = Chart();
    std::vector<double> f = chart.Values("frequency (Hz)"), out = chart.Values("NO(d)"), in = chart.Values("NI(d)");
    ASSERT_EQ(f.size(), 3u);
    for (std::size_t i = 0; i < f.size(); ++i) {
      const double source = 4 * k * t / 2e3 + 4 * k * t * 2.0 / 3.0 * gm + kf * id / (f[i] * 10e-6 * 2e-6 * cox * cox);
      EXPECT_NEAR(out[i], source * rout * rout, 1e-6 * out[i]) << f[i];
      EXPECT_NEAR(in[i], source / (gm * gm), 1e-6 * in[i]) << f[i];
    }
  }
}

// An off device whose drain is ramped at 1 V/ns draws the overlap current
// cgdo·W·dV/dt plus the bulk-drain depletion current cj·AD·(1 + Vr/pb)^-mj
// ·dV/dt (mj 0.5, no sidewall): 0.8 fF and 1.6 fF at zero bias.
TEST_F(MosfetTransient, DrainJunctionChargesFromTheDrainArea) {
  ASSERT_EQ(Run("* drain junction\nvd d 0 pwl(0 0 5n 5)\nvg g 0 dc 0\n"
                "mn d g 0 0 nch l=2u w=4u ad=8p as=8p pd=12u ps=12u\n"
                ".model nch nmos level=1 vto=0.8 kp=5e-5 tox=4e-8 cgso=2e-10 cgdo=2e-10 cj=2e-4 pb=0.8\n"
                ".tran 0.05n 5n 0 0.05n\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  std::vector<double> t = chart.Values("time (s)"), v = chart.Values("d"), i = chart.Values("vd#branch");
  ASSERT_GT(t.size(), 50u);
  int checked = 0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k] < 0.2e-9) continue;  // the ramp's start
    const double expected = 1e9 * (0.8e-15 + 1.6e-15 / std::sqrt(1.0 + v[k] / 0.8));
    ASSERT_NEAR(-i[k], expected, 1e-3 * expected) << "t = " << t[k];
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

// Three stacked devices, the outer two off: the inner nodes float on the
// overlap capacitances and follow the middle gate together, so the middle
// device sits at Vds = 0. Below threshold its channel capacitance belongs to
// both ends alike there; were it all at one end, each end's charge would push
// Vds to the other sign and no point would converge. By symmetry the two
// nodes stay equal. Each couples to the ramped gate through the overlap
// c0 = cgdo·W and its end's share of the channel capacitance C, and to a
// held gate through c0 (the outer devices are in accumulation), so that
// dVgst/dVb = c0/(2·c0 + C) with Vgst = Vb − Vx − vto: C = 0 below
// Vgst = −phi/2, Cox·(Vgst/(1.5·phi) + 1/3) up to threshold and Cox/2 above
// it. Integrated up to Vb = 5 V that puts the nodes at 3.730 V; the deck's own
// steps (eight on the ramp) land within 20 mV, a 10 ps bound within 2 mV.
// Once the gate is held, no current flows into it.
TEST_F(MosfetTransient, StackFloatingAtZeroVdsConverges) {
  const double phi = 0.6, cox = 3.45314379969e-4 * 1e-7 / 4e-8 * 4e-6 * 2e-6, c0 = 2e-10 * 4e-6;
  // Vb = 2·(vto − phi/2) where the weak band begins, phi + Cox/c0·phi/12 more
  // across it.
  const double vbAtThreshold = 2.0 * (0.8 - phi / 2) + phi + cox / c0 * phi / 12;
  const double vgstEnd = (5.0 - vbAtThreshold) / (2.0 + cox / 2 / c0);
  const double expected = 5.0 - 0.8 - vgstEnd;
  struct Case {
    const char* bound;
    double tolerance;
  };
  for (const Case& c : {Case{"", 20e-3}, Case{" 0 0.01n", 2e-3}}) {
    SCOPED_TRACE(c.bound);
    ASSERT_EQ(Run(std::string("* off stack\nva a 0 dc 0\nvb b 0 pwl(0 0 5n 0 6n 5)\nvc c 0 dc 0\n"
                              "m1 top a x 0 nch l=2u w=4u\nm2 x b y 0 nch l=2u w=4u\nm3 y c 0 0 nch l=2u w=4u\n"
                              ".model nch nmos level=1 vto=0.8 kp=5e-5 lambda=0.02 tox=4e-8 cgso=2e-10 cgdo=2e-10\n"
                              ".tran 0.5n 20n") +
                  c.bound + "\n.end\n"),
              14)
        << ErrorFile();
    TTable chart = Chart();
    std::vector<double> t = chart.Values("time (s)"), x = chart.Values("x"), y = chart.Values("y");
    std::vector<double> ib = chart.Values("vb#branch");
    EXPECT_NEAR(t.back(), 20e-9, 1e-15);
    for (std::size_t k = 0; k < t.size(); ++k) {
      ASSERT_NEAR(x[k], y[k], 1e-6) << "t = " << t[k];
      if (t[k] > 6.5e-9) {
        ASSERT_LT(std::fabs(ib[k]), 1e-9) << "t = " << t[k];
      }
    }
    EXPECT_NEAR(x.back(), expected, c.tolerance);
  }
}

// One bit of a mirror adder (28 devices: the inverted carry and sum, then an
// inverter each) with its inputs walking a Gray code, one edge a phase: at
// each phase's end sum and carry sit at the rails the truth table names.
// The edges 000 -> 010 and 101 -> 111 leave the two middle nodes of a
// three-device stack floating between off devices at Vds = 0 while the
// middle gate moves (n-channel z2-z3, then p-channel w2-w3); the pair
// follows it together.
TEST_F(MosfetTransient, MirrorAdderCellWalksItsTruthTable) {
  struct Fet {
    const char *d, *g, *s;
    bool n;
  };
  const Fet fets[] = {
      {"cob", "a", "x1", true},   {"x1", "b", "0", true},    {"cob", "c", "x2", true},  {"x2", "a", "0", true},
      {"x2", "b", "0", true},     {"y1", "a", "vdd", false}, {"cob", "b", "y1", false}, {"cob", "c", "y2", false},
      {"y2", "a", "vdd", false},  {"y2", "b", "vdd", false}, {"sb", "cob", "z1", true}, {"z1", "a", "0", true},
      {"z1", "b", "0", true},     {"z1", "c", "0", true},    {"sb", "a", "z2", true},   {"z2", "b", "z3", true},
      {"z3", "c", "0", true},     {"w1", "a", "vdd", false}, {"w1", "b", "vdd", false}, {"w1", "c", "vdd", false},
      {"sb", "cob", "w1", false}, {"w2", "a", "vdd", false}, {"w3", "b", "w2", false},  {"sb", "c", "w3", false},
      {"s", "sb", "0", true},     {"s", "sb", "vdd", false}, {"co", "cob", "0", true},  {"co", "cob", "vdd", false}};
  const int gray[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 1}};
  const int phaseNs = 10;  // each phase, its 1 ns edge first
  std::string deck = "* mirror adder cell\nvdd vdd 0 dc 5\n";
  for (int input = 0; input < 3; ++input) {
    const std::string name(1, "abc"[input]);
    std::string wave = "v" + name + " " + name + " 0 pwl(0 " + std::to_string(5 * gray[0][input]);
    for (int k = 1; k < 8; ++k) {
      if (gray[k][input] == gray[k - 1][input]) continue;
      wave += " " + std::to_string(k * phaseNs) + "n " + std::to_string(5 * gray[k - 1][input]) + " " +
              std::to_string(k * phaseNs + 1) + "n " + std::to_string(5 * gray[k][input]);
    }
    deck += wave + ")\n";
  }
  int index = 0;
  for (const Fet& f : fets)
    deck += "m" + std::to_string(index++) + " " + f.d + " " + f.g + " " + f.s +
            (f.n ? " 0 nch l=2u w=4u\n" : " vdd pch l=2u w=10u\n");
  deck +=
      "cl s 0 10f\ncc co 0 10f\n"
      ".model nch nmos level=1 vto=0.8 kp=5e-5 lambda=0.02 tox=4e-8 cgso=2e-10 cgdo=2e-10 cj=2e-4 pb=0.8\n"
      ".model pch pmos level=1 vto=-0.8 kp=2e-5 lambda=0.02 tox=4e-8 cgso=2e-10 cgdo=2e-10 cj=2e-4 pb=0.8\n"
      ".tran 0.1n 80n\n.end\n";
  ASSERT_EQ(Run(deck), 14) << ErrorFile();
  TTable chart = Chart();
  std::vector<double> t = chart.Values("time (s)");
  ASSERT_NEAR(t.back(), 80e-9, 1e-15);
  for (int k = 0; k < 8; ++k) {
    const int ones = gray[k][0] + gray[k][1] + gray[k][2];
    std::size_t row = 0;
    while (row + 1 < t.size() && t[row + 1] < (k + 1) * phaseNs * 1e-9) ++row;
    SCOPED_TRACE("inputs " + std::to_string(gray[k][0]) + std::to_string(gray[k][1]) + std::to_string(gray[k][2]));
    EXPECT_NEAR(chart.At(row, "s"), 5.0 * (ones & 1), 1e-3);
    EXPECT_NEAR(chart.At(row, "co"), 5.0 * (ones >> 1), 1e-3);
    if (k == 1) {
      EXPECT_NEAR(chart.At(row, "z2"), chart.At(row, "z3"), 1e-6);
    }
    if (k == 5) {
      EXPECT_NEAR(chart.At(row, "w2"), chart.At(row, "w3"), 1e-6);
    }
  }
}
