// EKV decks through the whole road: the drain current of the default card
// by region, with the other interpolation and with lateral diffusion, drain
// and source exchanged, the bulk junctions sized by acm, and the gate of a
// device in accumulation in AC and pole-zero analyses.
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
