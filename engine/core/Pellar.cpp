// The engine library's two exports. Pellar_Start runs one complete
// simulation and answers its status; Pellar_Stop asks a running one to stop.
// Both run on the caller's thread; a progress call inside a run may call them
// again, so Pellar_Stop only writes flags and a second start is refused.
#include <cstdint>
#include <memory>
#include <string>

#include "ClientHolder.h"
#include "HostLinks.h"
#include "Images.h"
#include "KestraAPI.h"
#include "ParameterFileNames.h"
#include "Pcbclass.h"
#include "RunFloatingPoint.h"
#include "RunStatus.h"
#include "Simulation.h"
#include "runtime/EngineRunState.h"

#define PELLAR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

template <class TRoute>
int32_t StartSimulation(const std::string& netlistName, const std::string& resultPath, bool dump) {
  struct TCurrentSimulationScope {
    std::unique_ptr<TSimulation> Simulation;
    ~TCurrentSimulationScope() {
      EngineRunState().CurrentSimulation = nullptr;
      Simulation.reset();
    }
  } scope;
  scope.Simulation = std::make_unique<TRoute>();
  TSimulation& sim = *scope.Simulation;
  EngineRunState().CurrentSimulation = &sim;
  sim.SetFileName(netlistName);
  sim.SetResultPath(resultPath);
  if (dump) sim.EnableDump();
  sim.Initialize();
  if (sim.GetStatus() == rsNone) sim.OpenResultFiles();
  if (sim.GetStatus() == rsNone) sim.Simulate();
  int32_t status = sim.GetStatus();
  if (status != rsSuccess) sim.ShowStatus(sim.GetStatusText());
  return status;
}

bool IsTrueText(const std::string& value) {
  if (value.size() != 4) return false;
  const char* t = "true";
  for (int i = 0; i < 4; ++i) {
    char c = value[static_cast<std::size_t>(i)];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != t[i]) return false;
  }
  return true;
}

int32_t RunFromBlock(const char* params) {
  std::string resultPath, regression, netlist, schematic;
  HostGetParameterValue(params, "ResultPath", resultPath);
  bool dump = HostGetParameterValue(params, "RegressionTest", regression) && IsTrueText(regression);
  if (HostGetParameterValue(params, "NetlistFilename", netlist))
    return StartSimulation<TNsxSimulation>(ReceivedFileName(netlist), resultPath, dump);
  if (HostGetParameterValue(params, "SchematicFilename", schematic))
    return StartSimulation<TSchSimulation>(schematic, resultPath, dump);
  return rsNoNetlist;
}

}  // namespace

PELLAR_EXPORT int32_t Pellar_Start(const char* Params) {
  TEngineRunState& run = EngineRunState();
  if (run.Running) {
    try {
      ShowHostErrorBox("Already running: " + (run.CurrentSimulation ? run.CurrentSimulation->GetName() : ""));
    } catch (...) {
    }
    return rsAlreadyRunning;
  }
  run.Running = -1;
  int32_t result = rsIncomplete;
  {
    TRunFloatingPoint floatingPoint;
    try {
      result = RunFromBlock(Params);
    } catch (...) {
      // Nothing may leave the library: a run that raised could not complete.
      result = rsIncomplete;
      SimApiSetState("Unable to complete simulation");
    }
  }
  run.Running = 0;
  return result;
}

PELLAR_EXPORT int32_t Pellar_Stop() {
  TEngineRunState& run = EngineRunState();
  if (auto* sim = static_cast<TSimulation*>(run.CurrentSimulation)) sim->SetViewerActive(false);
  run.StopFlag = -1;
  run.UserStop = -1;
  return run.Running ? 1 : 0;
}

namespace {
// The library's load: the host client bindings (the host's file-name routine
// among them), the PCB object library (it reads the editor's settings
// through the client) and the front end's progress exports. Nothing is unbound at
// unload: the client library's state is gone by the time a DSO destructor
// would run.
__attribute__((constructor)) void PellarLoad() {
  try {
    InitClientLibrary();
  } catch (...) {
  }
  InitPcbObjectLibrary();
  BindSimApi();
}

// The image list goes first at unload, while the class library's state it
// touches is still alive (this runs before the library's static destructors).
__attribute__((destructor)) void PellarUnload() { FreeImageListForm(); }
}  // namespace
