// Level-2 and level-3 MOSFET decks through the whole road: the drain
// current of one card in both regions, with drain and source exchanged,
// and the operating point of a level-3 amplifier.
#include <cmath>
#include <fstream>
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

// The sample two-stage op-amp of 24 level-3 transistors (every short-channel
// term but vmax on) follows its input at 0 V with a systematic offset of
// 5.1899 mV, the figure an independent simulator gives for the same deck.
// Its high-gain loop needs the exact conductances of every region to settle
// at the default options.
TEST_F(Mos23OperatingPoint, TwoStageAmplifierSettlesAtItsOffset) {
  std::ifstream file(std::string(SUITE_SOURCE) + "/examples/cmos_opamp.nsx");
  ASSERT_TRUE(file) << "examples/cmos_opamp.nsx";
  std::stringstream deck;
  deck << file.rdbuf();
  ASSERT_EQ(Run(deck.str()), 14) << ErrorFile();
  TTable chart = Chart();
  ASSERT_EQ(chart.Rows.size(), 1u);
  EXPECT_NEAR(chart.Values("out")[0], 5.1899e-3, 1e-6);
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
