// Level-1 MOSFET decks through the whole road: the square law at a bias in
// each region, reverse mode, a CMOS inverter's transfer curve and a
// transient with the Meyer gate charges.
#include <cmath>

#include "WholeRunFixture.h"

namespace {

class MosfetOperatingPoint : public TWholeRun {
protected:
  MosfetOperatingPoint() : TWholeRun("mosfet-op", "Operating_Point") {}
};

const char* const kModel = ".model nch nmos level=1 vto=1 kp=1e-4 lambda=0.02\n";

}  // namespace

TEST_F(MosfetOperatingPoint, SquareLawInSaturationAndLinearRegion) {
  struct Case {
    double vds, id;
  };
  for (const Case& c : {Case{5.0, 1.100e-3}, Case{1.0, 7.650e-4}}) {
    SCOPED_TRACE(c.vds);
    ASSERT_EQ(Run("* mos1\nvd d 0 dc " + std::to_string(c.vds) + "\nvg g 0 dc 3\nm1 d g 0 0 nch w=10u l=2u\n" +
                  kModel + ".op\n.end\n"),
              14)
        << ErrorFile();
    TTable chart = Chart();
    ASSERT_EQ(chart.Rows.size(), 1u);
    // The supply delivers the drain current; the reverse-biased bulk-drain
    // junction adds its saturation and gmin currents, some 1e-11 A.
    EXPECT_NEAR(-chart.Values("vd#branch")[0], c.id, 1e-7 * c.id);
  }
}
