// The noise sources of the bipolar transistor: thermal noise of the three
// ohmic resistances, shot noise of the collector and base currents, and
// flicker noise of the base current.
#include <cmath>

#include "Device_BJT.h"
#include "NoiseSources.h"

// The source indices follow the order of kNames, so a new source must be placed in both. The
// callback fills the six real sources and leaves the total to DeviceNoise. Currents and the
// modulated base conductance come from state 0, so Load must have left an operating point there.
int32_t TBJTinfo::Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                        TNoiseData* data, double& outputDensity) {
  static const char* const kNames[kBJTnoiseSources] = {"rc", "rb", "re", "ic", "ib", "1overf", "total"};
  static const devkit::TNoiseSources kSources{kNames, true};
  const double* s0 = circuit->GetState(0);
  return devkit::DeviceNoise<TBJTmodel, TBJTinstance>(
      mode, operation, models, circuit, data, outputDensity, kSources,
      [&](TBJTmodel* model, TBJTinstance* q, devkit::TNoiseDensities& noise) {
        const int32_t x = q->GetStateIndex();
        const double area = q->area.Real();
        const int32_t bp = q->basePrimeNode, ep = q->emitPrimeNode;
        const double cb = s0[x + bjtCb];
        noise.Source(0, circuit, NoiseThermal, q->colPrimeNode, q->colNode(), q->tCollectorConduct * area);
        noise.Source(1, circuit, NoiseThermal, bp, q->baseNode(), s0[x + bjtGx]);
        noise.Source(2, circuit, NoiseThermal, ep, q->emitNode(), q->tEmitterConduct * area);
        noise.Source(3, circuit, NoiseShot, q->colPrimeNode, ep, s0[x + bjtCc]);
        noise.Source(4, circuit, NoiseShot, bp, ep, cb);
        // The power of the current is taken through a logarithm, so 1e-38 stands in for a zero
        // current. kf = 1e-15, af = 1, cb = 10 µA and 100 Hz give 1e-22, which the gain then
        // carries to the output.
        const double flicker = model->Value(bjtKf) *
                               std::exp(model->Value(bjtAf) * std::log(std::fmax(std::fabs(cb), 1e-38))) /
                               data->Frequency;
        noise.Set(5, devkit::TNoiseDensities::Gain(circuit, bp, ep) * flicker);
      },
      [](TBJTinstance* q) { return &q->noiseVars[0][0]; });
}
