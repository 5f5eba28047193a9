#include "MOS6Load.h"

#include <cmath>

#include "Device_MOS6.h"

TMos6DrainResult Mos6DrainCurrent(const TMos6DrainInputs& in) {
  TMos6DrainResult out;
  // In reverse mode the drain plays the source: the body term and the
  // overdrive are taken from the drain side.
  const bool normal = in.mode == 1;
  const double vb = normal ? in.vbs : in.vbd;
  const double vg = normal ? in.vgs : in.vgd;
  const double vd = in.mode * in.vds;

  const double sqrtPhi = std::sqrt(in.tempPhi);
  double sarg;
  if (vb <= 0.0) {
    sarg = std::sqrt(in.tempPhi - vb);
  } else {
    // Forward body bias: the linear continuation of the square root, which
    // cannot go below zero.
    sarg = sqrtPhi - vb / (2.0 * sqrtPhi);
    if (sarg < 0.0) sarg = 0.0;
  }
  out.von = in.type * in.tempVbi + in.gamma * sarg - in.gamma1 * vb;
  const double vgon = vg - out.von;
  // Cut-off before any logarithm of the overdrive is taken.
  if (vgon <= 0.0) return out;

  double arg = 0.0;
  if (sarg > 0.0) arg = vb <= 0.0 ? in.gamma / (2.0 * sarg) + in.gamma1 : in.gamma / (2.0 * sqrtPhi) + in.gamma1;

  const double lnVgon = std::log(vgon);
  out.vdsat = in.kv * std::exp(in.nv * lnVgon);
  const double idsat = in.beta * std::exp(in.nc * lnVgon);
  const double lambda = in.lambda0 - in.lambda1 * vb;
  out.cdrain = idsat * (1.0 + lambda * vd);
  out.gm = in.nc * out.cdrain / vgon;
  out.gds = out.gm * in.sigma + idsat * lambda;
  out.gmbs = out.gm * arg - idsat * in.lambda1 * vd;
  if (vd >= out.vdsat) return out;

  // Linear region: the saturation values scaled by r·(2 - r), r = vd/vdsat.
  const double r = vd / out.vdsat;
  const double a = r * (2.0 - r);
  const double d = -in.nv * r / vgon;
  const double b = (2.0 - 2.0 * r) * out.cdrain;
  out.cdrain *= a;
  out.gm = out.gm * a + b * d;
  out.gds = out.gds * a + b * (1.0 / out.vdsat + in.sigma * d);
  out.gmbs = out.gmbs * a + b * d * arg;
  return out;
}

void TMOS6info::HoldLevelValues(TMOSmodel* model, TMOSinstance* instance) {
  const auto* m = static_cast<TMOS6model*>(model);
  TMos6DrainInputs& in = static_cast<TMOS6instance*>(instance)->held;
  in.tempPhi = instance->tempPhi;
  in.tempVbi = instance->tempVbi;
  in.kv = m->kv.Real();
  in.nv = m->nv.Real();
  in.nc = m->nc.Real();
  in.gamma = m->gamma.Real();
  in.gamma1 = m->gamma1.Real();
  in.sigma = m->sigma.Real();
  in.lambda0 = m->lambda0.Real();
  in.lambda1 = m->lambda1.Real();
  in.type = m->deviceType;
}

void TMOS6info::DrainCurrent(TMOSmodel*, TMOSinstance* instance, const TMOSbias& bias, TMOSchannel& channel) {
  TMos6DrainInputs in = WithBias(static_cast<TMOS6instance*>(instance)->held, bias);
  const TMos6DrainResult r = Mos6DrainCurrent(in);
  channel.cdrain = r.cdrain;
  channel.gm = r.gm;
  channel.gds = r.gds;
  channel.gmbs = r.gmbs;
  channel.von = r.von;
  channel.vdsat = r.vdsat;
}
