#pragma once
// The evaluation checks the first two short-channel types share, over a
// test device whose At(vds, vbs, vgs, charges) evaluates it: its
// conductances and its nine capacitances against central differences.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "BSIMCommon.h"

// gm, gds and gmbs against the differences of ids by vgs, vds and vbs,
// within 1e-6 of the sum of their magnitudes.
template <class TDevice>
void ExpectConductancesAreSlopes(const TDevice& d, double vds, double vbs, double vgs, double h) {
  const TBSIMdeviceOutputs at = d.At(vds, vbs, vgs);
  auto slope = [&](double dd, double db, double dg) {
    return (d.At(vds + dd, vbs + db, vgs + dg).ids - d.At(vds - dd, vbs - db, vgs - dg).ids) / (2 * h);
  };
  const double scale = std::fabs(at.gm) + std::fabs(at.gds) + std::fabs(at.gmbs);
  ASSERT_GT(scale, 0.0);
  EXPECT_NEAR(at.gm, slope(0, 0, h), 1e-6 * scale);
  EXPECT_NEAR(at.gds, slope(h, 0, 0), 1e-6 * scale);
  EXPECT_NEAR(at.gmbs, slope(0, h, 0), 1e-6 * scale);
}

// The nine capacitances against the differences of qg, qb and qd by the
// gate, drain and source voltages with the bulk at 0 and the source at
// -vbs, within 1e-6 of scale.
template <class TDevice>
void ExpectCapacitancesAreChargeSlopes(const TDevice& d, double vds, double vbs, double vgs, double h, double scale) {
  const TBSIMdeviceOutputs at = d.At(vds, vbs, vgs, true);
  const double vs = -vbs, vg = vgs + vs, vdr = vds + vs;
  auto charges = [&](double g, double dr, double s) {
    const TBSIMdeviceOutputs o = d.At(dr - s, -s, g - s, true);
    return std::array<double, 3>{o.qg, o.qb, o.qd};
  };
  auto slope = [&](int q, double dg, double dd, double ds) {
    return (charges(vg + dg, vdr + dd, vs + ds)[q] - charges(vg - dg, vdr - dd, vs - ds)[q]) / (2 * h);
  };
  const TBSIMcapacitances& c = at.caps;
  const double rows[3][3] = {{c.cggb, c.cgdb, c.cgsb}, {c.cbgb, c.cbdb, c.cbsb}, {c.cdgb, c.cddb, c.cdsb}};
  for (int q = 0; q < 3; ++q) {
    EXPECT_NEAR(rows[q][0], slope(q, h, 0, 0), 1e-6 * scale) << q;
    EXPECT_NEAR(rows[q][1], slope(q, 0, h, 0), 1e-6 * scale) << q;
    EXPECT_NEAR(rows[q][2], slope(q, 0, 0, h), 1e-6 * scale) << q;
  }
}
