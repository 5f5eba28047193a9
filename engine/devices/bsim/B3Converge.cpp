// The third type's truncation on its intrinsic charges, the initial
// conditions taken from node values, and the Newton convergence test on
// the predicted drain and bulk currents.
#include <algorithm>
#include <cmath>

#include "DeviceKit.h"
#include "Device_BSIM3.h"
#include "ResultCodes.h"

using namespace devkit;

// The three charges are passed as offsets into the state vector. The shared helper does the walk
// and the step estimate, and its result code is handed on unchanged.
int32_t TBSIM3info::Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) {
  return TruncateStates<TBSIM3instance>(models, circuit, timeStep, {b3sQb, b3sQg, b3sQd});
}

// Fills in only the initial voltages the user did not give. All are taken relative to the external
// source node: a drain at 3.3 and a source at 0.3 give an icVDS of 3.0.
int32_t TBSIM3info::SetIC(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* rhs = circuit->GetRhs();
  return ForEachInstance<TBSIM3instance>(models, [&](TAbstractDeviceModel*, TBSIM3instance* m) {
    const double vs = rhs[m->Source()];
    if (!m->icVBS.Given) m->icVBS.Install(rhs[m->Bulk()] - vs);
    if (!m->icVDS.Given) m->icVDS.Install(rhs[m->Drain()] - vs);
    if (!m->icVGS.Given) m->icVGS.Install(rhs[m->Gate()] - vs);
    return rcOk;
  });
}

// Compares the stored currents with a linear prediction at the new node voltages. The verdict
// travels through the circuit's nonconvergence count, not the return value, which is rcOk either
// way.
int32_t TBSIM3info::ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double* old = circuit->GetRhsOld();
  const double* state = circuit->GetState(0);
  const double reltol = circuit->GetRelTol(), abstol = circuit->GetAbsTol();
  const bool fixed = (circuit->GetMode() & MODEINITFIX) != 0;
  ForEachInstance<TBSIM3instance>(models, [&](TAbstractDeviceModel* md, TBSIM3instance* m) -> int32_t {
    // Multiplying by type brings the node voltages to the sign in which the states are kept.
    const double type = static_cast<TBSIM3model*>(md)->type;
    const double* s0 = state + m->GetStateIndex();
    const double vsp = old[m->sourcePrimeNode];
    const double vbs = type * (old[m->Bulk()] - vsp), vgs = type * (old[m->Gate()] - vsp);
    const double vds = type * (old[m->drainPrimeNode] - vsp);
    const double vbd = vbs - vds, vgd = vgs - vds, vgdo = s0[b3sVgs] - s0[b3sVds];
    const double delvbs = vbs - s0[b3sVbs], delvbd = vbd - s0[b3sVbd], delvgs = vgs - s0[b3sVgs];
    const double delvds = vds - s0[b3sVds], delvgd = vgd - vgdo;
    const double cd = m->id;
    // In reverse mode drain and source swap roles, so gm acts on the change of vgd instead of vgs.
    const double cdhat = m->mode >= 0 ? cd - m->gbd * delvbd + m->gmbs * delvbs + m->gm * delvgs + m->gds * delvds
                                      : cd - (m->gbd - m->gmbs) * delvbd - m->gm * delvgd + m->gds * delvds;
    // A device marked off is exempt during the MODEINITFIX phase.
    if (m->off && fixed) return rcOk;
    // With reltol 1e-3, abstol 1e-12 and 1 mA the tolerance is about 1 µA.
    const double tol = reltol * std::max(std::fabs(cdhat), std::fabs(cd)) + abstol;
    const double cb = m->cbs + m->cbd, cbhat = cb + m->gbd * delvbd + m->gbs * delvbs;
    const double tolb = reltol * std::max(std::fabs(cbhat), std::fabs(cb)) + abstol;
    if (std::fabs(cdhat - cd) >= tol || std::fabs(cbhat - cb) > tolb) {
      circuit->SetNonConvergence(circuit->GetNonConvergence() + 1);
      return 1;  // the first failing instance ends the test
    }
    return rcOk;
  });
  return rcOk;
}
