// The DC and transient load of the bipolar transistor: the Gummel-Poon
// currents at the present iterate, the charges and their integration, and
// the linearised companion stamped into the matrix and right-hand side.
#include <cmath>

#include "DeviceKit.h"
#include "Device_BJT.h"
#include "ResultCodes.h"
#include "math/Limiting.h"

using namespace devkit;

namespace {
// Past this many thermal voltages the exponential goes on as its tangent.
// No operating point comes near it (e^100 times any saturation current is
// beyond every real junction); only an iterate far off the solution does,
// and there a finite current and conductance keep the matrix a matrix
// instead of overflowing into infinities.
constexpr double kMaxJunctionExponent = 100.0;

// e^x and its slope, the slope constant past the largest exponent.
double JunctionExp(double x, double& slope) {
  // Value and slope both equal e^100 at x = 100, so the join is smooth. Beyond it the value grows
  // linearly: x = 102 gives 3·e^100.
  slope = std::exp(std::fmin(x, kMaxJunctionExponent));
  return x > kMaxJunctionExponent ? slope * (1.0 + x - kMaxJunctionExponent) : slope;
}

// A diode's current and conductance with its leakage part. Far in reverse
// the junction is a conductance, so no exponential underflows.
void Junction(double v, double vtn, double csat, double leak, double vtl, double gmin, double& c, double& g, double& cn,
              double& gn) {
  // The forward form holds down to v = -5·vtn. Below that, the other branch divides by v, which is
  // then surely negative, so both conductances come out positive and the currents settle at -csat
  // and -leak, apart from the gmin part.
  if (v > -5.0 * vtn) {
    double slope = 0.0;
    const double ev = JunctionExp(v / vtn, slope);
    c = csat * (ev - 1.0) + gmin * v;
    g = csat * slope / vtn + gmin;
    // Without leakage the second exponential is skipped. When it is needed, the inner slope is a
    // separate variable, since g has already used the outer one.
    if (leak == 0.0) {
      cn = gn = 0.0;
    } else {
      double slope = 0.0;
      const double evn = JunctionExp(v / vtl, slope);
      cn = leak * (evn - 1.0);
      gn = leak * slope / vtl;
    }
  } else {
    g = -csat / v + gmin;
    c = g * v;
    gn = -leak / v;
    cn = gn * v;
  }
}

// A depletion charge and its capacitance, linearised above the corner fcp.
void DepletionCharge(double v, double cz, double pot, double grading, double fcp, double f1, double f2, double f3,
                     double& q, double& cap) {
  // This is the integral of cz·(1 - v/pot)^-grading from zero, so the charge vanishes at v = 0.
  // The logarithm needs fcp below pot, and the division needs a grading other than 1. With cz = 1
  // pF, pot = 1, grading = 0.5 and v = -3: arg = 4, sarg = 0.5, q = -2 pC, cap = 0.5 pF.
  if (v < fcp) {
    const double arg = 1.0 - v / pot;
    const double sarg = std::exp(-grading * std::log(arg));
    q = pot * cz * (1.0 - arg * sarg) / (1.0 - grading);
    cap = cz * sarg;
  } else {
    // Here the capacitance is a straight line in v and the charge is its integral, starting from
    // cz·f1 at the corner. f1, f2 and f3 must belong to the same corner as fcp, or charge and
    // capacitance jump there.
    const double czf2 = cz / f2;
    q = cz * f1 + czf2 * (f3 * (v - fcp) + (grading / (pot + pot)) * (v * v - fcp * fcp));
    cap = czf2 * (f3 + grading * v / pot);
  }
}
}  // namespace

