#include "AnalAC.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

#include "AnalysisRun.h"
#include "CKTop.h"
#include "EVTop.h"
#include "EngineRunState.h"
#include "KestraAPI.h"
#include "NIacIter.h"
#include "Outitf.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TCodeModelRunInfo.h"
#include "TValue.h"

namespace {
const TParameterDescriptor kAcParams[] = {
    {"start", 4, ptReal | ptAsk | ptSet, "starting frequency"},
    {"stop", 5, ptReal | ptAsk | ptSet, "ending frequency"},
    {"numsteps", 6, ptInteger | ptAsk | ptSet, "number of frequencies"},
    {"dec", 1, ptFlag | ptSet, "step by decades"},
    {"oct", 2, ptFlag | ptSet, "step by octaves"},
    {"lin", 3, ptFlag | ptSet, "step linearly"},
};

constexpr int32_t kAcInProgress = 4;

struct TPercentFinish {
  ~TPercentFinish() { SimApiPercentFinish(); }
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
  if (!value) return 7;
  switch (id) {
    case stDecade:
    case stOctave:
    case stLinear:
      if (value->AsInteger() != 0) StepType = id;
      else if (StepType == id) StepType = stNone;
      return 0;
    case 4:
    case 5: {
      double& frequency = id == 4 ? StartFrequency : StopFrequency;
      frequency = value->AsReal();
      // An infinite bound would be a sweep that never ends.
      if (!(frequency > 0.0) || !std::isfinite(frequency)) {
        SymbolTables().HasPendingMessage = true;
        SymbolTables().PendingMessage = "Frequency of 0 is invalid";
        frequency = 1.0;
        return 11;
      }
      return 0;
    }
    case 6: NumSteps = value->AsInteger(); return 0;
    default: return 7;
  }
}

int32_t TAcAnalysis::AskParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  switch (id) {
    case stDecade:
    case stOctave:
    case stLinear: value = std::make_unique<TIntegerValue>(StepType == id ? 1 : 0); return 0;
    case 4: value = std::make_unique<TRealValue>(StartFrequency); return 0;
    case 5: value = std::make_unique<TRealValue>(StopFrequency); return 0;
    case 6: value = std::make_unique<TIntegerValue>(NumSteps); return 0;
    default: return 7;
  }
}

void TAcAnalysis::GetChartAxis(TChartAxis& axis) const {
  axis.Name = "Frequency";
  axis.Minimum = StartFrequency;
  axis.Maximum = StopFrequency;
  axis.Scale = StepType == stDecade ? 1 : StepType == stOctave ? 2 : 0;
  axis.Unit = "Hz";
}

int32_t TAcAnalysis::Abandon(int32_t code) {
  DiscardPlot(Plot);
  Plot = nullptr;
  return code;
}

int32_t TAcAnalysis::PrepareSmallSignal(TAbstractCircuit* circuit) {
  const uint32_t uic = circuit->GetMode() & MODEUIC;
  const uint32_t first = uic | MODEDCOP | MODEACOP | MODEINITJCT, then = uic | MODEDCOP | MODEACOP | MODEINITFLOAT;
  int32_t code = 0;
  if (HasEventInstances(circuit)) {
    code = MixedModeOperatingPoint(circuit, first, then, circuit->GetDcMaxIter(), 1);
    if (code == 0) SaveEventNodeValues(circuit, 1, 0.0);
  } else {
    code = SolveOperatingPoint(circuit, first, then, circuit->GetDcMaxIter());
  }
  if (code) return code;
  // The devices store their small-signal parameters at the operating point.
  circuit->SetMode(uic | MODEDCOP | MODEACOP | MODEINITSMSIG);
  if (int32_t load = circuit->Load()) return load;
  if (!circuit->GetKeepOpInfo()) return 0;
  int32_t count = 0;
  std::vector<const char*> names;
  if (int load = GetNodeNames(circuit, count, names)) return load;
  TRunDesc* op = nullptr;
  if (int begun = BeginPlot(circuit, this, "AC Operating Point", nullptr, OutputReal, count, names.data(),
                            OutputReal, op))
    return begun;
  OutputRealPoint(circuit, op, 0.0);
  EndPlot(op);
  return 0;
}

