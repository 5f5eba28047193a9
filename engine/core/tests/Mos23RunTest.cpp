// Level-2 and level-3 MOSFET decks through the whole road: the drain
// current of one card in both regions, with drain and source exchanged,
// and the operating point of a level-3 amplifier.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "WholeRunFixture.h"

namespace {

using Mos23OperatingPoint = TNamedRun<"mos23-op", "Operating_Point">;
using Mos23Transient = TNamedRun<"mos23-tran", "Transient">;

}  // namespace

// Beta = kp·W/L = 5e-4 at Vgs = 3, Vbs = 0. The reverse-biased bulk-drain
// junction and gmin add about 7e-12 A to what the supply delivers.
TEST_F(Mos23OperatingPoint, DrainCurrentOfBothLevelsInBothRegions) {
  struct Case {
    const char* model;
    const char* card;
    double vds, id;
  };
  const Case cases[] = {
      // Level 2: the bulk-charge law, vdsat 1.6391147 V.
      {"level=2 vto=1 kp=1e-4 gamma=0.5", "m1 d g 0 0 nch w=10u l=2u", 5.0, 8.0389036e-4},
      {"level=2 vto=1 kp=1e-4 gamma=0.5", "m1 d g 0 0 nch w=10u l=2u", 1.0, 6.8379922e-4},
      {"level=2 vto=1 kp=1e-4 gamma=0.5", "m1 0 g d 0 nch w=10u l=2u", 5.0, 8.0389036e-4},
      {"level=2 vto=1 kp=1e-4 gamma=0", "m1 d g 0 0 nch w=10u l=2u", 5.0, 1.0e-3},
      {"level=2 vto=1 kp=1e-4 gamma=0", "m1 d g 0 0 nch w=10u l=2u", 1.0, 7.5e-4},
      // Level 3: vdsat 1.7220977 V, fb 0.1613743.
      {"level=3 vto=1 kp=1e-4 gamma=0.5", "m1 d g 0 0 nch w=10u l=2u", 5.0, 8.6104884e-4},
      {"level=3 vto=1 kp=1e-4 gamma=0.5", "m1 d g 0 0 nch w=10u l=2u", 1.0, 7.0965642e-4},
      {"level=3 vto=1 kp=1e-4 gamma=0.5", "m1 0 g d 0 nch w=10u l=2u", 1.0, 7.0965642e-4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " / " + c.card + " vds=" + std::to_string(c.vds));
    ASSERT_EQ(Run("* mos\nvd d 0 dc " + std::to_string(c.vds) + "\nvg g 0 dc 3\n" + c.card + "\n.model nch nmos " +
                  c.model + "\n.save all @m1[id]\n.op\n.end\n"),
              14)
        << ErrorFile();
    TTable chart = Chart();
    ASSERT_EQ(chart.Rows.size(), 1u);
    EXPECT_NEAR(std::fabs(chart.Values("vd#branch")[0]), c.id, 1e-6 * c.id);
    EXPECT_NEAR(std::fabs(chart.Values("m1[id]")[0]), c.id, 1e-6 * c.id);
  }
}

TEST_F(Mos23OperatingPoint, PmosOfBothLevelsMirrorsTheNmos) {
  for (const char* level : {"2", "3"}) {
    SCOPED_TRACE(level);
    ASSERT_EQ(Run(std::string("* pmos\nvd d 0 dc -5\nvg g 0 dc -3\nm1 d g 0 0 pch w=10u l=2u\n.model pch pmos level=") +
                  level + " vto=-1 kp=1e-4 gamma=0\n.op\n.end\n"),
              14)
        << ErrorFile();
    EXPECT_NEAR(Chart().Values("vd#branch")[0], 1.0e-3, 1e-9);
  }
}

