/*
 * Turns the solution vectors of a noise analysis into source densities, integrates them over
 * frequency and keeps running totals per instance. The opening pass appends names and raises
 * PlotCount; the calculating passes then append values up to that count. Values carry no names, so
 * the naming and recording loops must walk the sources in the same order.
 */
#include "NoiseSources.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "DeviceKit.h"
#include "ResultCodes.h"
#include "SymbolTable.h"
#include "runtime/EngineHeap.h"

void EvalNoiseSource(double& density, double& lnDensity, TAbstractCircuit* circuit, int32_t kind, int32_t node1,
                     int32_t node2, double parameter) {
  const double* re = circuit->GetRhs();
  const double* im = circuit->GetIrhs();
  const double real = re[node2] - re[node1];
  const double imag = im[node2] - im[node1];
  // Squared magnitude of the complex transfer: a difference of 3 + 4j gives 25.
  const double gain = real * real + imag * imag;
  switch (kind) {
    case NoiseShot: density = 2.0 * devkit::kCharge * std::fabs(parameter) * gain; break;
    case NoiseThermal: density = 4.0 * devkit::kBoltzmann * circuit->GetTemp() * parameter * gain; break;
    case NoiseGain: density = gain; return;
    default: return;
  }
  // The floor keeps the logarithm finite when the density is 0.
  lnDensity = std::log(std::fmax(density, devkit::kNoiseDensityFloor));
}

double NoiseIntegrate(const TNoiseData* data, double density, double lnDensity, double lnLastDensity) {
  // The slope on log-log axes, so that density = a * f^exponent across the step.
  double exponent = (lnDensity - lnLastDensity) / data->LnFrequencyStep;
  if (std::fabs(exponent) < 1e-10) return density * data->FrequencyStep;
  const double a = std::exp(lnDensity - exponent * data->LnFrequency);
  exponent += 1.0;
  // At exponent -1 the general formula would divide by zero; the integral is a logarithm instead.
  // A density falling from 4 to 1 between frequencies 1 and 4 has a = 4 and gives 4 * ln 4, about
  // 5.55.
  if (std::fabs(exponent) < 1e-10) return a * (data->LnFrequency - data->LnLastFrequency);
  return a * (std::exp(exponent * data->LnFrequency) - std::exp(exponent * data->LnLastFrequency)) / exponent;
}

namespace devkit {

void TNoiseDensities::Set(int32_t index, double density) {
  Density[index] = density;
  LnDensity[index] = std::log(std::fmax(density, kNoiseDensityFloor));
}

double TNoiseDensities::Gain(TAbstractCircuit* circuit, int32_t node1, int32_t node2) {
  double gain = 0.0, unused = 0.0;
  EvalNoiseSource(gain, unused, circuit, NoiseGain, node1, node2, 0.0);
  return gain;
}

int32_t AddNoiseOutputName(TAbstractCircuit* circuit, TNoiseData* data, const char* name) {
  void* grown = EngineRealloc(
      data->NameList, static_cast<std::ptrdiff_t>(data->PlotCount + 1) * static_cast<std::ptrdiff_t>(sizeof(char*)));
  if (!grown) return rcOutOfMemory;
  // Stored before the name is made, so a failure below still leaves the record holding the grown
  // list.
  data->NameList = static_cast<char**>(grown);
  char* interned = nullptr;
  const int code = NewUniqueName(circuit, interned, nullptr, nullptr, 32, name);
  if (code != rcOk && code != rcAlreadyExists) return code;
  // The count rises only here, once the entry is filled; a name that already exists is listed too.
  data->NameList[data->PlotCount++] = interned;
  return rcOk;
}

int32_t OpenInstanceNoise(TAbstractCircuit* circuit, TNoiseData* data, const TAbstractNoiseAnalysis& job, int32_t mode,
                          const char* instanceName, const TNoiseSources& sources) {
  if (job.GetPointsPerSummary() == 0) return rcOk;
  const std::string prefix = std::string("@") + (instanceName ? instanceName : "") + "[";
  static const char* const kDensitySuffix[] = {"]on"};
  static const char* const kIntegratedSuffix[] = {"]on_total", "]in_total"};
  // Stays empty in any other mode, so the loop below adds no names.
  std::span<const char* const> suffixes;
  if (mode == NoiseDensityMode) suffixes = kDensitySuffix;
  else if (mode == NoiseIntegratedMode) suffixes = kIntegratedSuffix;
  static const char* const kDensityPrefix[] = {"onoise_"};
  static const char* const kIntegratedPrefix[] = {"onoise_total_", "inoise_total_"};
  const char* const* prefixes = mode == NoiseDensityMode ? kDensityPrefix : kIntegratedPrefix;
  const std::string instance = instanceName ? instanceName : "";
  for (const char* source : sources.Names)
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
      // For instance q1 and source rc in density mode: "onoise_q1rc" with PrefixNames, otherwise
      // "@q1[rc]on".
      const std::string name =
          sources.PrefixNames ? std::string(prefixes[i]) + instance + source : prefix + source + suffixes[i];
      if (int32_t code = AddNoiseOutputName(circuit, data, name.c_str())) return code;
    }
  return rcOk;
}

