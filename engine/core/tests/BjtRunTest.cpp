// A common-emitter stage through the whole road: the transistor's
// small-signal model in the AC sweep against the closed form of the stage,
// from the operating point the same run reports.
#include <cmath>
#include <complex>
#include <numbers>

#include "WholeRunFixture.h"

namespace {
class BjtRun : public TWholeRun {
protected:
  BjtRun() : TWholeRun("bjt-run", "AC_Analysis") {}

  std::vector<std::complex<double>> Complex(const TTable& table, const std::string& name) {
    std::vector<double> re = table.Values(name + ".re"), im = table.Values(name + ".im");
    std::vector<std::complex<double>> values;
    for (std::size_t i = 0; i < re.size() && i < im.size(); ++i) values.emplace_back(re[i], im[i]);
    return values;
  }
};

const double kVt = 300.15 * 1.3806226e-23 / 1.6021918e-19;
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

  std::vector<double> f = chart.Values("Frequency:frequency");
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