// The sample two-stage op-amp of 24 level-3 transistors follows its input at
// 0 V with a systematic offset, the figure an independent simulator gives for
// the same deck: with the sample's cards (every short-channel term but vmax
// on), with plain cards (threshold, mobility, oxide, lateral diffusion, body
// effect, doping and series resistances only) and with those plus velocity
// saturation; and with plain cards on devices resized to 3 um, whose
// operating point a gmin or source stepping of whole steps does not reach.
// That simulator's saturation field leaves kappa out, as the badmos3 option
// does. The high-gain loop needs the exact conductances of every region to
// settle at the default options.
TEST_F(Mos23OperatingPoint, TwoStageAmplifierSettlesAtItsOffset) {
  std::ifstream file(std::string(SUITE_SOURCE) + "/examples/cmos_opamp.nsx");
  ASSERT_TRUE(file) << "examples/cmos_opamp.nsx";
  std::stringstream sample;
  sample << file.rdbuf();
  const std::string circuit = sample.str().substr(0, sample.str().find(".model"));
  ASSERT_LT(circuit.size(), sample.str().size());
  const std::string plain =
      ".model nch nmos level=3 vto=0.7 uo=500 tox=1.8e-8 ld=6e-8 gamma=0.55 nsub=1e16 phi=0.7 pb=0.9 rd=1 rs=1%s\n"
      ".model pch pmos level=3 vto=-0.9 uo=175 tox=1.8e-8 ld=6e-8 gamma=0.6 nsub=2e16 phi=0.7 pb=0.9 rd=1 rs=1%s\n";
  const auto cards = [&](const std::string& extra) {
    std::string text = plain;
    for (std::size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, extra);
    return text;
  };
  const std::string resizedCards =
      ".model nch nmos level=3 vto=0.7 uo=500 tox=1.8e-8 ld=6e-8 gamma=0.45 nsub=1e16 phi=0.7 pb=0.9 rd=1 rs=1\n"
      ".model pch pmos level=3 vto=-0.9 uo=175 tox=1.8e-8 ld=6e-8 gamma=0.3 nsub=5e15 phi=0.7 pb=0.9 rd=1 rs=1\n";
  // The same circuit with each device group at its own width and every length 3 um.
  const std::map<std::string, std::string> widths = {
      {"mb1", "100u"}, {"mb2", "40u"}, {"mb3", "5u"}, {"mb4", "80u"}, {"m1", "150u"}, {"m2", "150u"}, {"m3", "80u"},
      {"m4", "80u"},   {"m5", "100u"}, {"m6", "20u"}, {"m7", "10u"},  {"m8", "5u"},   {"m9", "20u"}};
  std::istringstream lines(circuit);
  std::string resized;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t w = line.find(" w=");
    if (line[0] == 'm' && w != std::string::npos) {
      std::string group = line.substr(0, line.find(' '));
      if (!widths.count(group)) group.pop_back();  // a finger: m5a is of m5
      line = line.substr(0, w) + " w=" + widths.at(group) + " l=3u";
    }
    resized += line + "\n";
  }
  const struct {
    const char* name;
    std::string deck;
    double out;
  } cases[] = {
      {"sample", sample.str(), 5.18987e-3},
      {"plain cards", circuit + cards("") + ".op\n.end\n", 2.975805e-3},
      {"plain cards with vmax", circuit + cards(" vmax=1e5") + ".options badmos3\n.op\n.end\n", 0.5117836e-3},
      {"resized, plain cards", resized + resizedCards + ".op\n.end\n", 6.779563e-6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Run(c.deck), 14) << ErrorFile();
    TTable chart = Chart();
    ASSERT_EQ(chart.Rows.size(), 1u);
    EXPECT_NEAR(chart.Values("out")[0], c.out, 1e-7);
  }
}

// A resistor-loaded inverter with gate, bulk-junction and overlap charges
// switches in a transient at both levels: the output swings between the
// rail and a low level, with every sample finite.
TEST_F(Mos23Transient, LoadedInverterSwitches) {
  for (const char* level : {"2", "3"}) {
    SCOPED_TRACE(level);
    ASSERT_EQ(Run(std::string("* inverter\nvdd dd 0 dc 5\nvin in 0 pulse(0 5 1n 1n 1n 10n 40n)\nrl dd out 10k\n"
                              "m1 out in 0 0 nch w=10u l=2u ad=20p pd=24u\ncl out 0 50f\n"
                              ".model nch nmos level=") +
                  level +
                  " vto=1 kp=1e-4 gamma=0.5 nsub=1e15 cgso=1e-10 cgdo=1e-10 cj=1e-4 mj=1\n"
                  ".tran 0.1n 30n\n.end\n"),
              14)
        << ErrorFile();
    const std::vector<double> out = Chart().Values("out");
    ASSERT_FALSE(out.empty());
    double low = out.front(), high = out.front();
    for (double v : out) {
      ASSERT_TRUE(std::isfinite(v));
      low = std::fmin(low, v);
      high = std::fmax(high, v);
    }
    EXPECT_NEAR(out.front(), 5.0, 1e-3);
    EXPECT_LT(low, 0.5);
    EXPECT_NEAR(out.back(), 5.0, 0.05);
  }
}
