/*
 * Steps one or two nested quantities and solves an operating point for each combination. SetParam
 * fills Levels, and Run checks them, lets StartLevels save and replace the swept values, loops
 * over SolvePoint and puts the values back with RestoreLevels. The position of the sweep is the
 * swept quantity itself, read back through PresentValue, so changing that source or the
 * temperature during a run moves the sweep. A pause leaves the swept values in the circuit, and
 * Plot and SavedLevelIndex let the next Run go on from there.
 */
#include "AnalDC.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "AnalysisRun.h"
#include "CKTop.h"
#include "EVTop.h"
#include "EngineReferences.h"
#include "KestraAPI.h"
#include "NIiter.h"
#include "Outitf.h"
#include "TCodeModelRunInfo.h"
#include "TEvtCircuitData.h"
#include "TValue.h"
#include "runtime/EnginePump.h"
#include "runtime/EngineRunState.h"

#include "ResultCodes.h"
#include "SourceInstance.h"
#include "TAbstractCircuit.h"
#include "TAbstractValue.h"

namespace {
// The ids carry the meaning, not the order of the rows. Each level has five consecutive ids in the
// order start, stop, step, name, type, and the arithmetic in SetParam depends on it.
const TParameterDescriptor kDcParams[] = {
    {"start1", 1, ptReal | ptSet, "starting voltage/current"},
    {"stop1", 2, ptReal | ptSet, "ending voltage/current"},
    {"step1", 3, ptReal | ptSet, "voltage/current step"},
    {"start2", 6, ptReal | ptSet, "starting voltage/current"},
    {"stop2", 7, ptReal | ptSet, "ending voltage/current"},
    {"step2", 8, ptReal | ptSet, "voltage/current step"},
    {"name1", 4, ptInstance | ptSet, "name of source to step"},
    {"name2", 9, ptInstance | ptSet, "name of source to step"},
    {"type1", 5, ptInteger | ptSet, "type of source to step"},
    {"type2", 10, ptInteger | ptSet, "type of source to step"},
};
// Ids of one level, relative to the level's first id (1 and 6).
enum : int32_t { idStart, idStop, idStep, idName, idType, kIdsPerLevel };
}  // namespace

TDcTransferAnalysis::TDcTransferAnalysis() {
  TypeIndex = jtDCTransfer;
  Keyword = "DC";
  Description = "D.C. Transfer curve analysis";
  ParamTable = kDcParams;
  ParamCount = static_cast<int32_t>(std::size(kDcParams));
  Domain = jdSweep;
  DoIc = true;
}

// A sweep paused and never resumed still holds its plot.
TDcTransferAnalysis::~TDcTransferAnalysis() { DiscardPlot(Plot); }

int32_t TDcTransferAnalysis::SetParam(TAbstractCircuit*, int32_t id, TAbstractValue* value) {
  // The range check also guards the index into Levels, which is computed from the id.
  if (!value || id < 1 || id > kLevels * kIdsPerLevel) return rcBadParameter;
  // Id 8, for example, gives level 7 / 5 = 1 and remainder 2, the step of the outer sweep.
  int32_t level = (id - 1) / kIdsPerLevel;
  TSweepLevel& sweep = Levels[level];
  switch ((id - 1) % kIdsPerLevel) {
    case idStart: sweep.Start = value->AsReal(); break;
    case idStop: sweep.Stop = value->AsReal(); break;
    case idStep: sweep.Step = value->AsReal(); break;
    case idName: sweep.Name = value->AsUid(); break;
    case idType: sweep.Kind = value->AsInteger(); break;
  }
  // NestLevel only grows: one parameter of the second level is enough to make the sweep a nested
  // one.
  if (NestLevel < level) NestLevel = level;
  sweep.Given = true;
  return rcOk;
}

