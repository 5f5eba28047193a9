#pragma once
// The level-2 drain current: threshold with body effect corrected for short
// channels, narrow width and weak inversion; field-degraded mobility; the
// bulk-charge saturation voltage or, with a drift-velocity limit, the root
// of a quartic; channel-length modulation with a punch-through limit.
#include <cstdint>

#include "MOSCommon.h"

// What the evaluation reads, in the polarity-normalised frame of the load.
struct TMos2DrainInputs {
  double vgs = 0, vgd = 0, vbs = 0, vbd = 0, vds = 0;
  int32_t mode = 1;  // +1 normal, -1 drain and source swapped
  double vt = 0;     // thermal voltage at the instance temperature
  double leff = 0, w = 0, cox = 0, beta = 0;
  double phi = 0, vbi = 0, phib = 0;  // tempPhi, tempVbi, tempBulkPotential
  int32_t type = 1;
  double lambda = 0, delta = 0, gamma = 0, nsub = 0, xj = 0, nfs = 0, u0 = 0, ucrit = 1e4, uexp = 0, vmax = 0, neff = 1;
  double coxPerArea = 0, xd = 0;
};

// The channel current (drain to source for mode +1), its conductances, von
// and vdsat, all in the device's own frame.
TMOSchannel Mos2DrainCurrent(const TMos2DrainInputs& in);