int32_t TAcAnalysis::SweepPercent(double frequency) const {
  const bool logarithmic = StepType == stDecade || (StepType == stOctave && StartFrequency != 0.0);
  const double percent = logarithmic ? 100.0 * std::log(frequency / StartFrequency) /
                                           std::log(StopFrequency / StartFrequency)
                                     : (frequency - StartFrequency) * 100.0 / (StopFrequency - StartFrequency);
  return std::min(RoundCount(percent), 100);
}

int32_t TAcAnalysis::Run(TAbstractCircuit* circuit, bool restart) {
  SimApiPercentInit(100);
  TPercentFinish finish;
  TCodeModelRunInfo& cm = CodeModelRunInfo();
  double frequency;
  if (SavedFrequency != 0.0 && !restart && Plot) {
    frequency = SavedFrequency;
    SavedFrequency = 0.0;
  } else {
    DiscardPlot(Plot);
    Plot = nullptr;
    SavedFrequency = 0.0;
    cm.AnalysisType = cmAnalysisDC;
    cm.AnalysisInit = true;
    const int32_t steps = std::max(NumSteps, 1);
    switch (StepType) {
      case stDecade: FrequencyStep = std::exp(std::numbers::ln10 / steps); break;
      case stOctave: FrequencyStep = std::exp(std::numbers::ln2 / steps); break;
      case stLinear:
        // One linear step is the start frequency alone: an increment of 0
        // ends the sweep after it, where an infinite one would never end.
        FrequencyStep = steps >= 2 ? (StopFrequency - StartFrequency) / (steps - 1) : 0.0;
        break;
      default: return 7;
    }
    if (int32_t code = PrepareSmallSignal(circuit)) return code;
    int32_t count = 0;
    std::vector<const char*> names;
    if (int code = GetNodeNames(circuit, count, names)) return code;
    char* reference = nullptr;
    if (int code = NewUniqueName(circuit, reference, nullptr, nullptr, 32, "frequency")) return code;
    if (int code = BeginPlot(circuit, this, GetName(), reference, OutputReal, count, names.data(), OutputComplex, Plot))
      return Abandon(code);
    const bool logarithmic = StepType != stLinear;
    if (logarithmic) SetAttributes(Plot, nullptr, AttrLogScale, nullptr);
    Tolerance = logarithmic ? FrequencyStep * StopFrequency * circuit->GetRelTol()
                            : circuit->GetRelTol() * FrequencyStep;
    frequency = StartFrequency;
    LastPercent = 0;
  }
  cm.AnalysisInit = true;
  cm.AnalysisType = cmAnalysisAC;
  circuit->SetCurrentAnalysis(kAcInProgress);
  const uint32_t uic = circuit->GetMode() & MODEUIC;
  while (frequency <= StopFrequency + Tolerance) {
    if (ShouldStop()) {
      SavedFrequency = frequency;
      return -1;
    }
    circuit->SetOmega(2.0 * std::numbers::pi * frequency);
    circuit->SetMode(uic | MODEAC);
    if (int32_t code = NIacIter(circuit)) return Abandon(code);
    const int output = OutputComplexPoint(circuit, Plot, frequency);
    const int32_t percent = SweepPercent(frequency);
    if (percent > LastPercent && LastPercent != 100) {
      SimApiPercentUpdate(percent - LastPercent);
      LastPercent = percent;
    }
    if (output) return Abandon(output);
    if (StepType == stLinear) {
      if (FrequencyStep == 0.0) break;
      frequency += FrequencyStep;
    } else {
      if (FrequencyStep == 1.0) break;
      frequency *= FrequencyStep;
    }
    if (EngineStopRequested()) break;
  }
  EndPlot(Plot);
  Plot = nullptr;
  circuit->SetCurrentAnalysis(0);
  return 0;
}