namespace {
constexpr const char* kTemperatureName = "Option[TEMP]";

bool Finite(const TDcTransferAnalysis::TSweepLevel& level) {
  return std::isfinite(level.Start) && std::isfinite(level.Stop) && std::isfinite(level.Step);
}
const char* LevelName(const TDcTransferAnalysis::TSweepLevel& level) { return level.Name ? level.Name : ""; }

// The instance of that name among the type's models, in list order.
TAbstractDeviceInstance* FindSource(TAbstractCircuit* circuit, int32_t type, const char* name) {
  TAbstractDeviceModelList* models = circuit->GetModelList(type);
  // A level whose name was never set finds nothing, so StartLevels reports it as a source not in
  // the circuit.
  if (!models || !name) return nullptr;
  for (const auto& model : *models)
    if (model)
      for (const auto& instance : *model->GetInstances())
        if (instance && CiEqual(instance->NameText(), name)) return instance.get();
  return nullptr;
}

// Without a front end the message is dropped; the caller still returns its error code.
void ReportError(const char* format, const char* name) {
  if (const TFrontEndOps* ops = FrontEnd()) ops->ErrorReport(ErrFatal, 0, format, name);
}
}  // namespace

// Run ends a level by comparing its value with the stop, a test that a NaN never passes and that a
// step of 0 never reaches. The step is also the divisor of the point count. Levels above NestLevel
// are not looked at.
int32_t TDcTransferAnalysis::CheckSweep() const {
  for (int32_t i = 0; i <= NestLevel; ++i) {
    const TSweepLevel& level = Levels[i];
    // Either would make a sweep that never ends.
    if (!Finite(level)) {
      ReportError("DCtrCurv: the sweep of %s needs a finite start, stop and step", LevelName(level));
      return rcBadParameter;
    }
    if (level.Step == 0.0) {
      ReportError("DCtrCurv: the step of %s is 0", LevelName(level));
      return rcBadParameter;
    }
  }
  return rcOk;
}

// Kind selects the target, so it and Element must be set before the call. An element that is not a
// source is left alone.
void TDcTransferAnalysis::SetPresentValue(TAbstractCircuit* circuit, int32_t level, double value) {
  TSweepLevel& sweep = Levels[level];
  if (sweep.Kind < 0) {
    circuit->SetVariable("TEMP", value);
    // The devices follow the new temperature.
    circuit->Temperature();
  } else if (auto* source = dynamic_cast<TSourceInstance*>(sweep.Element)) {
    source->SetDc(std::make_unique<TRealValue>(value));
  }
}

int32_t TDcTransferAnalysis::StartLevels(TAbstractCircuit* circuit) {
  const int32_t vsource = FindDeviceTypeNoCase("Vsource"), isource = FindDeviceTypeNoCase("Isource");
  for (int32_t i = 0; i <= NestLevel; ++i) {
    TSweepLevel& level = Levels[i];
    if (level.Name && CiEqual(level.Name, kTemperatureName)) {
      level.Element = nullptr;
      // This is kept in kelvin while TEMP is in degrees Celsius, so RestoreLevels subtracts
      // 273.15: a saved 300.15 goes back as 27.
      level.SavedValue = circuit->GetTemp();
      level.SavedGiven = false;
      level.Kind = -1;
      SetPresentValue(circuit, i, level.Start);
      continue;
    }
    int32_t type = vsource;
    TAbstractDeviceInstance* found = FindSource(circuit, vsource, level.Name);
    // Voltage sources are searched first and win over a current source of the same name. The
    // assignment in the argument records which type is being searched.
    if (!found) found = FindSource(circuit, type = isource, level.Name);
    auto* source = dynamic_cast<TSourceInstance*>(found);
    if (!source) {
      ReportError("DCtrCurv: source %s not in circuit", LevelName(level));
      return rcNoSuchDeviceType;
    }
    level.Element = source;
    // The old value and flag are read before SetPresentValue and SetDcGiven overwrite them. A
    // source without a DC value is saved as 0.
    level.SavedValue = source->GetDc() ? source->GetDc()->AsReal() : 0.0;
    level.SavedGiven = source->GetDcGiven();
    level.Kind = type;
    SetPresentValue(circuit, i, level.Start);
    source->SetDcGiven(true);
  }
  return rcOk;
}

