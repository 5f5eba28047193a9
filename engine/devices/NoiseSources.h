#pragma once
// Noise of the devices: one source's output density (EvalNoiseSource), the
// integration of a density over a frequency step (NoiseIntegrate), and the
// bookkeeping every device shares over its list of sources: the output
// names, the running totals per source and the summary outputs. A device
// only gives its sources' densities.
#include <cassert>
#include <cstdint>
#include <span>

#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TAbstractDeviceInfo.h"
#include "TNoiseData.h"

// The density at the output of a source between node1 and node2, with the
// adjoint solution in the circuit's right-hand sides. Shot: parameter is a
// current; thermal: a conductance, at the circuit temperature; gain: the
// squared transfer alone, the log density is left as it is.
void EvalNoiseSource(double& density, double& lnDensity, TAbstractCircuit* circuit, int32_t kind, int32_t node1,
                     int32_t node2, double parameter);

// The density integrated over the record's last frequency step, taking it
// to follow a power law between the two frequencies.
double NoiseIntegrate(const TNoiseData* data, double density, double lnDensity, double lnLastDensity);

namespace devkit {

// The smallest density and gain the logarithms and inversions see.
constexpr double kNoiseDensityFloor = 1e-38;

// A device's sources in output order. With HasTotal the last one is the
// instance's total, which the bookkeeping sums from the others.
struct TNoiseSources {
  std::span<const char* const> Names;
  bool HasTotal = false;
  // Output names "onoise_<inst><src>" (and "onoise_total_", "inoise_total_")
  // in place of "@inst[src]on".
  bool PrefixNames = false;
  int32_t Count() const { return static_cast<int32_t>(Names.size()); }
  // The sources the device computes.
  int32_t Computed() const { return Count() - (HasTotal ? 1 : 0); }
};

// What a device fills for one instance at the present frequency.
struct TNoiseDensities {
  static constexpr int32_t kMaxSources = 16;
  double Density[kMaxSources] = {};
  double LnDensity[kMaxSources] = {};

  void Source(int32_t index, TAbstractCircuit* circuit, int32_t kind, int32_t node1, int32_t node2, double parameter) {
    EvalNoiseSource(Density[index], LnDensity[index], circuit, kind, node1, node2, parameter);
  }
  // A density the device computed itself (flicker noise).
  void Set(int32_t index, double density);
  // The squared transfer from a source between the nodes to the output.
  static double Gain(TAbstractCircuit* circuit, int32_t node1, int32_t node2);
};

// Appends an output name to the record's list; 8 when the list cannot grow.
int32_t AddNoiseOutputName(TAbstractCircuit* circuit, TNoiseData* data, const char* name);

// Open: the instance's names ("@inst[src]on" for densities, "@inst[src]on_total"
// and "@inst[src]in_total" for the integrated noise, or the prefixed forms of
// TNoiseSources), only with a summary.
int32_t OpenInstanceNoise(TAbstractCircuit* circuit, TNoiseData* data, const TAbstractNoiseAnalysis& job, int32_t mode,
                          const char* instanceName, const TNoiseSources& sources);
// Calculate, density mode: the total is summed, the densities integrated into
// the instance's history (3 rows of sources.Count(): last log density,
// integrated output noise, integrated input noise) and the record's totals,
// and on a summary point appended to the output vector.
void RecordInstanceNoise(TNoiseData* data, const TAbstractNoiseAnalysis& job, const TNoiseSources& sources,
                         TNoiseDensities& densities, double* history, double& outputDensity);
// Calculate, integrated mode: each source's integrated output and input noise.
void RecordInstanceNoiseTotals(TNoiseData* data, const TAbstractNoiseAnalysis& job, const TNoiseSources& sources,
                               const double* history);

// A device type's whole noise routine over its models and instances.
// densities(model, instance, TNoiseDensities&) fills the computed sources;
// history(instance) answers the instance's 3 x sources.Count() doubles.
// 7 outside a noise analysis, 8 when the name list cannot grow.
template <class Model, class Instance, class Densities, class History>
int32_t DeviceNoise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                    TNoiseData* data, double& outputDensity, const TNoiseSources& sources, Densities densities,
                    History history) {
  assert(sources.Count() <= TNoiseDensities::kMaxSources);
  const auto* job = dynamic_cast<const TAbstractNoiseAnalysis*>(circuit->GetCurrentJob());
  if (!job) return rcBadParameter;
  if (operation != NoiseOpen && operation != NoiseCalculate) return rcOk;
  for (const auto& model : *models)
    for (const auto& item : *model->GetInstances()) {
      auto* instance = static_cast<Instance*>(item.get());
      if (operation == NoiseOpen) {
        if (int32_t code = OpenInstanceNoise(circuit, data, *job, mode, instance->GetName(), sources)) return code;
      } else if (mode == NoiseDensityMode) {
        TNoiseDensities values;
        densities(static_cast<Model*>(model.get()), instance, values);
        RecordInstanceNoise(data, *job, sources, values, history(instance), outputDensity);
      } else if (mode == NoiseIntegratedMode) {
        RecordInstanceNoiseTotals(data, *job, sources, history(instance));
      }
    }
  return rcOk;
}

}  // namespace devkit