namespace {
void AppendOutput(TNoiseData* data, double value) {
  // The circuit sizes the vector for the names opened; nothing beyond it.
  if (data->OutputVector && data->OutputNumber < data->PlotCount) data->OutputVector[data->OutputNumber++] = value;
}
}  // namespace

void RecordInstanceNoise(TNoiseData* data, const TAbstractNoiseAnalysis& job, const TNoiseSources& sources,
                         TNoiseDensities& densities, double* history, double& outputDensity) {
  const int32_t count = sources.Count(), computed = sources.Computed();
  // Three rows of count entries: with 3 sources, the last logs sit at 0 to 2, output totals at 3
  // to 5 and input totals at 6 to 8.
  double* lastLog = history;
  double* outputTotal = history + count;
  double* inputTotal = history + 2 * count;
  if (sources.HasTotal) {
    double total = 0.0;
    for (int32_t i = 0; i < computed; ++i) total += densities.Density[i];
    densities.Set(computed, total);
  }
  // Runs over the computed sources only; adding the total's slot would count the instance twice.
  for (int32_t i = 0; i < computed; ++i) outputDensity += densities.Density[i];
  // Without a step there is nothing to integrate, but the logs are kept as the left end of the
  // next step.
  if (data->FrequencyStep == 0.0) {
    for (int32_t i = 0; i < count; ++i) lastLog[i] = densities.LnDensity[i];
    // A new sweep starts its integrals afresh.
    if (data->Frequency == job.GetStartFrequency())
      for (int32_t i = 0; i < count; ++i) outputTotal[i] = inputTotal[i] = 0.0;
  } else {
    for (int32_t i = 0; i < computed; ++i) {
      const double out = NoiseIntegrate(data, densities.Density[i], densities.LnDensity[i], lastLog[i]);
      // Referring noise to the input scales the density by the inverse squared gain, which is a
      // shift in the logs. Both ends shift alike, so the exponent stays the same.
      const double in = NoiseIntegrate(data, densities.Density[i] * data->InverseGainSquared,
                                       densities.LnDensity[i] + data->LnInverseGain, lastLog[i] + data->LnInverseGain);
      // Overwritten only after both integrations have read the previous point.
      lastLog[i] = densities.LnDensity[i];
      data->OutputNoise += out;
      data->InputNoise += in;
      outputTotal[i] += out;
      inputTotal[i] += in;
      // The total adds up the sources' integrals rather than integrating the summed density,
      // because a sum of different power laws is not itself one.
      if (sources.HasTotal) {
        outputTotal[computed] += out;
        inputTotal[computed] += in;
      }
    }
  }
  if (data->SummaryFlag)
    for (int32_t i = 0; i < count; ++i) AppendOutput(data, densities.Density[i]);
}

void RecordInstanceNoiseTotals(TNoiseData* data, const TAbstractNoiseAnalysis& job, const TNoiseSources& sources,
                               const double* history) {
  if (job.GetPointsPerSummary() == 0) return;
  const int32_t count = sources.Count();
  // Output then input for each source, the order in which the integrated names were opened.
  for (int32_t i = 0; i < count; ++i) {
    AppendOutput(data, history[count + i]);
    AppendOutput(data, history[2 * count + i]);
  }
}

}  // namespace devkit
