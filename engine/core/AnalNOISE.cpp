/*
 * Sweeps a frequency range and has the devices compute their noise at an output node pair, related
 * to a named input source through the gain. Run checks that source, solves the operating point,
 * lets OpenSweep create Data and the plot, and hands over to Sweep. Data is shared with each
 * circuit->Noise call: open, then calculate per frequency, then close. CloseSweep ends a completed
 * sweep, Abandon a failed one, and a pause leaves Data in place for the next Run.
 */
#include "AnalNOISE.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "AnalysisRun.h"
#include "EngineReferences.h"
#include "KestraAPI.h"
#include "NIacIter.h"
#include "NIniter.h"
#include "Outitf.h"
#include "ResultCodes.h"
#include "SaveRequests.h"
#include "SourceInstance.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TCodeModelRunInfo.h"
#include "TNode.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/EnginePump.h"
#include "runtime/EngineRunState.h"

namespace {
const TParameterDescriptor kNoiseParams[] = {
    {"output", 1, ptString | ptSet, "output noise summation node"},
    {"outputref", 2, ptString | ptSet, "output noise reference node"},
    {"input", 3, ptString | ptSet, "input noise source"},
    {"dec", 8, ptFlag | ptSet, "step by decades"},
    {"oct", 9, ptFlag | ptSet, "step by octaves"},
    {"lin", 10, ptFlag | ptSet, "step linearly"},
    {"numsteps", 6, ptInteger | ptSet, "number of frequencies"},
    {"start", 4, ptReal | ptSet, "starting frequency"},
    {"stop", 5, ptReal | ptSet, "ending frequency"},
    {"ptspersum", 7, ptInteger | ptSet, "frequency points per summary report"},
};

constexpr const char* kPlotName = "Noise Spectral Density Curves - (V^2 or A^2)/Hz";

void NoAcValue() { SetPendingMessage("noise input source has no AC value"); }

// A node that was not given counts as equation 0, so an output without a reference is measured
// against entry 0 of the solution.
int32_t Equation(const TNode* node) { return node ? node->Number : 0; }
}  // namespace

TNoiseAnalysis::TNoiseAnalysis() {
  TypeIndex = jtNoise;
  Keyword = "NOISE";
  Description = "Noise analysis";
  ParamTable = kNoiseParams;
  ParamCount = static_cast<int32_t>(std::size(kNoiseParams));
  Domain = jdFrequency;
  DoIc = true;
}

// Data still exists here only if a sweep was left paused; otherwise Abandon does nothing.
TNoiseAnalysis::~TNoiseAnalysis() { Abandon(0); }

const char* TNoiseAnalysis::GetOutputName() const { return Output && Output->Name ? Output->Name : ""; }

