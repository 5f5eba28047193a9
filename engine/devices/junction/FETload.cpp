// The load frame of the junction FET and the MESFET: the junction voltages
// by mode, prediction, bypass and limiting, the device's currents and
// charges through its hooks, charge integration, the convergence test and
// the stamps of the linearised companion.
#include <cmath>

#include "DeviceKit.h"
#include "FETCommon.h"
#include "ResultCodes.h"
#include "math/Limiting.h"

using namespace devkit;

// Takes vgs and vgd from a source picked by mode, then either replays the stored linearisation or
// limits the voltages and evaluates the device afresh, and ends by stamping the result. State
// vector 0 holds the linearisation point that the next pass compares and limits against; vectors 1
// and 2 hold earlier time points. Voltages and currents are kept in the polarity of an n-type
// device and multiplied by type only where circuit voltages come in or the right-hand side goes
// out.
int32_t TFETinfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const uint32_t mode = circuit->GetMode();
  double* s0 = circuit->GetState(0);
  double* s1 = circuit->GetState(1);
  double* s2 = circuit->GetState(2);
  double* rhs = circuit->GetRhs();
  const double* v = circuit->GetRhsOld();
  const double reltol = circuit->GetRelTol(), abstol = circuit->GetAbsTol(), vntol = circuit->GetVoltTol();
  const bool uicOp = (mode & MODETRANOP) && (mode & MODEUIC);
  const bool storesCharge = (mode & ChargeModes()) || uicOp;
  auto within = [&](double a, double b, double tol) {
    return std::fabs(a - b) < reltol * std::fmax(std::fabs(a), std::fabs(b)) + tol;
  };

  return ForEachInstance<TFETinstance>(models, [&](TAbstractDeviceModel* entry, TFETinstance* f) -> int32_t {
    auto* model = static_cast<TFETmodel*>(entry);
    const int32_t x = f->GetStateIndex();
    const double type = model->deviceType;
    const TFETbias bias = Bias(model, f);
    const int32_t g = f->gateNode(), dp = f->drainPrimeNode, sp = f->sourcePrimeNode;

    // Starts raised, so a pass whose voltages come from an initialisation mode and never reach the
    // limiter counts as not converged even when the currents agree.
    int icheck = 1;
    double vgs, vgd, cghat = 0.0, cdhat = 0.0;
    bool bypass = false;
    if (mode & MODEINITSMSIG) {
      vgs = s0[x + fetVgs];
      vgd = s0[x + fetVgd];
    } else if (mode & MODEINITTRAN) {
      vgs = s1[x + fetVgs];
      vgd = s1[x + fetVgd];
    } else if ((mode & MODEINITJCT) && uicOp) {
      // The initial condition is given as VDS, so vgd is derived: vgs = -1 and vds = 5 give vgd =
      // -6.
      vgs = type * f->icVGS.Real();
      vgd = vgs - type * f->icVDS.Real();
    } else if ((mode & MODEINITJCT) && !f->off) {
      vgs = vgd = -1.0;
    } else if ((mode & MODEINITJCT) || ((mode & MODEINITFIX) && f->off)) {
      vgs = vgd = 0.0;
    } else {
      if (mode & MODEINITPRED) {
        // Extrapolates linearly by the ratio of the steps: with equal steps xfact is 1, and 0.5 V
        // followed by 0.6 V predicts 0.7 V.
        const double xfact = circuit->GetDelta() / circuit->GetDeltaOld(1);
        // Vector 0 must hold the last time point before the increments below are taken, since
        // they, the limiter and the current estimates all measure from it.
        s0[x + fetVgs] = s1[x + fetVgs];
        vgs = (1.0 + xfact) * s1[x + fetVgs] - xfact * s2[x + fetVgs];
        s0[x + fetVgd] = s1[x + fetVgd];
        vgd = (1.0 + xfact) * s1[x + fetVgd] - xfact * s2[x + fetVgd];
        for (int32_t k = fetCg; k <= fetGgd; ++k) s0[x + k] = s1[x + k];
      } else {
        vgs = type * (v[g] - v[sp]);
        vgd = type * (v[g] - v[dp]);
      }
      const double delvgs = vgs - s0[x + fetVgs], delvgd = vgd - s0[x + fetVgd];
      const double delvds = delvgs - delvgd;
      // First-order estimates of the gate and drain currents at the new voltages. The ggd term is
      // subtracted in cdhat because gate-drain current counts negatively in cd.
      cghat = s0[x + fetCg] + s0[x + fetGgd] * delvgd + s0[x + fetGgs] * delvgs;
      cdhat = s0[x + fetCd] + s0[x + fetGm] * delvgs + s0[x + fetGds] * delvds - s0[x + fetGgd] * delvgd;
      // Both voltages and both estimated currents have to stay within tolerance. With reltol 0.001
      // and vntol 1e-6, a junction at 0.6 V may move by less than 0.000601 V.
      bypass = circuit->GetBypass() && !(mode & MODEINITPRED) &&
               std::fabs(delvgs) < reltol * std::fmax(std::fabs(vgs), std::fabs(s0[x + fetVgs])) + vntol &&
               std::fabs(delvgd) < reltol * std::fmax(std::fabs(vgd), std::fabs(s0[x + fetVgd])) + vntol &&
               within(cghat, s0[x + fetCg], abstol) && within(cdhat, s0[x + fetCd], abstol);
      if (!bypass) {
        vgs = LimitJunctionVoltage(vgs, s0[x + fetVgs], bias.vt, bias.vcrit, icheck);
        // The second junction reports into its own flag, so it can raise icheck but not wipe out
        // what the first one set.
        int ichk1 = 0;
        vgd = LimitJunctionVoltage(vgd, s0[x + fetVgd], bias.vt, bias.vcrit, ichk1);
        if (ichk1 == 1) icheck = 1;
        vgs = LimitFetVoltage(vgs, s0[x + fetVgs], bias.vto);
        vgd = LimitFetVoltage(vgd, s0[x + fetVgd], bias.vto);
      }
    }

    double vds, cg, cd, cgd, gm, gds, ggs, ggd;
    // The saved currents and conductances already include the charge terms, because they are
    // stored after integration; nothing may be added again here.
    if (bypass) {
      // The previous iteration's state, stamped as it stands.
      vgs = s0[x + fetVgs];
      vgd = s0[x + fetVgd];
      vds = vgs - vgd;
      cg = s0[x + fetCg];
      cd = s0[x + fetCd];
      cgd = s0[x + fetCgd];
      gm = s0[x + fetGm];
      gds = s0[x + fetGds];
      ggs = s0[x + fetGgs];
      ggd = s0[x + fetGgd];
    } else {
      vds = vgs - vgd;
      const TDrainCurrent drain = DrainCurrent(model, bias, vgs, vgd);
      // The gate hooks take vgd before vgs, the reverse of DrainCurrent, and the compiler cannot
      // catch a swap of two doubles.
      const TGateCurrents gate = GateJunctionCurrents(circuit, f, model, bias, vgd, vgs, drain);
      gm = drain.gm;
      gds = drain.gds;
      ggs = gate.ggs;
      ggd = gate.ggd;
      cg = gate.cg;
      cgd = gate.cgd;
      cd = drain.cdrain - cgd;

      if (storesCharge) {
        double capgd = 0.0, capgs = 0.0;
        GateJunctionCharges(model, f, circuit, vgd, vgs, capgd, capgs);
        if (!uicOp) {
          // Small-signal setup leaves capacitances, not charges, in the charge slots and returns
          // before anything is stamped or the other state is rewritten.
          if (mode & MODEINITSMSIG) {
            s0[x + fetQgs] = capgs;
            s0[x + fetQgd] = capgd;
            return rcOk;
          }
          double geq = 0.0, ceq = 0.0;
          if (int32_t code = IntegrateCharge(circuit, x + fetQgs, capgs, geq, ceq)) return code;
          ggs += geq;
          cg += s0[x + fetCqgs];
          if (int32_t code = IntegrateCharge(circuit, x + fetQgd, capgd, geq, ceq)) return code;
          ggd += geq;
          // Gate-drain charging current enters at the gate and leaves at the drain. Adding it to
          // cgd and taking it from cd keeps cd + cgd, the channel current used below, unchanged.
          cg += s0[x + fetCqgd];
          cd -= s0[x + fetCqgd];
          cgd += s0[x + fetCqgd];
        }
      }

      if (!((mode & MODEINITFIX) && (mode & MODEUIC))) {
        const bool gateMoved = std::fabs(cghat - cg) >= reltol * std::fmax(std::fabs(cghat), std::fabs(cg)) + abstol;
        const bool drainMoved = std::fabs(cdhat - cd) > reltol * std::fmax(std::fabs(cdhat), std::fabs(cd)) + abstol;
        if (icheck == 1 || gateMoved || drainMoved) MarkNonConvergence(circuit, f);
      }
      // The state offset itself indexes this array, so its order must match the offsets from
      // fetVgs to fetGgd, starting at 0.
      const double stored[] = {vgs, vgd, cg, cd, cgd, gm, gds, ggs, ggd};
      for (int32_t k = fetVgs; k <= fetGgd; ++k) s0[x + k] = stored[k];
    }

    // Each source is the current left at zero voltage, I - g·V: 2 mA at 0.1 V with 0.01 S leaves 1
    // mA. The three right-hand side entries below sum to zero, so charge is conserved across the
    // terminals.
    const double ceqgd = type * (cgd - ggd * vgd);
    const double ceqgs = type * (cg - cgd - ggs * vgs);
    const double cdreq = type * (cd + cgd - gds * vds - gm * vgs);
    rhs[g] += -ceqgs - ceqgd;
    rhs[dp] += ceqgd - cdreq;
    rhs[sp] += cdreq + ceqgs;
    StampFETconductances(f, bias.gdpr, bias.gspr, gm, gds, ggs, ggd);
    return rcOk;
  });
}
