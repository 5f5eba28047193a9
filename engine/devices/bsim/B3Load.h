#pragma once
// The pieces of the third type's load that its charge model and the
// small-signal operations read: the drain-current core with what it keeps
// for the charges.
#include "B3Dual.h"
#include "Device_BSIM3.h"

// What the drain-current core leaves for the charge model; duals carry the
// derivatives along (Vgs, Vds, Vbseff), Vgsteff also along the gate.
struct TB3CurrentCore {
  double ids = 0, isub = 0;
  double vbseff = 0, dVbseffdVb = 0;
  TB3Dual phis, sqrtPhis, vth, n, vgsEff, vgsteff, abulk0;
  TB3Dual expVgstD;  // the exponential of the gate-drive smoothing
  double vgstNVt = 0, expVgst = 0, vtm = 0;
};

// Ids, Isub and their conductances at (Vds >= 0, Vgs, Vbs) in n-channel
// polarity; writes the instance's operating-point fields.
TB3CurrentCore B3DrainCurrent(const TBSIM3model& model, TBSIM3instance& m, double temp, double vds, double vgs,
                              double vbs);

// The intrinsic charges (gate, bulk, drain) with their derivatives along
// (Vgs, Vds, Vbs) of the oriented device; the source charge closes the sum.
struct TB3Charges {
  TB3Dual qg, qb, qd;
};

// Intrinsic charges and the nine capacitances written to the instance, with
// the non-quasi-static terms (`cq*`, `tconst`, `gtau`); qcheq is the channel
// charge the charge node carries.
TB3Charges B3IntrinsicCharges(const TBSIM3model& model, TBSIM3instance& m, const TB3CurrentCore& core, double vds,
                              double vbs, double& qcheq);
// The bulk junction depletion charge at v and its capacitance.
struct TB3JunctionCharge {
  double q = 0, c = 0;
};
TB3JunctionCharge B3JunctionCharge(const TBSIM3model& model, double v, double area, double perimeter, double weff);
