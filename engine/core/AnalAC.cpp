/*
 * Linearises the circuit around its DC operating point and solves it at each frequency of a sweep,
 * sending the complex results to a plot. SetParam fills Frequencies before Run uses it. A new run
 * goes through PrepareSmallSignal and opens the plot before the frequency loop, while a resumed
 * one enters the loop directly. Plot and SavedFrequency together carry a paused sweep from one Run
 * call to the next.
 */
#include "AnalAC.h"

#include <algorithm>
#include <iterator>
#include <numbers>

#include "AnalysisRun.h"
#include "KestraAPI.h"
#include "NIacIter.h"
#include "Outitf.h"
#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TCodeModelRunInfo.h"
#include "TValue.h"
#include "runtime/EnginePump.h"
#include "runtime/EngineRunState.h"

namespace {
// The ids of the three flags double as step types: SetParam stores the id itself in
// Frequencies.StepType.
const TParameterDescriptor kAcParams[] = {
    {"start", 4, ptReal | ptAsk | ptSet, "starting frequency"},
    {"stop", 5, ptReal | ptAsk | ptSet, "ending frequency"},
    {"numsteps", 6, ptInteger | ptAsk | ptSet, "number of frequencies"},
    {"dec", 1, ptFlag | ptSet, "step by decades"},
    {"oct", 2, ptFlag | ptSet, "step by octaves"},
    {"lin", 3, ptFlag | ptSet, "step linearly"},
};

}  // namespace

TAcAnalysis::TAcAnalysis() {
  TypeIndex = jtAC;
  Keyword = "AC";
  Description = "A.C. Small signal analysis";
  ParamTable = kAcParams;
  ParamCount = static_cast<int32_t>(std::size(kAcParams));
  Domain = jdFrequency;
  DoIc = true;
}

TAcAnalysis::~TAcAnalysis() { DiscardPlot(Plot); }

int32_t TAcAnalysis::SetParam(TAbstractCircuit*, int32_t id, TAbstractValue* value) {
  if (!value) return rcBadParameter;
  switch (id) {
    case TFrequencySweep::stDecade:
    case TFrequencySweep::stOctave:
    case TFrequencySweep::stLinear:
      // Clearing a flag matters only for the type now chosen: after dec is set, lin = 0 leaves
      // decades in force.
      if (value->AsInteger() != 0) Frequencies.StepType = id;
      else if (Frequencies.StepType == id) Frequencies.StepType = TFrequencySweep::stNone;
      return rcOk;
    case 4: return Frequencies.SetStart(value->AsReal());
    case 5: return Frequencies.SetStop(value->AsReal());
    case 6: Frequencies.NumSteps = value->AsInteger(); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TAcAnalysis::AskParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  switch (id) {
    case TFrequencySweep::stDecade:
    case TFrequencySweep::stOctave:
    case TFrequencySweep::stLinear:
      value = std::make_unique<TIntegerValue>(Frequencies.StepType == id ? 1 : 0);
      return rcOk;
    case 4: value = std::make_unique<TRealValue>(Frequencies.StartFrequency); return rcOk;
    case 5: value = std::make_unique<TRealValue>(Frequencies.StopFrequency); return rcOk;
    case 6: value = std::make_unique<TIntegerValue>(Frequencies.NumSteps); return rcOk;
    default: return rcBadParameter;
  }
}

void TAcAnalysis::GetChartAxis(TChartAxis& axis) const { Frequencies.GetChartAxis(axis); }

// Plot is cleared with the discard, so neither the destructor nor a later Run discards it again.
int32_t TAcAnalysis::Abandon(int32_t code) {
  DiscardPlot(Plot);
  Plot = nullptr;
  return code;
}

int32_t TAcAnalysis::PrepareSmallSignal(TAbstractCircuit* circuit) {
  // SetMode replaces the whole mode word, so the MODEUIC bit is carried over by hand.
  const uint32_t uic = circuit->GetMode() & MODEUIC;
  if (int32_t code = SolveDcOperatingPoint(circuit, MODEDCOP | MODEACOP, circuit->GetDcMaxIter())) return code;
  // The devices store their small-signal parameters at the operating point.
  circuit->SetMode(uic | MODEDCOP | MODEACOP | MODEINITSMSIG);
  if (int32_t load = circuit->Load()) return load;
  if (!circuit->GetKeepOpInfo()) return rcOk;
  return PlotOperatingPoint(circuit, this, "AC Operating Point");
}

int32_t TAcAnalysis::Run(TAbstractCircuit* circuit, bool restart) {
  TPercentScope progress(100);
  TCodeModelRunInfo& cm = CodeModelRunInfo();
  double frequency;
  // Resuming takes a saved frequency, a plot still open and a caller that did not ask for a
  // restart. The operating point is not solved again.
  if (SavedFrequency != 0.0 && !restart && Plot) {
    frequency = SavedFrequency;
    SavedFrequency = 0.0;
  } else {
    DiscardPlot(Plot);
    Plot = nullptr;
    SavedFrequency = 0.0;
    cm.AnalysisType = cmAnalysisDC;
    cm.AnalysisInit = true;
    // The step count is the number of frequencies: one linear step is the
    // start frequency alone.
    if (int32_t code = Frequencies.Begin(std::max(Frequencies.NumSteps, 1) - 1, circuit->GetRelTol())) return code;
    if (int32_t code = PrepareSmallSignal(circuit)) return code;
    if (int32_t code = BeginNodePlot(circuit, this, "frequency", Plot, OutputComplex)) return Abandon(code);
    if (Frequencies.Logarithmic()) SetAttributes(Plot, nullptr, AttrLogScale, nullptr);
    frequency = Frequencies.StartFrequency;
  }
  // These lines serve a resumed sweep too, since another analysis may have run during the pause.
  cm.AnalysisInit = true;
  cm.AnalysisType = cmAnalysisAC;
  circuit->SetCurrentAnalysis(kAcInProgress);
  const uint32_t uic = circuit->GetMode() & MODEUIC;
  while (Frequencies.Covers(frequency)) {
    // The check comes before the solve, so the saved frequency has not been output yet and the
    // resumed sweep begins with it: no point is lost or written twice.
    if (ShouldStop()) {
      SavedFrequency = frequency;
      return rcPauseRequested;
    }
    circuit->SetOmega(2.0 * std::numbers::pi * frequency);
    circuit->SetMode(uic | MODEAC);
    if (int32_t code = NIacIter(circuit)) return Abandon(code);
    const int output = OutputComplexPoint(circuit, Plot, frequency);
    Frequencies.ReportProgress(frequency);
    if (output) return Abandon(output);
    if (!Frequencies.Advance(frequency)) break;
    // A stop from the pump leaves the loop like a normal end: the points so far stay in the plot,
    // which is ended rather than discarded.
    if (EnginePump()) break;
  }
  EndPlot(Plot);
  Plot = nullptr;
  circuit->SetCurrentAnalysis(0);
  return rcOk;
}
