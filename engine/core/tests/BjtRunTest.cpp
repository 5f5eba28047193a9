// A common-emitter stage through the whole road: the transistor's
// small-signal model in the AC sweep against the closed form of the stage,
// from the operating point the same run reports.
#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>
#include <string>

#include "RunStatus.h"
#include "WholeRunFixture.h"
#include "WholeRunHelpers.h"

namespace {
using BjtRun = TNamedRun<"bjt-run", "AC_Analysis">;
using BjtOpRun = TNamedRun<"bjt-op", "Operating_Point">;

// A chain of resistor-transistor inverters: each stage's base through rb
// from the collector before it, its collector through rc to vcc, the
// first base from vcc.
std::string InverterChain(int stages) {
  std::ostringstream deck;
  deck << "inverter chain\nvcc vcc 0 5\nvin c0 0 5\n";
  for (int i = 1; i <= stages; ++i)
    deck << "rb" << i << " c" << i - 1 << " b" << i << " 4.7k\nrc" << i << " vcc c" << i << " 1k\nq" << i << " c" << i
         << " b" << i << " 0 q\n";
  deck << ".model q npn\n.op\n.end\n";
  return deck.str();
}

}  // namespace

// The source drives the base through rs; the collector works into rc. With
// no base-collector or substrate capacitance the stage has one pole, at the
// input: cpi = tf·gbe plus the emitter junction's depletion capacitance,
// linearised above fc·vje.
TEST_F(BjtRun, CommonEmitterGainAndItsInputPole) {
  const double rs = 1e3, rc = 1e3, is = 1e-16, bf = 100, tf = 1e-9, cje = 1e-12;
  ASSERT_EQ(Run("ce stage\nvs s 0 dc 0.7 ac 1\nrs s b 1k\nvcc vcc 0 dc 5\nrc vcc c 1k\nq1 c b 0 mod\n"
                ".model mod npn is=1e-16 bf=100 tf=1n cje=1p\n.options keepopinfo\n.ac dec 2 1 1g\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  const double vbe = chart.Values("b").front(), vbc = vbe - chart.Values("c").front();
  const double gmin = 1e-12;
  const double gbe = is * std::exp(vbe / kVt) / kVt + gmin;
  const double gbc = is * std::exp(vbc / kVt) / kVt + gmin;
  const double go = gbc, gm = gbe - go, gpi = gbe / bf, gmu = gbc;
  const double fc = 0.5, mje = 0.33, vje = 0.75;
  const double cpi = tf * gbe + cje / std::pow(1 - fc, 1 + mje) * (1 - fc * (1 + mje) + mje * vbe / vje);

  std::vector<double> f = chart.Values("frequency (Hz):frequency");
  std::vector<std::complex<double>> vb = Complex(chart, "b"), vc = Complex(chart, "c");
  ASSERT_EQ(f.size(), 19u);
  ASSERT_EQ(vc.size(), f.size());
  // The stage from its base: -gm times the load.
  EXPECT_LE(std::abs(vc[0] / vb[0] + gm * rc), 1e-6 * gm * rc);
  // From the source: the input divider and its pole, the collector row
  // (gm - gmu, go + gmu + 1/rc) folded back through gmu.
  const double gc = 1 / rc + go + gmu;
  const double gin = 1 / rs + gpi + gmu + gmu * (gm - gmu) / gc;
  const double gain = -(gm - gmu) / gc / (rs * gin);
  const double poleOmega = gin / cpi;
  // Near 7 MHz: the sweep sees both the flat part and the fall.
  EXPECT_GT(poleOmega / (2 * std::numbers::pi), 1e6);
  EXPECT_LT(poleOmega / (2 * std::numbers::pi), 1e8);
  for (std::size_t i = 0; i < f.size(); ++i) {
    const std::complex<double> expected = gain / std::complex<double>(1, 2 * std::numbers::pi * f[i] / poleOmega);
    EXPECT_LE(std::abs(vc[i] - expected), 1e-6 * std::abs(expected)) << "f = " << f[i];
  }
}

// With the base held by the source, the collector node alone responds:
// the base-collector capacitance (both its internal and its external part,
// at the bias vbc) feeds forward and loads the node with the substrate
// capacitance (at vcs = -V(c)).
TEST_F(BjtRun, CollectorCapacitancesShapeTheOutput) {
  const double is = 1e-16, rc = 1e3, cjc = 2e-12, cjs = 1e-12, gmin = 1e-12;
  ASSERT_EQ(Run("ce output\nvb b 0 dc 0.7 ac 1\nvcc vcc 0 dc 5\nrc vcc c 1k\nq1 c b 0 mod\n"
                ".model mod npn is=1e-16 bf=100 cjc=2p xcjc=0.5 cjs=1p mjs=0.5\n.options keepopinfo\n"
                ".ac dec 2 1meg 1g\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  const double vc0 = chart.Values("c").front(), vbc = 0.7 - vc0;
  const double gbc = is * std::exp(vbc / kVt) / kVt + gmin;
  const double go = gbc, gmu = gbc, gm = is * std::exp(0.7 / kVt) / kVt + gmin - go;
  const double cmu = cjc * std::pow(1 - vbc / 0.75, -0.33), ccs = cjs * std::pow(1 + vc0 / 0.75, -0.5);
  const std::vector<double> f = chart.Values("frequency (Hz):frequency");
  const std::vector<std::complex<double>> vc = Complex(chart, "c");
  ASSERT_EQ(vc.size(), 7u);
  for (std::size_t i = 0; i < f.size(); ++i) {
    const std::complex<double> jw(0, 2 * std::numbers::pi * f[i]);
    const std::complex<double> expected = -(gm - gmu - jw * cmu) / (1 / rc + go + gmu + jw * (cmu + ccs));
    EXPECT_LE(std::abs(vc[i] - expected), 1e-6 * std::abs(expected)) << "f = " << f[i];
  }
}

// Excess phase delays the transconductance by td = ptf·tf (ptf in degrees):
// with the base held by the source the stage gain turns by -ω·td.
TEST_F(BjtRun, ExcessPhaseTurnsTheTransconductance) {
  ASSERT_EQ(Run("excess phase\nvb b 0 dc 0.7 ac 1\nvcc vcc 0 dc 5\nrc vcc c 1k\nq1 c b 0 mod\n"
                ".model mod npn is=1e-16 bf=100 tf=1n ptf=30\n.ac lin 3 1meg 201meg\n.end\n"),
            14)
      << ErrorFile();
  TTable chart = Chart();
  const std::vector<double> f = chart.Values("frequency (Hz)");
  const std::vector<std::complex<double>> vc = Complex(chart, "c");
  ASSERT_EQ(vc.size(), 3u);
  const double gm = 2.1940313e-3, td = 30 / (180 / std::numbers::pi) * 1e-9;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const std::complex<double> expected = -gm * 1e3 * std::polar(1.0, -2 * std::numbers::pi * f[i] * td);
    EXPECT_LE(std::abs(vc[i] - expected), 1e-6 * std::abs(expected)) << "f = " << f[i];
  }
}

namespace {
using BjtPoleZeroRun = TNamedRun<"bjt-pz-run", "">;
}  // namespace

// The stage of the AC test searched for its roots: the input node alone
// holds a capacitance, so the transfer from the source has the one pole
// -gin/cpi and no zero. The operating point is solved here: the base sits
// below the source by rs times the base current.
TEST_F(BjtPoleZeroRun, CommonEmitterHasItsInputPole) {
  const double rs = 1e3, rc = 1e3, is = 1e-16, bf = 100, tf = 1e-9, cje = 1e-12, gmin = 1e-12;
  ASSERT_EQ(Run("ce pz\nvs s 0 dc 0.7 ac 1\nrs s b 1k\nvcc vcc 0 dc 5\nrc vcc c 1k\nq1 c b 0 mod\n"
                ".model mod npn is=1e-16 bf=100 tf=1n cje=1p\n.pz s 0 c 0 vol pz\n.end\n"),
            14)
      << ErrorFile();
  double vbe = 0.7;
  for (int i = 0; i < 50; ++i) {
    const double ib = (is * (std::exp(vbe / kVt) - 1) + gmin * vbe) / bf;
    const double gib = (is * std::exp(vbe / kVt) / kVt + gmin) / bf;
    vbe -= (vbe + rs * ib - 0.7) / (1 + rs * gib);
  }
  const double vbc = vbe - (5 - rc * is * (std::exp(vbe / kVt) - 1));
  const double gbe = is * std::exp(vbe / kVt) / kVt + gmin, gbc = is * std::exp(vbc / kVt) / kVt + gmin;
  const double go = gbc, gm = gbe - go, gpi = gbe / bf, gmu = gbc;
  const double cpi = tf * gbe + cje / std::pow(0.5, 1.33) * (1 - 0.5 * 1.33 + 0.33 * vbe / 0.75);
  const double gin = 1 / rs + gpi + gmu + gmu * (gm - gmu) / (1 / rc + go + gmu);
  const std::vector<TViewerRoot> poles = ViewerRoots("pole");
  ASSERT_EQ(poles.size(), 1u);
  EXPECT_NEAR(poles[0].Re, -gin / cpi, 1e-6 * gin / cpi);
  EXPECT_EQ(poles[0].Im, 0.0);
  EXPECT_TRUE(ViewerRoots("zero").empty());
}

// With the base held by the source, the output of the collector-capacitance
// AC test: cmu feeds the base forward, a zero in the right half-plane at
// (gm - gmu)/cmu, and the collector node's pole -gc/(cmu + ccs).
TEST_F(BjtPoleZeroRun, BaseCollectorCapacitanceGivesARightHalfPlaneZero) {
  const double is = 1e-16, rc = 1e3, cjc = 2e-12, cjs = 1e-12, gmin = 1e-12;
  ASSERT_EQ(Run("ce output pz\nvb b 0 dc 0.7 ac 1\nvcc vcc 0 dc 5\nrc vcc c 1k\nq1 c b 0 mod\n"
                ".model mod npn is=1e-16 bf=100 cjc=2p xcjc=0.5 cjs=1p mjs=0.5\n.pz b 0 c 0 vol pz\n.end\n"),
            14)
      << ErrorFile();
  const double ic = is * (std::exp(0.7 / kVt) - 1);
  const double vc0 = 5 - rc * ic;
  const double vbc = 0.7 - vc0;
  const double gbc = is * std::exp(vbc / kVt) / kVt + gmin;
  const double go = gbc, gmu = gbc, gm = is * std::exp(0.7 / kVt) / kVt + gmin - go;
  const double cmu = cjc * std::pow(1 - vbc / 0.75, -0.33), ccs = cjs * std::pow(1 + vc0 / 0.75, -0.5);
  const double pole = -(1 / rc + go + gmu) / (cmu + ccs), zero = (gm - gmu) / cmu;
  const std::vector<TViewerRoot> poles = ViewerRoots("pole"), zeros = ViewerRoots("zero");
  ASSERT_EQ(poles.size(), 1u);
  ASSERT_EQ(zeros.size(), 1u);
  EXPECT_NEAR(poles[0].Re, pole, 1e-6 * std::fabs(pole));
  EXPECT_NEAR(zeros[0].Re, zero, 1e-6 * zero);
  EXPECT_EQ(zeros[0].Im, 0.0);
}

namespace {
using BjtTransientRun = TNamedRun<"bjt-tran-run", "Transient">;
}  // namespace

// A 0.1 mV step into the stage of the AC test: the collector follows the
// input pole's exponential with the small-signal gain, the base-emitter
// charge (transit time and depletion) integrated step by step.
TEST_F(BjtTransientRun, SmallStepFollowsTheInputPole) {
  const double rs = 1e3, rc = 1e3, is = 1e-16, bf = 100, tf = 1e-9, cje = 1e-12, step = 1e-4;
  ASSERT_EQ(Run("ce step\nvs s 0 pulse(0.7 0.7001 10n 10p 10p 1 2)\nrs s b 1k\nvcc vcc 0 dc 5\nrc vcc c 1k\n"
                "q1 c b 0 mod\n.model mod npn is=1e-16 bf=100 tf=1n cje=1p\n"
                ".options reltol=1e-6 abstol=1e-15 vntol=1e-9 chgtol=1e-20\n.tran 0.2n 160n 0 0.2n\n.end\n"),
            14)
      << ErrorFile();
  double vbe = 0.7;
  for (int i = 0; i < 50; ++i) {
    const double ib = is / bf * (std::exp(vbe / kVt) - 1), gib = is / bf * std::exp(vbe / kVt) / kVt;
    vbe -= (vbe + rs * ib - 0.7) / (1 + rs * gib);
  }
  const double gm = is * std::exp(vbe / kVt) / kVt, gpi = gm / bf;
  const double cpi = tf * gm + cje / std::pow(0.5, 1.33) * (1 - 0.5 * 1.33 + 0.33 * vbe / 0.75);
  const double tau = cpi / (1 / rs + gpi), gain = -gm * rc / (1 + rs * gpi);
  TTable chart = Chart();
  const std::vector<double> t = chart.Values("time (s)"), vc = chart.Values("c");
  ASSERT_GT(t.size(), 100u);
  const double before = vc.front();
  EXPECT_NEAR(before, 5 - rc * is * (std::exp(vbe / kVt) - 1), 1e-6);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const double x = t[i] - 10e-9;
    const double expected = x <= 0 ? 0.0 : gain * step * (1 - std::exp(-x / tau));
    // The gain itself moves by some 0.2 % over the step.
    EXPECT_NEAR(vc[i] - before, expected, 5e-3 * std::fabs(gain * step)) << "t = " << t[i];
  }
}

namespace {
using BjtNoiseRun = TNamedRun<"bjt-noise-run", "Noise_Spectral_Density">;
}  // namespace

// The base held at 0.7 V through rb: the base resistance's thermal noise,
// the base current's shot and flicker noise all drive the internal base,
// seen through rb || 1/gpi and then gm; the collector's shot noise and rc's
// thermal noise reach the output directly.
TEST_F(BjtNoiseRun, CommonEmitterOutputNoiseFromEachSource) {
  const double is = 1e-16, bf = 100, rb = 100, rc = 1e3, kf = 1e-16;
  const double k = 1.3806226e-23, q = 1.6021918e-19, t = 300.15;
  ASSERT_EQ(Run("ce noise\nvb b 0 dc 0.7 ac 1\nvcc vcc 0 dc 5\nrc vcc c 1k\nq1 c b 0 mod\n"
                ".model mod npn is=1e-16 bf=100 rb=100 kf=1e-16 af=1\n.noise v(c) vb dec 1 1 10k\n.end\n"),
            14)
      << ErrorFile();
  // The internal base sits below 0.7 V by rb·Ib.
  double vbe = 0.7;
  for (int i = 0; i < 50; ++i) {
    const double ib = is / bf * (std::exp(vbe / kVt) - 1), gib = is / bf * std::exp(vbe / kVt) / kVt;
    vbe -= (vbe + rb * ib - 0.7) / (1 + rb * gib);
  }
  const double ic = is * (std::exp(vbe / kVt) - 1), ib = ic / bf;
  const double gm = is * std::exp(vbe / kVt) / kVt, gpi = gm / bf;
  const double toBase = gm * rc / (1 / rb + gpi);  // |V(c)| per ampere into the internal base
  TTable chart = Chart();
  const std::vector<double> f = chart.Values("frequency (Hz)"), out = chart.Values("NO(c)"), in = chart.Values("NI(c)");
  ASSERT_EQ(f.size(), 5u);
  for (std::size_t i = 0; i < f.size(); ++i) {
    const double base = 4 * k * t / rb + 2 * q * ib + kf * ib / f[i];
    const double expected = (4 * k * t / rc + 2 * q * ic) * rc * rc + base * toBase * toBase;
    EXPECT_NEAR(out[i], expected, 1e-5 * expected) << "f = " << f[i];
    // Referred to the input through the stage's gain.
    const double gain = gm * rc / (1 + rb * gpi);
    EXPECT_NEAR(in[i], expected / (gain * gain), 1e-5 * expected / (gain * gain)) << "f = " << f[i];
  }
}

// A long chain only settles once its stages have left the active region,
// where every stage multiplies a Newton step by its gain; the longer the
// chain, the narrower the stretch of gmin over which its stages pass that
// region together. The levels follow by hand from the transport model
// (is 1e-16, bf 100, br 1): a stage whose driver is off takes
// ib = (voff - vbe) / rb and saturates with ic = (vcc - vce) / rc;
// e^(vbe/vt) is = (ic + (1 + br) ib) / (1 + (1 + br) / bf) and
// e^(vbc/vt) is = br (ib - is e^(vbe/vt) / bf), and the off collector
// carries the next base current: voff = vcc - rc (voff - vbe) / rb.
TEST_F(BjtOpRun, InverterChainsAlternateBetweenSaturationAndCutOff) {
  const double vcc = 5, rb = 4.7e3, rc = 1e3, is = 1e-16, bf = 100, br = 1;
  double vbe = 0.8, vce = 0.06, voff = 4.3;
  for (int pass = 0; pass < 20; ++pass) {
    voff = (vcc * rb + rc * vbe) / (rb + rc);
    const double ib = (voff - vbe) / rb, ic = (vcc - vce) / rc;
    const double forward = (ic + (1 + br) * ib) / (1 + (1 + br) / bf);
    vbe = kVt * std::log(forward / is);
    vce = vbe - kVt * std::log(br * (ib - forward / bf) / is);
  }
  for (int stages : {100, 300}) {
    SCOPED_TRACE(std::to_string(stages) + " stages");
    ASSERT_EQ(Run(InverterChain(stages)), rsSuccess) << ErrorFile();
    TTable chart = Chart();
    // The first stage is driven from the supply itself and the last one has
    // no load: the stages between repeat in pairs.
    for (int i = 3; i < stages; ++i) {
      SCOPED_TRACE("stage " + std::to_string(i));
      const bool on = i % 2 == 1;
      EXPECT_NEAR(chart.At(0, "b" + std::to_string(i)), on ? vbe : vce, 1e-3);
      EXPECT_NEAR(chart.At(0, "c" + std::to_string(i)), on ? vce : voff, 1e-3);
    }
    EXPECT_NEAR(chart.At(0, "c" + std::to_string(stages)), vcc, 1e-6);
  }
}