void TDcTransferAnalysis::RestoreLevels(TAbstractCircuit* circuit) {
  for (int32_t i = 0; i <= NestLevel; ++i) {
    TSweepLevel& level = Levels[i];
    if (level.Kind < 0) {
      SetPresentValue(circuit, i, level.SavedValue - 273.15);
    } else if (auto* source = dynamic_cast<TSourceInstance*>(level.Element)) {
      SetPresentValue(circuit, i, level.SavedValue);
      source->SetDcGiven(level.SavedGiven);
    }
  }
}

// Solves at the present swept values. Plain Newton iteration goes first because the previous point
// is usually a close start; the full operating-point search is the fallback when it fails.
int32_t TDcTransferAnalysis::SolvePoint(TAbstractCircuit* circuit) {
  const uint32_t base = (circuit->GetMode() & MODEUIC) | MODEDCTRANCURVE;
  const uint32_t first = base | MODEINITJCT, next = base | MODEINITFLOAT;
  if (!HasEventInstances(circuit)) {
    int32_t code = NewtonIterate(circuit, circuit->GetDcTrcvMaxIter());
    if (code) code = SolveOperatingPoint(circuit, first, next, circuit->GetDcMaxIter());
    return code;
  }
  // Event-driven instances see the inner sweep value as their step time.
  const double stepTime = PresentValue(circuit, 0);
  CodeModelRunInfo().EventStepTime = stepTime;
  if (FirstPoint) {
    int32_t code = MixedModeOperatingPoint(circuit, first, next, circuit->GetDcMaxIter(), 1);
    if (code == 0) SaveEventNodeValues(circuit, 1, stepTime);
    return code;
  }
  int32_t code = NewtonIterate(circuit, circuit->GetDcTrcvMaxIter());
  // The hybrid instances react to the new analogue solution. If that changes event outputs, the
  // solution no longer fits them, so both sides are solved together again, as they are when Newton
  // failed. Event values are saved only on that path.
  CallHybridInstances(circuit);
  if (code || circuit->GetEventData()->OutputQueue.Changed.Count > 0) {
    code = MixedModeOperatingPoint(circuit, first, next, circuit->GetDcMaxIter(), 0);
    if (code == 0) SaveEventNodeValues(circuit, 1, stepTime);
  }
  return code;
}

// Sends only the increase since the last report. With 11 points and a counter of 5, 45.45 rounds
// to 45. In a nested sweep the counter also advances on the passes that end a level, so it can
// exceed the total; hence the cap at 100.
void TDcTransferAnalysis::ReportProgress() {
  if (LastPercent == 100) return;
  // A total of 0 or below gives no percentage rather than a division by 0.
  const int32_t percent = std::min(RoundCount(PointCounter * 100.0 / PointTotal), 100);
  if (percent <= LastPercent) return;
  SimApiPercentUpdate(percent - LastPercent);
  LastPercent = percent;
}

