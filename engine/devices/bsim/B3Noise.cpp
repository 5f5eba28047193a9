// The third type's noise: thermal noise of the series resistances and of
// the channel, and the channel's flicker noise, each model chosen by noimod
// (1 and 4 the simple flicker noise, 2 and 3 the oxide-trap one; 1 and 3 the
// channel noise of the conductances, 2 and 4 that of the inversion charge).
#include <algorithm>
#include <cmath>

#include "Device_BSIM3.h"
#include "NoiseSources.h"

using namespace devkit;

namespace {

enum : int32_t { b3NoiseRd, b3NoiseRs, b3NoiseId, b3NoiseFlicker };

constexpr double kFloor = kNoiseDensityFloor;
constexpr double kBoltzmannEv = 8.62e-5;  // V/K, as the flicker formulas take it

// The oxide-trap flicker density factor in strong inversion.
double StrongInversionFlickerNoise(const TBSIM3model& model, const TBSIM3instance& m, double vgs, double vds,
                                   double freq, double temp) {
  const TBsim3SizeDependParam& p = *m.sizeParams;
  const double q = kCharge, cox = model.cox, leff2 = p.leff * p.leff;
  const double noia = model.P(b3Noia), noib = model.P(b3Noib), noic = model.P(b3Noic);
  const double cd = std::fabs(m.id);
  double delClm = 0.0;
  if (vds > m.vdsat) {
    const double esat = 2.0 * p.vsattemp / m.ueff;
    const double t0 = ((vds - m.vdsat) / p.litl + model.P(b3Em)) / esat;
    delClm = p.litl * std::log(std::max(t0, kFloor));
  }
  const double effFreq = std::pow(freq, model.P(b3Ef));
  const double t1 = q * q * kBoltzmannEv * cd * temp * m.ueff;
  const double t2 = 1e8 * effFreq * cox * leff2;
  const double vgst = vgs - m.vth;
  const double n0 = std::max(0.0, cox * vgst / q);
  const double nl = std::max(0.0, cox * (vgst - std::min(m.vdsat, vds)) / q);
  const double t3 = noia * std::log(std::max((n0 + 2e14) / (nl + 2e14), kFloor)) + noib * (n0 - nl) +
                    noic * 0.5 * (n0 * n0 - nl * nl);
  const double t4 = kBoltzmannEv * temp * cd * cd;
  const double t6 = 1e8 * effFreq * leff2 * p.weff;
  return t1 / t2 * t3 + t4 / t6 * delClm * (noia + noib * nl + noic * nl * nl) / ((nl + 2e14) * (nl + 2e14));
}

// The oxide-trap flicker factor at the operating point: strong inversion,
// or below vth + 0.1 the harmonic join with the weak-inversion density.
double OxideTrapFlicker(const TBSIM3model& model, const TBSIM3instance& m, const double* s0, double freq, double temp) {
  double vgs = s0[b3sVgs], vds = s0[b3sVds];
  // A reversed device: the source is the drain the formulas see.
  if (vds < 0) {
    vds = -vds;
    vgs += vds;
  }
  if (vgs >= m.vth + 0.1) return StrongInversionFlickerNoise(model, m, vgs, vds, freq, temp);
  const TBsim3SizeDependParam& p = *m.sizeParams;
  const double swi =
      model.P(b3Noia) * kBoltzmannEv * temp / (p.weff * p.leff * std::pow(freq, model.P(b3Ef)) * 4e36) * m.id * m.id;
  const double slimit = StrongInversionFlickerNoise(model, m, m.vth + 0.1, vds, freq, temp);
  return swi + slimit > 0 ? slimit * swi / (swi + slimit) : 0.0;
}

}  // namespace

int32_t TBSIM3info::Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                          TNoiseData* data, double& outputDensity) {
  static const char* const kNames[] = {"rd", "rs", "id", "1overf", "total"};
  static const TNoiseSources kSources{kNames, true};
  return DeviceNoise<TBSIM3model, TBSIM3instance>(
      mode, operation, models, circuit, data, outputDensity, kSources,
      [&](TBSIM3model* model, TBSIM3instance* m, TNoiseDensities& noise) {
        const TBsim3SizeDependParam& p = *m->sizeParams;
        const int32_t dp = m->drainPrimeNode, sp = m->sourcePrimeNode;
        const double freq = data->Frequency, temp = circuit->GetTemp();
        // A selector outside 1 to 4 is taken as 1.
        const int32_t noimod = model->noimod >= 1 && model->noimod <= 4 ? model->noimod : 1;
        const bool chargeThermal = noimod == 2 || noimod == 4, oxideTrap = noimod == 2 || noimod == 3;
        noise.Source(b3NoiseRd, circuit, NoiseThermal, dp, m->Drain(), m->drainConductance);
        noise.Source(b3NoiseRs, circuit, NoiseThermal, sp, m->Source(), m->sourceConductance);
        const double channel = chargeThermal ? m->ueff * std::fabs(m->qinv / (p.leff * p.leff))
                                             : 2.0 / 3.0 * std::fabs(m->gm + m->gds + m->gmbs);
        noise.Source(b3NoiseId, circuit, NoiseThermal, dp, sp, channel);
        double flicker = 0.0;
        if (oxideTrap) {
          flicker = OxideTrapFlicker(*model, *m, circuit->GetState(0) + m->GetStateIndex(), freq, temp);
        } else {
          flicker = model->P(b3Kf) * std::exp(model->P(b3Af) * std::log(std::max(std::fabs(m->id), kFloor))) /
                    (std::pow(freq, model->P(b3Ef)) * p.leff * p.leff * model->cox);
        }
        noise.Set(b3NoiseFlicker, TNoiseDensities::Gain(circuit, dp, sp) * flicker);
      },
      [](TBSIM3instance* m) { return &m->noiseVars[0][0]; });
}
