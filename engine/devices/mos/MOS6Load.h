#pragma once
// The n-th power law drain current of the level-6 MOSFET: a saturation
// current that rises with a power nc of the gate overdrive, a saturation
// voltage with a power nv of it, a threshold with a square-root and a
// linear body term, bulk-dependent channel-length modulation and static
// feedback on the output conductance.
#include <cstdint>

// What the evaluation reads: the branch voltages as the load frame keeps
// them (multiplied by the polarity), the gain factor and the parameters.
struct TMos6DrainInputs {
  double vbs = 0, vbd = 0, vgs = 0, vgd = 0, vds = 0;
  int32_t mode = 1;  // +1 normal, -1 drain and source swapped (vds < 0)
  double beta = 0;
  double tempPhi = 0, tempVbi = 0;
  double kv = 2, nv = 0.5, nc = 1;
  double gamma = 0, gamma1 = 0, sigma = 0, lambda0 = 0, lambda1 = 0;
  int32_t type = 1;  // +1 n-channel, -1 p-channel
};

// The channel current in the device's own orientation (drain to source for
// mode +1), threshold and saturation voltage in the normalised frame, and
// the three small-signal conductances.
struct TMos6DrainResult {
  double cdrain = 0, von = 0, vdsat = 0;
  double gm = 0, gds = 0, gmbs = 0;
};

TMos6DrainResult Mos6DrainCurrent(const TMos6DrainInputs& in);