int32_t TDcTransferAnalysis::Run(TAbstractCircuit* circuit, bool restart) {
  TPercentScope progress(100);
  int32_t level = 0;
  // The restored position needs both a saved level and the plot it was writing to; otherwise
  // everything is set up anew.
  const bool resume = !restart && SavedLevelIndex >= 0 && Plot;
  if (resume) {
    level = SavedLevelIndex;
  } else {
    DiscardPlot(Plot);
    Plot = nullptr;
    if (int32_t code = CheckSweep()) return code;
    const TSweepLevel& inner = Levels[0];
    const TSweepLevel& outer = Levels[1];
    circuit->SetTime(0.0);
    circuit->SetDelta(inner.Step);
    circuit->SetMode((circuit->GetMode() & MODEUIC) | MODEDCTRANCURVE | MODEINITJCT);
    circuit->SetOrder(1);
    PointCounter = 0;
    LastPercent = 0;
    // Both ends count: 0 to 5 in steps of 1 is 6 points. A nested sweep multiplies the counts of
    // its two levels.
    double total = RoundCount((inner.Stop - inner.Start) / inner.Step + 1);
    if (NestLevel == 1 && outer.Step != 0.0) total *= RoundCount((outer.Stop - outer.Start) / outer.Step + 1);
    PointTotal = RoundCount(total);
    for (int32_t i = 0; i < CircuitHistory; ++i) circuit->SetDeltaOld(i, inner.Step);
    if (int32_t code = StartLevels(circuit)) return code;
    BeginCodeModelDcAnalysis();
    if (int32_t code = BeginNodePlot(circuit, this, "sweep", Plot)) return code;
    FirstPoint = true;
  }
  SavedLevelIndex = -1;
  const uint32_t uic = circuit->GetMode() & MODEUIC;
  // Works like an odometer. With inner 0 to 1 by 1 and outer 0 to 5 by 5 it solves inner 0, 1 at
  // outer 0. Inner 2 then ends level 0, outer steps to 5, inner returns to 0 and the pair repeats.
  // Outer 10 ends level 1, and the loop with it.
  for (;;) {
    const TSweepLevel& current = Levels[level];
    const double sign = current.Step < 0 ? -1.0 : 1.0;
    // The half step of margin keeps rounding in the repeated additions from dropping the last
    // point: 0 to 1 by 0.1 ends beyond 1.05. The sign turns the test round for a falling sweep, so
    // 5 to 0 by -1 ends below -0.5.
    if (sign * PresentValue(circuit, level) > sign * (current.Stop + current.Step / 2)) {
      ++level;
      FirstPoint = true;
      circuit->SetMode(uic | MODEDCTRANCURVE | MODEINITJCT);
      // This must leave before the step below, which would index Levels beyond the last level in
      // use.
      if (level > NestLevel) break;
    } else {
      // Does nothing while only the inner level moves. After an outer step it returns the faster
      // level to its start.
      for (int32_t below = 0; below < level; ++below) SetPresentValue(circuit, below, Levels[below].Start);
      level = 0;
      RotateStates(circuit);
      if (int32_t code = SolvePoint(circuit)) {
        // The swept values stay where the failure left them.
        DiscardPlot(Plot);
        Plot = nullptr;
        return code;
      }
      circuit->SetMode(uic | MODEDCTRANCURVE | MODEINITPRED);
      const double scale = PresentValue(circuit, 0);
      circuit->SetTime(scale);
      OutputRealPoint(circuit, Plot, scale);
      ReportProgress();
      // True at the first point of each inner sweep, not just of the run, because the end of a
      // level sets the flag again.
      if (FirstPoint) {
        FirstPoint = false;
        CopyState(circuit, 0, 1);
      }
    }
    SetPresentValue(circuit, level, PresentValue(circuit, level) + Levels[level].Step);
    // The value has already been stepped, so a resumed run goes straight to the next point. The
    // level is saved because an outer step may still have its end test and the inner restart ahead
    // of it.
    if (ShouldStop()) {
      SavedLevelIndex = level;
      return rcPauseRequested;
    }
    ++PointCounter;
    // A stop here still restores the swept values and keeps the points already written.
    if (EnginePump()) break;
  }
  RestoreLevels(circuit);
  EndPlot(Plot);
  Plot = nullptr;
  return rcOk;
}

void TDcTransferAnalysis::GetChartAxis(TChartAxis& axis) const {
  const TSweepLevel& inner = Levels[0];
  axis.Name = LevelName(inner);
  axis.Minimum = inner.Start;
  axis.Maximum = inner.Stop;
  axis.Scale = 0;
  // A temperature sweep's scale is in degrees Celsius, not amperes.
  const bool temperature = CiEqual(axis.Name.c_str(), kTemperatureName);
  const bool voltage = !axis.Name.empty() && (axis.Name[0] == 'V' || axis.Name[0] == 'v');
  axis.Unit.assign(1, temperature ? 'C' : voltage ? 'V' : 'A');
}

// Returns 0 when there is no circuit to ask for the temperature, no source, or a source without a
// DC value.
double TDcTransferAnalysis::PresentValue(TAbstractCircuit* circuit, int32_t level) const {
  const TSweepLevel& sweep = Levels[level];
  if (sweep.Kind < 0) {
    bool found = false;
    return circuit ? circuit->GetVariableValue("TEMP", found) : 0.0;
  }
  auto* source = dynamic_cast<TSourceInstance*>(sweep.Element);
  return source && source->GetDc() ? source->GetDc()->AsReal() : 0.0;
}
