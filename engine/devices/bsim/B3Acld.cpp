// The third type's small-signal admittance at the operating point the last
// load left: conductances in the real part, capacitances times s. The AC
// load is the case s = jω. The charge node and the charge partition are
// stamped at every s, so the pole-zero matrix keeps a full charge row.
#include "DeviceKit.h"
#include "Device_BSIM3.h"
#include "ResultCodes.h"

using namespace devkit;

namespace {

// Per element: the conductance and the capacitance that multiplies s.
struct TB3Admittance {
  double g[b3eElementCount] = {};
  double c[b3eElementCount] = {};
};

TB3Admittance Admittance(const TBSIM3instance& m) {
  const bool normal = m.mode >= 0;
  // The reverse-mode device is the mirrored one: drain and source roles
  // swap, the drain row is recovered from charge conservation.
  const double Gm = normal ? m.gm : -m.gm, Gmbs = normal ? m.gmbs : -m.gmbs;
  const double FwdSum = normal ? Gm + Gmbs : 0.0, RevSum = normal ? 0.0 : -(Gm + Gmbs);
  const double cggb = m.cggb, cbgb = m.cbgb;
  const double cgsb = normal ? m.cgsb : m.cgdb, cgdb = normal ? m.cgdb : m.cgsb;
  const double cbsb = normal ? m.cbsb : m.cbdb, cbdb = normal ? m.cbdb : m.cbsb;
  const double cdgb = normal ? m.cdgb : -(m.cdgb + cggb + cbgb);
  const double cdsb = normal ? m.cdsb : -(m.cddb + cgsb + cbsb);
  const double cddb = normal ? m.cddb : -(m.cdsb + cgdb + cbdb);
  const double cqgb = m.cqgb, cqbb = m.cqbb;
  const double cqdb = normal ? m.cqdb : m.cqsb, cqsb = normal ? m.cqsb : m.cqdb;
  const double dshare = normal ? 0.4 : 0.6, sshare = 1.0 - dshare;

  const double gdpr = m.drainConductance, gspr = m.sourceConductance;
  const double GSo = m.cgso, GDo = m.cgdo, GBo = m.sizeParams ? m.sizeParams->cgbo : 0.0;
  const double xcggb = cggb + GDo + GSo + GBo, xcgdb = cgdb - GDo, xcgsb = cgsb - GSo;
  const double xcbgb = cbgb - GBo, xcbdb = cbdb - m.capbd, xcbsb = cbsb - m.capbs;
  const double xcdgb = cdgb - GDo, xcddb = cddb + m.capbd + GDo, xcdsb = cdsb;
  const double xcsgb = -(cggb + cbgb + cdgb + GSo), xcsdb = -(cgdb + cbdb + cddb);
  const double xcssb = m.capbs + GSo - (cgsb + cbsb + cdsb);
  const double gtau = m.gtau, gtg = m.gtg, gtd = m.gtd, gts = m.gts, gtb = m.gtb;

  TB3Admittance y;
  auto set = [&](int32_t k, double g, double c) {
    y.g[k] = g;
    y.c[k] = c;
  };
  set(b3eDD, gdpr, 0);
  set(b3eGG, -gtg, xcggb);
  set(b3eSS, gspr, 0);
  set(b3eBB, m.gbd + m.gbs, -(xcbgb + xcbdb + xcbsb));
  set(b3eDPDP, gdpr + m.gds + m.gbd + RevSum + dshare * gtd, xcddb);
  set(b3eSPSP, gspr + m.gds + m.gbs + FwdSum + sshare * gts, xcssb);
  set(b3eDDP, -gdpr, 0);
  set(b3eGB, -gtb, -(xcggb + xcgdb + xcgsb));
  set(b3eGDP, -gtd, xcgdb);
  set(b3eGSP, -gts, xcgsb);
  set(b3eSSP, -gspr, 0);
  set(b3eBDP, -m.gbd, xcbdb);
  set(b3eBSP, -m.gbs, xcbsb);
  set(b3eDPSP, -(m.gds + FwdSum) + dshare * gts, xcdsb);
  set(b3eDPD, -gdpr, 0);
  set(b3eBG, 0, xcbgb);
  set(b3eDPG, Gm + dshare * gtg, xcdgb);
  set(b3eSPG, -Gm + sshare * gtg, xcsgb);
  set(b3eSPS, -gspr, 0);
  set(b3eDPB, -(m.gbd - Gmbs) + dshare * gtb, -(xcdgb + xcddb + xcdsb));
  set(b3eSPB, -(m.gbs + Gmbs) + sshare * gtb, -(xcsgb + xcsdb + xcssb));
  set(b3eSPDP, -(m.gds + RevSum) + sshare * gtd, xcsdb);
  set(b3eQQ, gtau, 1.0);
  set(b3eQDP, gtd, -cqdb);
  set(b3eQSP, gts, -cqsb);
  set(b3eQG, gtg, -cqgb);
  set(b3eQB, gtb, -cqbb);
  set(b3eDPQ, dshare * gtau, 0);
  set(b3eSPQ, sshare * gtau, 0);
  set(b3eGQ, -gtau, 0);
  return y;
}

void StampAdmittance(TBSIM3instance& m, double sRe, double sIm) {
  const TB3Admittance y = Admittance(m);
  for (int32_t k = 0; k < b3eElementCount; ++k) {
    TMatrixElement* e = m.Elements[k];
    // Without a charge node its row and column are the discard element.
    if (!e) continue;
    e->Real += y.g[k] + y.c[k] * sRe;
    e->Imag += y.c[k] * sIm;
  }
}

}  // namespace

int32_t TBSIM3info::AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) {
  const double omega = circuit->GetOmega();
  return ForEachInstance<TBSIM3instance>(models, [&](TAbstractDeviceModel*, TBSIM3instance* m) {
    StampAdmittance(*m, 0.0, omega);
    return rcOk;
  });
}

int32_t TBSIM3info::PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit*, const TComplex& s) {
  return ForEachInstance<TBSIM3instance>(models, [&](TAbstractDeviceModel*, TBSIM3instance* m) {
    StampAdmittance(*m, s.Real, s.Imag);
    return rcOk;
  });
}
