// Noise of the classic MOSFET levels: thermal noise of the series
// resistances and of the channel, and the channel's flicker noise.
#include <cmath>

#include "MOSCommon.h"
#include "NoiseSources.h"

int32_t TMOSinfo::Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                        TNoiseData* data, double& outputDensity) {
  static const char* const kNames[] = {"rd", "rs", "id", "1overf", "total"};
  static const devkit::TNoiseSources kSources{kNames, true};
  return devkit::DeviceNoise<TMOSmodel, TMOSinstance>(
      mode, operation, models, circuit, data, outputDensity, kSources,
      [&](TMOSmodel* model, TMOSinstance* m, devkit::TNoiseDensities& noise) {
        // Without an oxide thickness the flicker noise takes that of 100 nm.
        const double cox = model->coxPerArea != 0.0 ? model->coxPerArea : 3.45314379969e-4;
        const int32_t dp = m->dnodeprime, sp = m->snodeprime;
        noise.Source(mosNoiseRd, circuit, NoiseThermal, dp, m->Drain(), m->drainconductance);
        noise.Source(mosNoiseRs, circuit, NoiseThermal, sp, m->Source(), m->sourceconductance);
        noise.Source(mosNoiseId, circuit, NoiseThermal, dp, sp, 2.0 / 3.0 * std::fabs(m->gm));
        const double leff = m->l.Real() - 2.0 * model->ld.Real();
        const double flicker = model->kf.Real() *
                               std::exp(model->af.Real() * std::log(std::fmax(std::fabs(m->id), 1e-38))) /
                               (data->Frequency * m->w.Real() * leff * cox * cox);
        noise.Set(mosNoiseFlicker, devkit::TNoiseDensities::Gain(circuit, dp, sp) * flicker);
      },
      [](TMOSinstance* m) { return &m->noiseVars[0][0]; });
}