int32_t TNoiseAnalysis::SetParam(TAbstractCircuit*, int32_t id, TAbstractValue* value) {
  if (!value) return rcBadParameter;
  switch (id) {
    case 1: Output = value->AsNode(); return rcOk;
    case 2: OutputRef = value->AsNode(); return rcOk;
    case 3: Input = value->AsUid(); return rcOk;
    case 4: return Frequencies.SetStart(value->AsReal());
    case 5: return Frequencies.SetStop(value->AsReal());
    case 6: Frequencies.NumSteps = value->AsInteger(); return rcOk;
    case 7: PointsPerSummary = value->AsInteger(); return rcOk;
    case 8:
    case 9:
    // Ids 8, 9 and 10 become step types 1, 2 and 3, and AskParam applies the same offset.
    case 10: Frequencies.StepType = id - 7; return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TNoiseAnalysis::AskParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  switch (id) {
    case 1: value = std::make_unique<TNodeValue>(Output); return rcOk;
    case 2: value = std::make_unique<TNodeValue>(OutputRef); return rcOk;
    case 3: value = std::make_unique<TUidValue>(Input); return rcOk;
    case 4: value = std::make_unique<TRealValue>(Frequencies.StartFrequency); return rcOk;
    case 5: value = std::make_unique<TRealValue>(Frequencies.StopFrequency); return rcOk;
    case 6: value = std::make_unique<TIntegerValue>(Frequencies.NumSteps); return rcOk;
    case 7: value = std::make_unique<TIntegerValue>(PointsPerSummary); return rcOk;
    case 8:
    case 9:
    case 10: value = std::make_unique<TIntegerValue>(Frequencies.StepType == id - 7 ? 1 : 0); return rcOk;
    default: return rcBadParameter;
  }
}

void TNoiseAnalysis::GetChartAxis(TChartAxis& axis) const { Frequencies.GetChartAxis(axis); }

// Voltage sources are tried first, and the first instance of that name decides: if it has no AC
// value the check fails without looking at the current sources. The AC value is required because
// this source drives the solution from which Sweep takes the gain.
int32_t TNoiseAnalysis::CheckInputSource(TAbstractCircuit* circuit) const {
  const char* name = Input ? Input : "";
  for (const char* typeName : {"Vsource", "Isource"}) {
    int32_t type = FindDeviceTypeNoCase(typeName);
    TAbstractDeviceInstance* instance = nullptr;
    if (type < 0 || circuit->FindInstance(type, instance, nullptr, nullptr, name) != 0 || !instance) continue;
    const auto* source = dynamic_cast<const TSourceInstance*>(instance);
    if (source && source->GetAcGiven()) return rcOk;
    NoAcValue();
    return rcAcInputNotFound;
  }
  if (const TFrontEndOps* ops = FrontEnd())
    ops->ErrorReport(ErrWarning, 0, "Noise input source %s not in circuit", name);
  return rcNotFound;
}

int32_t TNoiseAnalysis::PrepareSmallSignal(TAbstractCircuit* circuit) {
  const uint32_t uic = circuit->GetMode() & MODEUIC;
  if (int32_t code = SolveDcOperatingPoint(circuit, MODEDCOP, circuit->GetDcMaxIter())) return code;
  // The devices store their small-signal parameters at the operating point.
  circuit->SetMode(uic | MODEDCOP | MODEINITSMSIG);
  return circuit->Load();
}

// Data is created before anything can fail, and Run passes a failure on to Abandon, which releases
// whatever was set up by then.
int32_t TNoiseAnalysis::OpenSweep(TAbstractCircuit* circuit) {
  Data = std::make_unique<TNoiseData>();
  Data->Frequency = Frequencies.StartFrequency;
  char* reference = nullptr;
  if (int code = NewUniqueName(circuit, reference, nullptr, nullptr, 32, "frequency")) return code;
  // BeginPlot below takes the plot count and name list from Data, so the devices' open call has to
  // come first.
  if (int32_t code = circuit->Noise(NoiseDensityMode, NoiseOpen, Data.get())) return code;
  TRunDesc* plot = nullptr;
  if (int code =
          BeginPlot(circuit, this, kPlotName, reference, OutputReal, Data->PlotCount, Data->NameList, OutputReal, plot))
    return code;
  Data->Plot = plot;
  if (Frequencies.Logarithmic()) SetAttributes(plot, nullptr, AttrLogScale, nullptr);
  return rcOk;
}

// The name list and output vector come from the engine heap and need EngineFree; resetting Data
// alone would not release them. Without Data only the code is passed through.
int32_t TNoiseAnalysis::Abandon(int32_t code) {
  if (Data) {
    DiscardPlot(Data->Plot);
    EngineFree(Data->NameList);
    EngineFree(Data->OutputVector);
    Data.reset();
  }
  return code;
}

// After the close call the plot and both arrays are no longer this job's to free, so their
// pointers are cleared instead of released as in Abandon. A failure passed in takes precedence
// over the result of the close.
int32_t TNoiseAnalysis::CloseSweep(TAbstractCircuit* circuit, int32_t code) {
  const int32_t closed = circuit->Noise(NoiseDensityMode, NoiseClose, Data.get());
  Data->Plot = nullptr;
  Data->NameList = nullptr;
  Data->OutputVector = nullptr;
  Data.reset();
  return code ? code : closed;
}

int32_t TNoiseAnalysis::Run(TAbstractCircuit* circuit, bool restart) {
  TPercentScope progress(100);
  TCodeModelRunInfo& cm = CodeModelRunInfo();
  cm.AnalysisType = cmAnalysisDC;
  cm.AnalysisInit = true;
  if (int32_t code = CheckInputSource(circuit)) return code;
  // Lives until Run returns, so it spans both the opening of the plot and the whole sweep.
  TSaveListsAside saves;

  int32_t index = 0;
  double frequency = Frequencies.StartFrequency;
  // A pause before the first frequency saves index 0, which reads as nothing to resume. The run
  // then starts over, and no computed point is lost.
  if (SavedStepIndex != 0.0 && !restart && Data) {
    index = static_cast<int32_t>(std::trunc(SavedStepIndex));
    // The frequency is worked out again from the step index, while the noise totals have to be put
    // back from their saved copies.
    frequency = Frequencies.FrequencyAt(index);
    SavedStepIndex = 0.0;
    Data->OutputNoise = SavedOutputNoise;
    Data->InputNoise = SavedInputNoise;
  } else {
    // OpenSweep replaces Data, so what a paused sweep still holds must be released before that.
    Abandon(0);
    SavedStepIndex = 0.0;
    // The linear step count is the number of frequencies between the bounds;
    // none or a negative count is one interval.
    if (int32_t code = Frequencies.Begin(std::max(Frequencies.NumSteps, 0) + 1.0, circuit->GetRelTol())) return code;
    if (int32_t code = PrepareSmallSignal(circuit)) return code;
    if (int32_t code = OpenSweep(circuit)) return Abandon(code);
    // Makes the first frequency step 0, so no interval is counted below the start frequency.
    Data->LastFrequency = frequency;
  }
  cm.AnalysisInit = true;
  cm.AnalysisType = cmAnalysisAC;
  return Sweep(circuit, frequency, index);
}

int32_t TNoiseAnalysis::Sweep(TAbstractCircuit* circuit, double frequency, int32_t index) {
  // Abandon and CloseSweep destroy the object behind this reference, so nothing may use it after
  // either call.
  TNoiseData& data = *Data;
  const uint32_t uic = circuit->GetMode() & MODEUIC;
  const int32_t out = Equation(Output), ref = Equation(OutputRef);
  while (Frequencies.Covers(frequency)) {
    if (ShouldStop()) {
      // The index belongs to the frequency about to be solved, so a resumed sweep neither skips
      // nor repeats a point.
      SavedStepIndex = index;
      SavedOutputNoise = data.OutputNoise;
      SavedInputNoise = data.InputNoise;
      return rcPauseRequested;
    }
    circuit->SetOmega(2.0 * std::numbers::pi * frequency);
    circuit->SetMode(uic | MODEAC);
    if (int32_t code = NIacIter(circuit)) return Abandon(code);
    const double* re = circuit->GetRhsOld();
    const double* im = circuit->GetIrhsOld();
    const double gainReal = re[out] - re[ref], gainImag = im[out] - im[ref];
    // A gain of 3 + 4j has the square 25, giving 0.04. The floor limits the inverse to 1e20 when
    // the output does not respond at all, where the division would otherwise be by 0.
    data.InverseGainSquared = 1.0 / std::fmax(gainReal * gainReal + gainImag * gainImag, 1e-20);
    data.LnInverseGain = std::log(data.InverseGainSquared);
    data.Frequency = frequency;
    data.FrequencyStep = frequency - data.LastFrequency;
    // The floor keeps the logarithm finite at a frequency of 0.
    data.LnFrequency = std::log(std::fmax(frequency, 1e-38));
    data.LnLastFrequency = std::log(std::fmax(data.LastFrequency, 1e-38));
    data.LnFrequencyStep = data.LnFrequency - data.LnLastFrequency;
    // With 5 points per summary the flag is set at indices 0, 5, 10 and so on. A setting of 0
    // turns summaries off and must be tested first, before it becomes the divisor.
    data.SummaryFlag = PointsPerSummary != 0 && index % PointsPerSummary == 0 ? ~0u : 0u;
    data.OutputNumber = 0;
    NIniter(circuit, out, ref);
    if (int32_t code = circuit->Noise(NoiseDensityMode, NoiseCalculate, &data)) return Abandon(code);
    // Moved on only after the noise calculation, which is handed the interval from the previous
    // frequency to this one.
    data.LastFrequency = frequency;
    Frequencies.ReportProgress(frequency);
    if (!Frequencies.Advance(frequency)) break;
    // Advanced together with the frequency, so that FrequencyAt(index) finds the same point after
    // a pause.
    ++index;
    // A stop from the pump still goes through CloseSweep, so the sweep ends as a completed one
    // does.
    if (EnginePump()) break;
  }
  return CloseSweep(circuit, 0);
}
