#pragma once
// The level-3 drain current: a semi-empirical short-channel law with a
// threshold corrected for junction depth, narrow width and drain feedback
// (eta), gate-field mobility (theta), velocity saturation (vmax),
// channel-length modulation in saturation (kappa) and weak inversion (nfs).
#include <cstdint>

#include "MOSCommon.h"

// What the evaluation reads, in the polarity-normalised frame of the load.
struct TMos3DrainInputs {
  double vgs = 0, vgd = 0, vbs = 0, vbd = 0, vds = 0;
  int32_t mode = 1;  // +1 normal, -1 drain and source swapped
  double vt = 0;     // thermal voltage at the instance temperature
  double leff = 0, w = 0, cox = 0, beta = 0;
  double phi = 0, vbi = 0, mobility = 0;  // tempPhi, tempVbi, tempSurfaceMobility
  int32_t type = 1;
  double eta = 0, xj = 0, ld = 0, gamma = 0, nfs = 0, theta = 0, vmax = 0, kappa = 0.2;
  double coxPerArea = 0, narrowFactor = 0, xd = 0, alpha = 0;
  bool badMos3 = false;  // the saturation field without kappa
};

// The channel current (drain to source for mode +1), its conductances, von
// and vdsat, all in the device's own frame.
TMOSchannel Mos3DrainCurrent(const TMos3DrainInputs& in);