// Voltages are multiplied by type on the way in and companion currents on the way out, so one set
// of equations serves both polarities. State 0 is both input, as the last iterate for limiting,
// and output, as the new linearisation.
int32_t TBJTinfo::Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const uint32_t mode = circuit->GetMode();
  double* s0 = circuit->GetState(0);
  double* s1 = circuit->GetState(1);
  double* s2 = circuit->GetState(2);
  double* rhs = circuit->GetRhs();
  const double* v = circuit->GetRhsOld();
  const double gmin = circuit->GetGmin();
  // A transient operating point with user initial conditions needs its charges computed but not
  // integrated, so it counts as storing charge yet skips the integration in step 9.
  const bool uicOp = (mode & MODETRANOP) && (mode & MODEUIC);
  const bool storesCharge = (mode & (MODETRAN | MODEAC | MODEINITSMSIG)) || uicOp;

  return ForEachInstance<TBJTinstance>(models, [&](TAbstractDeviceModel* entry, TBJTinstance* q) -> int32_t {
    TBJTmodel* model = BJTmodelOf(entry);
    const int32_t x = q->GetStateIndex();
    const double type = model->type;
    const double area = q->area.Real();
    const double vt = q->temp.Real() * kKoverQ;
    const double csat = q->tSatCur * area;
    // Resistances are divided by the area, while currents and conductances are multiplied by it.
    // rbpi is the part of the base resistance that step 8 may reduce: tRb = 100, tRbm = 10 and
    // area = 2 give rbpr = 5 and rbpi = 45.
    const double rbpr = q->tRbm / area;
    const double rbpi = q->tRb / area - rbpr;
    const double gcpr = q->tCollectorConduct * area;
    const double gepr = q->tEmitterConduct * area;
    const double oik = model->Derived(bjtInvRollOffF) / area;
    const double oikr = model->Derived(bjtInvRollOffR) / area;
    const double c2 = q->tBEleakCur * area;
    const double c4 = q->tBCleakCur * area;
    const double vte = model->Value(bjtNe) * vt;
    const double vtc = model->Value(bjtNc) * vt;
    const double td = model->Derived(bjtExcessPhaseFactor);
    const double xjrb = model->Value(bjtIrb) * area;
    const double invEarlyF = model->Derived(bjtInvEarlyF), invEarlyR = model->Derived(bjtInvEarlyR);
    const int32_t b = q->baseNode(), s = q->substNode();
    const int32_t cp = q->colPrimeNode, bp = q->basePrimeNode, ep = q->emitPrimeNode;

    // 1. The junction voltages by mode.
    int icheck = 1;
    // The preset voltages below leave icheck at 1, so step 10 asks for another iteration. The
    // Newton branch alone hands it to the limiter.
    double vbe, vbc, vbx, vcs;
    auto externalVoltages = [&] {
      vbx = type * (v[b] - v[cp]);
      vcs = type * (v[s] - v[cp]);
    };
    // vbx and vcs are not kept in the states, so they come from the solution vector even when the
    // inner junction voltages are read back from state 0.
    if (mode & MODEINITSMSIG) {
      vbe = s0[x + bjtVbe];
      vbc = s0[x + bjtVbc];
      externalVoltages();
    } else if (mode & MODEINITTRAN) {
      vbe = s1[x + bjtVbe];
      vbc = s1[x + bjtVbc];
      if ((mode & MODETRAN) && (mode & MODEUIC)) {
        vbx = type * (q->icvbe.Real() - q->icvce.Real());
        vcs = 0.0;
      } else {
        externalVoltages();
      }
    } else if ((mode & MODEINITJCT) && uicOp) {
      // The base-collector voltage follows from the two given ones: vbe = 0.7 and vce = 5 give vbc
      // = -4.3.
      vbe = type * q->icvbe.Real();
      vbc = vbe - type * q->icvce.Real();
      vbx = vbc;
      vcs = 0.0;
    } else if ((mode & MODEINITJCT) && !q->off) {
      vbe = q->tVcrit;
      vbc = vbx = vcs = 0.0;
    } else if ((mode & MODEINITJCT) || ((mode & MODEINITFIX) && q->off)) {
      vbe = vbc = vbx = vcs = 0.0;
    } else {
      // 2. The Newton step, predicted at a new time point, and limited.
      if (mode & MODEINITPRED) {
        // A straight line through the last two points is carried on to the new one. With a step
        // twice the previous one, 0.58 then 0.60 predicts 3·0.60 - 2·0.58 = 0.64. State 0 takes
        // the previous point first, because the limiter below measures the change from it.
        const double xfact = circuit->GetDelta() / circuit->GetDeltaOld(1);
        s0[x + bjtVbe] = s1[x + bjtVbe];
        vbe = (1.0 + xfact) * s1[x + bjtVbe] - xfact * s2[x + bjtVbe];
        s0[x + bjtVbc] = s1[x + bjtVbc];
        vbc = (1.0 + xfact) * s1[x + bjtVbc] - xfact * s2[x + bjtVbc];
        for (int32_t k : {bjtCc, bjtCb, bjtGpi, bjtGmu, bjtGm, bjtGo, bjtGx}) s0[x + k] = s1[x + k];
      } else {
        vbe = type * (v[bp] - v[ep]);
        vbc = type * (v[bp] - v[cp]);
      }
      externalVoltages();
      int ichk1 = 0;
      // The second junction gets its own flag, merged afterwards, so its result cannot overwrite
      // that of the first.
      vbe = LimitJunctionVoltage(vbe, s0[x + bjtVbe], vt, q->tVcrit, icheck);
      vbc = LimitJunctionVoltage(vbc, s0[x + bjtVbc], vt, q->tVcrit, ichk1);
      if (ichk1 == 1) icheck = 1;
    }

    // 3, 4. The junctions.
    double cbe, gbe, cben, gben, cbc, gbc, cbcn, gbcn;
    // Both junctions share csat. gmin sits in the ideal parts cbe and cbc, not in the leakage, so
    // it also passes through the divisions by qb and the betas below.
    Junction(vbe, model->Value(bjtNf) * vt, csat, c2, vte, gmin, cbe, gbe, cben, gben);
    Junction(vbc, model->Value(bjtNr) * vt, csat, c4, vtc, gmin, cbc, gbc, cbcn, gbcn);

    // 5. The base charge: Early effect and high injection.
    const double q1 = 1.0 / (1.0 - invEarlyF * vbc - invEarlyR * vbe);
    double qb, dqbdve, dqbdvc;
    if (oik == 0.0 && oikr == 0.0) {
      qb = q1;
      dqbdve = q1 * qb * invEarlyR;
      dqbdvc = q1 * qb * invEarlyF;
    } else {
      const double q2 = oik * cbe + oikr * cbc;
      // A far-off iterate can make q2 negative, so arg is floored at zero, and sqarg becomes 1
      // there to keep the divisions below finite. With exponent 0.5, q2 = 2 gives arg = 9, sqarg =
      // 3 and qb = 2·q1.
      const double arg = std::fmax(0.0, 1.0 + 4.0 * q2);
      const double sqarg = arg != 0.0 ? std::pow(arg, model->Value(bjtNk)) : 1.0;
      qb = q1 * (1.0 + sqarg) / 2.0;
      dqbdve = q1 * (qb * invEarlyR + oik * gbe / sqarg);
      dqbdvc = q1 * (qb * invEarlyF + oikr * gbc / sqarg);
    }

    // 6. Excess phase: a second-order delay of the forward current.
    double cc = 0.0, cex = cbe, gex = gbe;
    if ((mode & (MODETRAN | MODEAC)) && td != 0.0) {
      const double delta = circuit->GetDelta(), ratio = delta / circuit->GetDeltaOld(1);
      const double r = delta / td, u = 3.0 * r, w = u * r;
      const double denom = 1.0 + w + u;
      const double phi = w / denom;
      // The first time point has no history, so both past values are set to the present current.
      // The history part and the new part then add up to that current: for delta = td, 4/7 comes
      // from history and phi = 3/7 is new.
      if (mode & MODEINITTRAN) {
        s1[x + bjtCexbc] = cbe / qb;
        s2[x + bjtCexbc] = s1[x + bjtCexbc];
      }
      cc = (s1[x + bjtCexbc] * (1.0 + ratio + u) - s2[x + bjtCexbc] * ratio) / denom;
      cex = cbe * phi;
      gex = gbe * phi;
      s0[x + bjtCexbc] = cc + cex / qb;
    }

    // 7. Terminal currents and conductances.
    const double betaF = q->tBetaF, betaR = q->tBetaR;
    // On the right, cc still holds the delayed history from step 6, or zero. The conductances
    // below are the slopes of these currents: gm + go is the transport slope in vbe and -go the
    // one in vbc, the signs ConvTest relies on.
    cc = cc + (cex - cbc) / qb - cbc / betaR - cbcn;
    double cb = cbe / betaF + cben + cbc / betaR + cbcn;
    double gpi = gbe / betaF + gben;
    double gmu = gbc / betaR + gbcn;
    const double go = (gbc + (cex - cbc) * dqbdvc / qb) / qb;
    const double gm = (gex - (cex - cbc) * dqbdve / qb) / qb - go;

    // 8. The base resistance, modulated by the base charge or the current.
    double gx = rbpr + rbpi / qb;
    if (xjrb != 0.0) {
      // The floor keeps z above zero when the base current is tiny or negative. As z nears zero
      // the factor on rbpi nears 1, so the full base resistance returns at low current.
      const double a1 = std::fmax(cb / xjrb, 1e-9);
      const double z = (-1.0 + std::sqrt(1.0 + 14.59025 * a1)) / 2.4317 / std::sqrt(a1);
      const double t = std::tan(z);
      gx = rbpr + 3.0 * rbpi * (t - z) / z / t / t;
    }
    if (gx != 0.0) gx = 1.0 / gx;

    // 9. Charge storage.
    double geqcb = 0.0, capbe = 0.0, capbc = 0.0, capcs = 0.0, capbx = 0.0;
    if (storesCharge) {
      const double tf = model->Value(bjtTf), tr = model->Value(bjtTr);
      const double czbe = q->tBEcap * area;
      const double pe = q->tBEpot, xme = model->Value(bjtMje);
      const double ctot = q->tBCcap * area;
      const double czbc = ctot * model->Value(bjtXcjc);
      const double czbx = ctot - czbc;
      const double pc = q->tBCpot, xmc = model->Value(bjtMjc);
      const double czcs = model->Value(bjtCjs) * area;
      const double ps = model->Value(bjtVjs), xms = model->Value(bjtMjs);
      const double xtf = model->Value(bjtXtf), ovtf = model->Derived(bjtTransitVbcFactor);
      const double xjtf = model->Value(bjtItf) * area;
      if (tf != 0.0 && vbe > 0.0) {
        double argtf = 0.0, gtf = 0.0, qtf = 0.0;
        if (xtf != 0.0) {
          argtf = xtf;
          if (ovtf != 0.0) argtf *= std::exp(vbc * ovtf);
          gtf = argtf;
          if (xjtf != 0.0) {
            const double ratio = cbe / (cbe + xjtf);
            argtf *= ratio * ratio;
            // This is the slope of cbe·argtf with respect to cbe. At cbe = xjtf the ratio is 0.5
            // and gtf is twice argtf.
            gtf = argtf * (3.0 - 2.0 * ratio);
          }
          qtf = cbe * argtf * ovtf;
        }
        // The order matters: gbe and geqcb use the new cbe. From here cbe and gbe describe the
        // stored charge, no longer the transport current, so steps 7 and 8 must come before. geqcb
        // is the change of the base-emitter charge with vbc.
        cbe = cbe * (1.0 + argtf) / qb;
        gbe = (gbe * (1.0 + gtf) - cbe * dqbdve) / qb;
        geqcb = tf * (qtf - cbe * dqbdvc) / qb;
      }
      double charge = 0.0;
      DepletionCharge(vbe, czbe, pe, xme, q->tDepCap, q->tf1, model->f2, model->f3, charge, capbe);
      s0[x + bjtQbe] = tf * cbe + charge;
      capbe += tf * gbe;
      DepletionCharge(vbc, czbc, pc, xmc, q->tf4, q->tf5, model->f6, model->f7, charge, capbc);
      s0[x + bjtQbc] = tr * cbc + charge;
      capbc += tr * gbc;
      DepletionCharge(vbx, czbx, pc, xmc, q->tf4, q->tf5, model->f6, model->f7, s0[x + bjtQbx], capbx);
      // The corner of the substrate junction lies at zero bias, so no corner constants are needed:
      // both branches give zero charge and capacitance czcs at vcs = 0.
      if (vcs < 0.0) {
        const double arg = 1.0 - vcs / ps;
        const double sarg = std::exp(-xms * std::log(arg));
        s0[x + bjtQcs] = ps * czcs * (1.0 - arg * sarg) / (1.0 - xms);
        capcs = czcs * sarg;
      } else {
        s0[x + bjtQcs] = vcs * czcs * (1.0 + xms * vcs / (2.0 * ps));
        capcs = czcs * (1.0 + xms * vcs / ps);
      }
      q->capbe = capbe;
      q->capbc = capbc;
      q->capcs = capcs;
      q->capbx = capbx;
      if (!uicOp) {
        // The slots that hold charge currents in a transient take capacitances here, and geqcb
        // goes where the excess-phase history was. The return comes before any stamping and leaves
        // the stored operating point as it was.
        if (mode & MODEINITSMSIG) {
          // The small-signal analyses read the capacitances from here.
          s0[x + bjtCqbe] = capbe;
          s0[x + bjtCqbc] = capbc;
          s0[x + bjtCqcs] = capcs;
          s0[x + bjtCqbx] = capbx;
          s0[x + bjtCexbc] = geqcb;
          return rcOk;
        }
        double geq = 0.0, ceq = 0.0;
        // The integration turns the capacitance into a conductance and leaves the charge's current
        // in the matching state. The base-collector current below enters the base and leaves the
        // collector, hence its two signs.
        if (int32_t code = IntegrateCharge(circuit, x + bjtQbe, capbe, geq, ceq)) return code;
        geqcb *= circuit->GetAg(0);
        gpi += geq;
        cb += s0[x + bjtCqbe];
        if (int32_t code = IntegrateCharge(circuit, x + bjtQbc, capbc, geq, ceq)) return code;
        gmu += geq;
        cb += s0[x + bjtCqbc];
        cc -= s0[x + bjtCqbc];
      }
    }

    // 10. Convergence.
    if (icheck == 1 && !((mode & MODEINITFIX) && q->off)) MarkNonConvergence(circuit, q);

    // 11. The substrate and external base-collector charges.
    double gccs = 0.0, geqbx = 0.0;
    // These two currents bypass cb and cc, so ConvTest does not see them. They reach the circuit
    // through their own companion terms below.
    const bool integrates = mode & (MODETRAN | MODEAC);
    if (integrates) {
      double ceq = 0.0;
      if (int32_t code = IntegrateCharge(circuit, x + bjtQcs, capcs, gccs, ceq)) return code;
      if (int32_t code = IntegrateCharge(circuit, x + bjtQbx, capbx, geqbx, ceq)) return code;
    }

    // 12. The operating point.
    s0[x + bjtVbe] = vbe;
    s0[x + bjtVbc] = vbc;
    s0[x + bjtCc] = cc;
    s0[x + bjtCb] = cb;
    s0[x + bjtGpi] = gpi;
    s0[x + bjtGmu] = gmu;
    s0[x + bjtGm] = gm;
    s0[x + bjtGo] = go;
    s0[x + bjtGx] = gx;
    s0[x + bjtGeqcb] = geqcb;
    s0[x + bjtGccs] = gccs;
    s0[x + bjtGeqbx] = geqbx;

    // 13, 14. Companion currents. Outside a transient the charge currents
    // are zero: the states still hold those of an earlier analysis.
    const double cqcs = integrates ? s0[x + bjtCqcs] : 0.0;
    const double cqbx = integrates ? s0[x + bjtCqbx] : 0.0;
    const double ceqcs = type * (cqcs - vcs * gccs);
    const double ceqbx = type * (cqbx - vbx * geqbx);
    // The emitter current cc + cb is linearised here. gmu is absent because the base-collector
    // current enters cb and leaves cc, which cancels it; geqcb remains, as it acts on cb alone.
    const double ceqbe = type * (cc + cb - vbe * (gm + go + gpi) + vbc * (go - geqcb));
    const double ceqbc = type * (-cc + vbe * (gm + go) - vbc * (gmu + go));
    // The five additions cancel in total, as current is conserved. A new term needs its
    // counterpart at another node.
    rhs[b] -= ceqbx;
    rhs[cp] += ceqcs + ceqbx + ceqbc;
    rhs[bp] += -ceqbe - ceqbc;
    rhs[ep] += ceqbe;
    rhs[s] -= ceqcs;

    // 15. The matrix.
    TMatrixElement* const* m = q->Elements;
    // Element names read row, then column. The entries of each row and each column add up to zero,
    // a useful check after a change; geqcb, for instance, appears with opposite signs at eBpBp and
    // eBpCp.
    m[eCC]->Real += gcpr;
    m[eBB]->Real += gx + geqbx;
    m[eEE]->Real += gepr;
    m[eCpCp]->Real += gmu + go + gcpr + gccs + geqbx;
    m[eBpBp]->Real += gx + gpi + gmu + geqcb;
    m[eEpEp]->Real += gpi + gepr + gm + go;
    m[eCCp]->Real -= gcpr;
    m[eBBp]->Real -= gx;
    m[eEEp]->Real -= gepr;
    m[eCpC]->Real -= gcpr;
    m[eCpBp]->Real += gm - gmu;
    m[eCpEp]->Real += -gm - go;
    m[eBpB]->Real -= gx;
    m[eBpCp]->Real += -gmu - geqcb;
    m[eBpEp]->Real -= gpi;
    m[eEpE]->Real -= gepr;
    m[eEpCp]->Real += geqcb - go;
    m[eEpBp]->Real += -gpi - gm - geqcb;
    m[eSS]->Real += gccs;
    m[eCpS]->Real -= gccs;
    m[eSCp]->Real -= gccs;
    m[eBCp]->Real -= geqbx;
    m[eCpB]->Real -= geqbx;
    return rcOk;
  });
}
