// EKV noise: thermal noise of the series resistances and of the channel (at
// the instance temperature), and the channel's flicker noise, each by the
// noise level the model selects.
#include <cmath>

#include "Device_EKV.h"
#include "NoiseSources.h"

using namespace devkit;

// The lambda works out the densities of one instance from the operating point that EkvStaticModel
// left in gm, gms, id, iF and iR, so the bias must have been evaluated before.
int32_t TPSpiceEKVinfo::Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models,
                              TAbstractCircuit* circuit, TNoiseData* data, double& outputDensity) {
  static const char* const kNames[] = {"rd", "rs", "id", "1overf", "total"};
  static const TNoiseSources kSources{kNames, true, true};
  return DeviceNoise<TEKVmodel, TEKVinstance>(
      mode, operation, models, circuit, data, outputDensity, kSources,
      [&](TEKVmodel* model, TEKVinstance* m, TNoiseDensities& noise) {
        const double fourKT = 4.0 * kBoltzmann * m->temp.Real();
        const int32_t dp = m->dnodeprime, sp = m->snodeprime;
        const double channelGain = TNoiseDensities::Gain(circuit, dp, sp);
        // InstanceTemperature stores a conductance of 0 for a side without series resistance,
        // which makes its thermal term 0.
        noise.Set(mosNoiseRd, fourKT * m->drainconductance * TNoiseDensities::Gain(circuit, m->Drain(), dp));
        noise.Set(mosNoiseRs, fourKT * m->sourceconductance * TNoiseDensities::Gain(circuit, m->Source(), sp));
        const bool simpleNoise = model->nlevel.Real() == 1.0;
        double channel = 2.0 / 3.0 * std::fabs(m->gm);
        if (!simpleNoise) {
          // The channel noise over the whole inversion range.
          const double rho = m->iR / m->iF, h = 1.0 + std::sqrt(rho);
          // In saturation rho tends to 0 and x runs from 1/2 at small iF to 2/3 at large iF. At
          // vds = 0, iR equals iF, rho is 1 and x approaches 1 at large iF.
          const double x = ((2.0 / 3.0) * m->iF * (h + rho) + 0.5 * (1.0 + rho)) / ((m->iF + 1.0) * h);
          channel = std::fabs(m->gms) * x;
        }
        noise.Set(mosNoiseId, fourKT * channel * channelGain);
        const double f = data->Frequency, leff = m->Leff(), cox = model->cox.Real();
        const double kf = model->kf.Real(), af = model->af.Real();
        // The current is floored before the logarithm because id can be 0. At the other levels af
        // is the exponent of the frequency, and gm takes the place of the current.
        const double flicker = simpleNoise
                                   ? kf * std::exp(af * std::log(std::fmax(std::fabs(m->id), kNoiseDensityFloor))) /
                                         (f * leff * leff * cox)
                                   : kf * af * m->gm * m->gm / (std::exp(af * std::log(f)) * leff * m->Weff() * cox);
        noise.Set(mosNoiseFlicker, flicker * channelGain);
      },
      [](TEKVinstance* m) { return &m->noiseVars[0][0]; });
}
