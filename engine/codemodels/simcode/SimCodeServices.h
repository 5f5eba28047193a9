#pragma once
// What the SimCode devices take from the engine above the code models: the
// circuit's min/typ/max options and scale factors, the parameter variation of
// sweeps and Monte Carlo runs, the plot count and the compile settings. The
// simulation installs them when a run begins; until then they answer as a
// circuit with default options would.
#include <cstdint>
#include <string>

struct TSimCodeServices {
  // The min/typ/max override of a kind (0 tp ... 6 user, 7 the warning
  // option): 0 none, 1 to 3 min, typ, max.
  int32_t (*MinTypMaxOverride)(int32_t kind) = nullptr;
  // The scale-factor pair of a kind (0 propagation delay ... 6 user).
  bool (*ScaleFactorPair)(int32_t kind, double& min, double& max) = nullptr;
  void (*ParameterVariation)(const std::string& instance, int32_t kind, double& value) = nullptr;
  // Result plots created so far in this simulation.
  int32_t (*PlotCount)() = nullptr;
  std::string CompilePath, SettingsFolder;
  bool CreateCompiledOutput = false;
};

TSimCodeServices& SimCodeServices();

int32_t SimCodeMinTypMaxOverride(int32_t kind);
void SimCodeScaleFactorPair(int32_t kind, double& min, double& max);
void SimCodeParameterVariation(const std::string& instance, int32_t kind, double& value);
int32_t SimCodePlotCount();
