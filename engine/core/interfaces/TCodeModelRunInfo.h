#pragma once
// What the analyses tell the code models about the run: the kind of
// analysis, whether it is (re)initialising, the event time being processed
// and the breakpoints a code model asked for. One record per engine library,
// reset when an engine run begins; the code-model interface reads it.
#include <cstdint>
#include <string>

class TAbstractCircuit;
class TAbstractDeviceInstance;

// Analysis types as the code models see them.
enum : int32_t { cmAnalysisDC = 0, cmAnalysisAC = 1, cmAnalysisTransient = 2 };

struct TCodeModelRunInfo {
  bool FirstCall = false;     // the instance being called was not called before
  bool AnalysisInit = false;  // set before each operating point and each sweep or time loop
  int32_t AnalysisType = cmAnalysisDC;
  int32_t CallKind = 0;  // 1 while an instance is called from the event-driven side
  // Transient: time of the events being processed; DC sweep: the inner sweep value.
  double EventStepTime = 0.0;
  std::string ErrorMessage;               // left by a code model; emptied before each call
  double TemporaryBreakpoint = 1e30;      // 1e30: none
  double LastTemporaryBreakpoint = 1e30;  // 1e30: none
  double DigitalChangeTolerance = 0.01;   // option "adcstep" once the netlist is read
  TAbstractCircuit* Circuit = nullptr;    // while an instance is called
  TAbstractDeviceInstance* Instance = nullptr;
};

inline TCodeModelRunInfo& CodeModelRunInfo() {
  static TCodeModelRunInfo info;
  return info;
}
inline void ResetCodeModelRunInfo() { CodeModelRunInfo() = TCodeModelRunInfo(); }
