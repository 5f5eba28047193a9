/*
 * Carries a circuit from its operating point to the final time in steps of varying length. Init
 * puts the job's times, limits and mode into the circuit and has to come before Run, which reads
 * them from there. Run starts afresh through StartRun or resumes a paused run, then cycles through
 * AcceptPoint, ChooseStep and SolveTrials until one of them gives back a result. Time, step, mode,
 * order and state vectors live in the circuit and so survive a pause, as does the plot in the job.
 * What one call needs beyond that is in TRun, built anew each time.
 */
#include "AnalTRAN.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "AnalysisRun.h"
#include "EVTop.h"
#include "EVTsetup.h"
#include "EventQueues.h"
#include "KestraAPI.h"
#include "NIcomcof.h"
#include "NIiter.h"
#include "Outitf.h"
#include "ResultCodes.h"
#include "RunClock.h"
#include "TAbstractCircuit.h"
#include "TAbstractStatistics.h"
#include "TCodeModelRunInfo.h"
#include "TConvergenceAidData.h"
#include "TValue.h"
#include "math/Breakpoints.h"
#include "runtime/EngineHeap.h"
#include "runtime/EnginePump.h"
#include "runtime/EngineRunState.h"

namespace {
// The analysis parameters by id.
enum TTranParam : int32_t { tranStart = 1, tranStop, tranStep, tranMax, tranUic };

const TParameterDescriptor kTranParams[] = {
    {"tstart", tranStart, ptReal | ptSet, "starting time"},     {"tstop", tranStop, ptReal | ptSet, "ending time"},
    {"tstep", tranStep, ptReal | ptSet, "time step"},           {"tmax", tranMax, ptReal | ptSet, "maximum time step"},
    {"uic", tranUic, ptFlag | ptSet, "use initial conditions"},
};

// Stands for "no temporary breakpoint": a time far beyond the run, so that the comparisons with
// time + delta need no separate flag.
constexpr double kNoBreakpoint = 1e30;

// Kept outside the job and TRun, so the value is still there when a paused run is resumed with a
// new TRun.
struct TTransientState {
  double LastOutputTime = 0.0;
};
TTransientState transientState;

// What the statistics accumulate from one call of the run.
struct TStatisticsStart {
  double Seconds = 0, Decomposition = 0, Solve = 0;
  int32_t Iterations = 0;

  // Notes the running totals, so that Add can later credit only the difference to the transient
  // analysis. Add belongs after a Take, once per call of the run; a second Add would count the
  // same work twice.
  void Take(TAbstractStatistics* s) {
    Seconds = ElapsedSeconds();
    Iterations = s->GetTotalIterations();
    Decomposition = s->GetDecompTime();
    Solve = s->GetSolveTime();
  }
  void Add(TAbstractStatistics* s) const {
    s->AddTransientTime(ElapsedSeconds() - Seconds);
    s->AddTransientIterations(s->GetTotalIterations() - Iterations);
    s->AddTransientDecompTime(s->GetDecompTime() - Decomposition);
    s->AddTransientSolveTime(s->GetSolveTime() - Solve);
  }
};

// Two entries: the start and the final time.
void ResetBreakpoints(TAbstractCircuit* circuit) {
  // The pointer and the count are cleared before the new table is requested, so the circuit does
  // not refer to freed memory in between.
  EngineFree(circuit->GetBreaks());
  circuit->SetBreaks(nullptr);
  circuit->SetBreakCount(0);
  auto* table = static_cast<double*>(EngineAlloc(2 * sizeof(double)));
  table[0] = 0.0;
  table[1] = circuit->GetFinalTime();
  circuit->SetBreaks(table);
  circuit->SetBreakCount(2);
}

// The time-point list is kept only for the lossy lines, which read it.
void ResetTimePoints(TAbstractCircuit* circuit, double listStep) {
  EngineFree(circuit->GetTimePoints());
  circuit->SetTimePoints(nullptr);
  circuit->SetSizeIncrement(10);
  // RecordTimePoint advances the index before it stores, so -1 makes the first point land in entry
  // 0.
  circuit->SetTimeIndex(-1);
  // An estimate of the points to come: a final time of 1e-3 with a listStep of 1e-5 gives 100.5,
  // cut to 100. RecordTimePoint enlarges the list when more points arrive.
  const int32_t size = RoundCount(std::trunc(circuit->GetFinalTime() / listStep + 0.5));
  circuit->SetTimeListSize(size);
  int32_t ltra = FindDeviceTypeNoCase("LTRA");
  TAbstractDeviceModelList* models =
      ltra >= 0 && ltra < circuit->GetModelListCount() ? circuit->GetModelList(ltra) : nullptr;
  // Without an LTRA model the pointer stays null, and RecordTimePoint takes that as "keep no
  // list".
  if (models && models->Count() > 0 && size > 0)
    circuit->SetTimePoints(static_cast<double*>(EngineAlloc(static_cast<std::size_t>(size) * sizeof(double))));
}
}  // namespace

void ResetLastOutputTime() { transientState.LastOutputTime = 0.0; }

int32_t RecordTimePoint(TAbstractCircuit* circuit, double listStep) {
  double* points = circuit->GetTimePoints();
  if (!points) return rcOk;
  const int32_t index = circuit->GetTimeIndex() + 1;
  if (index >= circuit->GetTimeListSize()) {
    // Grows by the points still expected, but at least by the increment. With 6e-4 left to run, a
    // listStep of 1e-5 and an increment of 10, it grows by 60. The increment itself then rises by
    // the factor 1.4, from 10 to 14.
    int32_t more = std::max(circuit->GetSizeIncrement(),
                            RoundCount(std::trunc((circuit->GetFinalTime() - circuit->GetTime()) / listStep + 0.5)));
    int32_t size = circuit->GetTimeListSize() + more;
    points = static_cast<double*>(EngineRealloc(points, static_cast<std::ptrdiff_t>(size) * sizeof(double)));
    // The circuit's pointer, size and index are changed only after this test, so a failure leaves
    // them describing the old list.
    if (!points) return rcOutOfMemory;
    circuit->SetTimePoints(points);
    circuit->SetTimeListSize(size);
    circuit->SetSizeIncrement(RoundCount(std::trunc(circuit->GetSizeIncrement() * 1.4)));
  }
  circuit->SetTimeIndex(index);
  points[index] = circuit->GetTime();
  return rcOk;
}

TTransientAnalysis::TTransientAnalysis() {
  TypeIndex = jtTransient;
  Keyword = "TRAN";
  Description = "Transient analysis";
  ParamTable = kTranParams;
  ParamCount = static_cast<int32_t>(std::size(kTranParams));
  Domain = jdTime;
  DoIc = true;
}

int32_t TTransientAnalysis::SetParam(TAbstractCircuit*, int32_t id, TAbstractValue* value) {
  if (!value) return rcBadParameter;
  switch (id) {
    case tranStart: StartTime = value->AsReal(); return rcOk;
    case tranStop: FinalTime = value->AsReal(); return rcOk;
    case tranStep: Step = value->AsReal(); return rcOk;
    case tranMax: MaxStep = value->AsReal(); return rcOk;
    case tranUic:
      // A nonzero value sets the bit; zero changes nothing.
      if (value->AsInteger() != 0) Mode |= MODEUIC;
      return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TTransientAnalysis::AskParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  switch (id) {
    case tranStart: value = std::make_unique<TRealValue>(StartTime); return rcOk;
    case tranStop: value = std::make_unique<TRealValue>(FinalTime); return rcOk;
    case tranStep: value = std::make_unique<TRealValue>(Step); return rcOk;
    case tranMax: value = std::make_unique<TRealValue>(MaxStep); return rcOk;
    case tranUic: value = std::make_unique<TIntegerValue>((Mode & MODEUIC) ? 1 : 0); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TTransientAnalysis::Init(TAbstractCircuit* circuit) {
  circuit->SetFinalTime(FinalTime);
  circuit->SetStep(Step);
  circuit->SetInitTime(StartTime);
  double maxStep = MaxStep;
  // Zero means that no maximum was given. The default is a fiftieth of the span from start to end,
  // or the time step if that is smaller: 0 to 1e-3 with a step of 1e-5 gives min(2e-5, 1e-5) =
  // 1e-5.
  if (maxStep == 0.0) {
    maxStep = (FinalTime - StartTime) / 50.0;
    if (Step < maxStep) maxStep = Step;
  }
  circuit->SetMaxStep(maxStep);
  // The length at which SolveTrials regards a step as collapsed; a maximum step of 1e-5 makes it
  // 1e-14.
  circuit->SetDelMin(1e-9 * maxStep);
  circuit->SetMode(Mode);
  return rcOk;
}

void TTransientAnalysis::GetChartAxis(TChartAxis& axis) const {
  axis.Name = "Time";
  axis.Minimum = StartTime;
  axis.Maximum = FinalTime;
  axis.Scale = 0;
  axis.Unit.assign(1, 's');  // a one-letter literal trips g++ 12's -Wrestrict
}

// A paused run that is never resumed still owns its plot here. After a normal end or a failure the
// pointer is null and nothing is freed.
TTransientAnalysis::~TTransientAnalysis() { DiscardPlot(Plot); }

int32_t TTransientAnalysis::Abandon(int32_t code) {
  DiscardPlot(Plot);
  // Cleared so that the destructor does not free the plot a second time.
  Plot = nullptr;
  return code;
}

// One call of the run: the circuit's figures it reads once, and what the
// steps carry from one point to the next.
struct TTransientAnalysis::TRun {
  // Uic is kept apart because the later SetMode calls replace the whole mode and have to put this
  // bit back in.
  explicit TRun(TAbstractCircuit* c)
      : Circuit(c),
        Statistics(c->GetStatistics()),
        Cm(CodeModelRunInfo()),
        Aid(c->GetEnhancementData()),
        Uic(c->GetMode() & MODEUIC),
        EndTime(c->GetFinalTime()),
        StepLimit(c->GetMaxStep()),
        DelMin(c->GetDelMin()),
        ListStep(std::max(c->GetStep(), StepLimit)) {}

  TAbstractCircuit* Circuit;
  TAbstractStatistics* Statistics;
  TCodeModelRunInfo& Cm;
  TConvergenceAidData* Aid;
  const uint32_t Uic;
  // The order of declaration matters: ListStep is initialised from StepLimit, which therefore has
  // to stand before it.
  const double EndTime, StepLimit, DelMin, ListStep;
  // FirstPoint and SecondPoint count from the start of this call, so a resumed run has them
  // afresh. FirstTime is set by StartRun alone and lasts until the first step from time 0 is
  // accepted.
  bool FirstPoint = true, SecondPoint = false, FirstTime = false;
  double PreviousTime = 0.0, PreviousStep = 0.0, PreviousTrialStep = 0.0;
  int32_t LastPercent = 0;
  TStatisticsStart Start;
};

int32_t TTransientAnalysis::Run(TAbstractCircuit* circuit, bool restart) {
  TPercentScope progress(100);
  TRun run(circuit);
  bool accept;
  // A circuit still at time 0 has nothing to resume, so it starts afresh even when no restart was
  // asked for.
  if (!restart && circuit->GetTime() != 0.0) {
    // A paused run goes on from where it stopped.
    run.Start.Take(run.Statistics);
    if (circuit->GetMinBreak() == 0.0) circuit->SetMinBreak(5e-5 * run.StepLimit);
    // The present point went through AcceptPoint before the pause; accepting it again would record
    // and output it twice.
    accept = false;
  } else {
    if (int32_t code = StartRun(run)) return code;
    accept = true;
  }
  for (;;) {
    if (accept)
      if (std::optional<int32_t> end = AcceptPoint(run)) return *end;
    accept = true;
    if (std::optional<int32_t> end = ChooseStep(run)) return *end;
    if (std::optional<int32_t> end = SolveTrials(run)) return *end;
  }
}

int32_t TTransientAnalysis::StartRun(TRun& run) {
  TAbstractCircuit* circuit = run.Circuit;
  TCodeModelRunInfo& cm = run.Cm;
  // With an end time of 1e-3 and a time step of 1e-5 this is min(2e-5, 1e-5) / 10 = 1e-6.
  // ChooseStep shortens it further, because time 0 is itself a breakpoint.
  const double firstStep = std::min(run.EndTime / 50.0, circuit->GetStep()) / 10.0;
  ResetTimePoints(circuit, run.ListStep);
  ResetBreakpoints(circuit);
  if (circuit->GetMinBreak() == 0.0) circuit->SetMinBreak(10.0 * run.DelMin);
  cm.AnalysisType = cmAnalysisDC;
  cm.AnalysisInit = true;
  // Points of an earlier run in this engine run are no reason to hold
  // back this run's points.
  ResetLastOutputTime();
  if (int32_t code = BeginNodePlot(circuit, this, "time", Plot)) return code;
  circuit->SetTime(0.0);
  circuit->SetDelta(0.0);
  circuit->SetBreakFlag(1);
  run.FirstTime = true;
  // The end of the ramp goes into the breakpoint table, so that ChooseStep can end a step there.
  if (run.Aid && run.Aid->RampTime > 0)
    if (int32_t code = InsertBreakpoint(circuit, run.Aid->RampTime)) return Abandon(code);
  if (int32_t code = SolveDcOperatingPoint(circuit, MODETRANOP, circuit->GetDcMaxIter())) return Abandon(code);
  // The record said DC while the operating point was solved; from here on code models see a
  // transient analysis.
  cm.AnalysisInit = true;
  cm.AnalysisType = cmAnalysisTransient;
  cm.TemporaryBreakpoint = kNoBreakpoint;
  cm.LastTemporaryBreakpoint = kNoBreakpoint;
  run.Statistics->AddTransientPoints(1);
  circuit->SetOrder(1);
  // There are no past steps yet, so the whole history is filled with the maximum step.
  for (int32_t i = 0; i < CircuitHistory; ++i) circuit->SetDeltaOld(i, run.StepLimit);
  circuit->SetDelta(firstStep);
  circuit->SetSaveDelta(run.EndTime / 50.0);
  circuit->SetMode(run.Uic | MODETRAN | MODEINITTRAN);
  circuit->SetAg(0, 0.0);
  circuit->SetAg(1, 0.0);
  // Vector 1 stands for the previous point. Having none, it begins with the operating point's
  // states.
  CopyState(circuit, 0, 1);
  // Taken after the operating point, whose time and iterations are thus left out of the transient
  // figures.
  run.Start.Take(run.Statistics);
  return rcOk;
}

std::optional<int32_t> TTransientAnalysis::AcceptPoint(TRun& run) {
  TAbstractCircuit* circuit = run.Circuit;
  TAbstractStatistics* statistics = run.Statistics;
  if (int32_t code = RecordTimePoint(circuit, run.ListStep)) {
    run.Start.Add(statistics);
    return Abandon(code);
  }
  const double time = circuit->GetTime();
  int32_t code = circuit->Accept();
  // The comparison is strict on purpose: a breakpoint equal to the present time stays in the
  // table, because ChooseStep recognises by it that the run stands on a corner.
  if (circuit->GetBreaks()[0] < time) ClearFirstBreakpoint(circuit);
  statistics->AddAcceptedPoints(1);
  circuit->SetBreakFlag(0);
  if (code) {
    run.Start.Add(statistics);
    return Abandon(code);
  }
  // True when the step came out shorter than was proposed at the last point. From 4e-6 with a
  // proposed 1e-6, an arrival at 4.5e-6 lies below 4.999e-6 and counts as cut.
  const bool cut = !run.FirstPoint && time < run.PreviousTime + 0.999 * run.PreviousStep;
  run.PreviousTime = time;
  run.PreviousStep = std::min(run.StepLimit, circuit->GetDelta());
  if (time >= transientState.LastOutputTime || run.FirstPoint || run.SecondPoint || cut) {
    // Points before the start time are solved like the others but not output. The flags and
    // LastOutputTime move on for them all the same.
    if (time >= circuit->GetInitTime()) OutputRealPoint(circuit, Plot, time);
    run.SecondPoint = run.FirstPoint;
    run.FirstPoint = false;
    transientState.LastOutputTime = time;
    // At 2.5e-4 of a run from 0 to 1e-3 this is 25. Before the start time it is negative and
    // reports nothing, and RoundCount turns the result of a zero span into 0.
    const int32_t percent = std::min(RoundCount((time - StartTime) * 100.0 / (FinalTime - StartTime)), 100);
    if (percent > run.LastPercent && run.LastPercent != 100) {
      // The progress call receives the increase since the last report, not the total.
      SimApiPercentUpdate(percent - run.LastPercent);
      run.LastPercent = percent;
    }
  }
  if (HasEventInstances(circuit)) AcceptEventTimepoint(circuit, time);
  statistics->SetIterationMark(statistics->GetTotalIterations());
  // The end is met within MinBreak rather than exactly, since the time is a sum of rounded steps.
  // A true result from EnginePump ends the run in the same way, with its plot properly closed.
  if (EnginePump() || std::fabs(time - run.EndTime) < circuit->GetMinBreak()) {
    EndPlot(Plot);
    Plot = nullptr;
    circuit->SetCurrentAnalysis(0);
    run.Start.Add(statistics);
    return rcOk;
  }
  // A pause keeps the plot and leaves the analysis marked as in progress, so that a later Run
  // without restart can go on from this point.
  if (ShouldStop()) {
    circuit->SetCurrentAnalysis(kTransientInProgress);
    run.Start.Add(statistics);
    return rcPauseRequested;
  }
  return std::nullopt;
}

std::optional<int32_t> TTransientAnalysis::ChooseStep(TRun& run) {
  // Never past the maximum, and landing on breakpoints.
  TAbstractCircuit* circuit = run.Circuit;
  TCodeModelRunInfo& cm = run.Cm;
  const double delMin = run.DelMin;
  double time = circuit->GetTime();
  double delta = std::min(circuit->GetDelta(), run.StepLimit);
  // Exact equality can hold because LastTemporaryBreakpoint is formed by the same sum, time +
  // delta, that SolveTrials uses to advance the time.
  if (time == cm.LastTemporaryBreakpoint) circuit->SetOrder(1);
  double* breaks = circuit->GetBreaks();
  // Past a corner the older points are no guide, so integration restarts at order 1 with a short
  // step. With a saved step of 1e-6 and the next breakpoint 5e-6 away it is at most 1e-7. The
  // floor of twice DelMin keeps this cut alone from looking like a collapsed step. Reading
  // breaks[1] requires a table of at least two entries.
  if (time == breaks[0] || breaks[0] - time <= delMin) {
    circuit->SetOrder(1);
    delta = std::min(delta, 0.1 * std::min(circuit->GetSaveDelta(), breaks[1] - breaks[0]));
    if (run.FirstTime) delta /= 10.0;
    delta = std::max(delta, 2.0 * delMin);
  }
  if (time + delta >= cm.TemporaryBreakpoint) {
    // The uncut step is remembered, as the restart after a breakpoint takes its length from it.
    circuit->SetSaveDelta(delta);
    delta = cm.TemporaryBreakpoint - time;
    cm.LastTemporaryBreakpoint = time + delta;
  } else {
    cm.LastTemporaryBreakpoint = kNoBreakpoint;
  }
  // Drops breakpoints already reached or nearer than MinBreak, which would otherwise force a tiny
  // step. The table is fetched again after each removal.
  while (circuit->GetBreaks()[0] <= time + circuit->GetMinBreak()) {
    const double before = circuit->GetBreaks()[0];
    if (int32_t code = ClearFirstBreakpoint(circuit)) return Abandon(code);
    if (circuit->GetBreaks()[0] == before) break;  // only the final time is left
  }
  breaks = circuit->GetBreaks();
  if (time + delta > breaks[0]) {
    circuit->SetBreakFlag(1);
    circuit->SetSaveDelta(delta);
    delta = breaks[0] - time;
  }
  if (HasEventInstances(circuit)) delta = ProcessDueEvents(run, delta);
  // Shifts from the oldest entry down, so that no step is overwritten before it has been moved.
  for (int32_t i = CircuitHistory - 2; i >= 0; --i) circuit->SetDeltaOld(i + 1, circuit->GetDeltaOld(i));
  circuit->SetDeltaOld(0, delta);
  circuit->SetDelta(delta);
  // Done once per accepted point. The trials in SolveTrials repeat on the same rotated vectors, so
  // a rejected trial must not rotate them again.
  RotateStates(circuit);
  return std::nullopt;
}

// The events due before the end of the step are processed now; a code
// model they call may cut the step to a temporary breakpoint.
double TTransientAnalysis::ProcessDueEvents(TRun& run, double delta) {
  TAbstractCircuit* circuit = run.Circuit;
  TCodeModelRunInfo& cm = run.Cm;
  const double time = circuit->GetTime(), minBreak = circuit->GetMinBreak();
  // At time 0, unless OpAlternation is set, the event part is iterated once before the queue is
  // asked for its next event time.
  if (time == 0.0 && !circuit->GetEventData()->OpAlternation) EventIterate(circuit);
  cm.EventStepTime = EVTntime(circuit);
  // A pass can shorten delta, which also brings the end of this loop closer: events beyond the
  // shortened step stay queued.
  while (time + delta >= cm.EventStepTime) {
    cm.TemporaryBreakpoint = kNoBreakpoint;
    DequeueEvents(circuit, cm.EventStepTime);
    EventIterate(circuit);
    const double first = circuit->GetBreaks()[0];
    if (first < cm.TemporaryBreakpoint && first > time + minBreak) cm.TemporaryBreakpoint = first;
    // The cut must fall inside the step, more than MinBreak ahead, and not before the events just
    // taken from the queue. At time 1e-6 with a step of 1e-6 and events at 1.3e-6, a breakpoint at
    // 1.6e-6 cuts the step to 6e-7, while one at 1.2e-6 is ignored.
    if (time + delta > cm.TemporaryBreakpoint && cm.TemporaryBreakpoint > time + minBreak &&
        cm.TemporaryBreakpoint >= cm.EventStepTime) {
      circuit->SetSaveDelta(delta);
      delta = cm.TemporaryBreakpoint - time;
      cm.LastTemporaryBreakpoint = time + delta;
    }
    cm.EventStepTime = EVTntime(circuit);
  }
  return delta;
}

std::optional<int32_t> TTransientAnalysis::SolveTrials(TRun& run) {
  TAbstractCircuit* circuit = run.Circuit;
  TAbstractStatistics* statistics = run.Statistics;
  TCodeModelRunInfo& cm = run.Cm;
  const uint32_t uic = run.Uic;
  const double delMin = run.DelMin;
  for (;;) {
    // A step that cannot move the time forward (below the time's resolution,
    // or backwards where the stop time lies before the start) is tried again
    // and again and never reaches the end: it fails as a collapsed one.
    if (!(circuit->GetTime() + circuit->GetDelta() > circuit->GetTime())) return StepTooSmall(run);
    circuit->SetCurrentAnalysis(kTransientInProgress);
    run.PreviousTrialStep = circuit->GetDelta();
    circuit->SetTime(circuit->GetTime() + circuit->GetDelta());
    // A retry has a different step from the one ChooseStep stored, and NIcomcof has to see the
    // current one before the solve.
    circuit->SetDeltaOld(0, circuit->GetDelta());
    NIcomcof(circuit);
    // Cleared before the solve, so that a value found afterwards was set during this trial.
    cm.TemporaryBreakpoint = kNoBreakpoint;
    if (run.Aid) run.Aid->LastAttempt = circuit->GetDelta() <= delMin;
    const bool events = HasEventInstances(circuit);
    if (events) cm.EventStepTime = circuit->GetTime();
    int32_t code = NewtonIterate(circuit, circuit->GetTranMaxIter());
    if (events) {
      cm.EventStepTime = circuit->GetTime();
      CallHybridInstances(circuit);
    }
    statistics->AddTransientPoints(1);
    // Later solves start from a prediction. The branches that repeat the first step put
    // MODEINITTRAN back, as there is no history to predict from.
    circuit->SetMode(uic | MODETRAN | MODEINITPRED);
    if (run.FirstTime) {
      CopyState(circuit, 1, 2);
      CopyState(circuit, 1, 3);
    }
    const double step = circuit->GetDelta();
    bool accepted = false;
    if (code) {
      // Without convergence the time goes back and the step shrinks to an eighth, 8e-7 to 1e-7, at
      // order 1.
      circuit->SetTime(circuit->GetTime() - step);
      statistics->AddRejectedPoints(1);
      statistics->AddRejectionCause("no convergence", circuit->HoldingKind());
      circuit->SetDelta(step / 8.0);
      if (run.FirstTime) circuit->SetMode(uic | MODETRAN | MODEINITTRAN);
      circuit->SetOrder(1);
    } else if (circuit->GetTime() > cm.TemporaryBreakpoint) {
      // A breakpoint was set inside this step, so the step is repeated to end there: from 1e-6 to
      // 2e-6 with a breakpoint at 1.4e-6, the next trial has a step of 4e-7. This is not counted
      // as a rejected point.
      circuit->SetSaveDelta(step);
      circuit->SetTime(circuit->GetTime() - step);
      circuit->SetDelta(cm.TemporaryBreakpoint - circuit->GetTime());
      cm.LastTemporaryBreakpoint = circuit->GetTime() + circuit->GetDelta();
      if (run.FirstTime) circuit->SetMode(uic | MODETRAN | MODEINITTRAN);
      circuit->SetOrder(1);
    } else if (run.FirstTime) {
      run.FirstTime = false;
      accepted = true;  // the first step has no history to judge it by
    } else {
      double newStep = step;
      if (int32_t failed = circuit->Truncate(newStep)) {
        run.Start.Add(statistics);
        return Abandon(failed);
      }
      // For a step of 1e-6, a proposal of 9.5e-7 accepts the point and becomes the next step; 7e-7
      // rejects it, and the same interval is tried again with 7e-7.
      if (newStep > 0.9 * step) {
        if (circuit->GetOrder() == 1) {
          // Order 2 is tried from the step just taken, and kept only if it allows a step more than
          // 5 percent longer.
          newStep = step;
          circuit->SetOrder(2);
          if (int32_t failed = circuit->Truncate(newStep)) {
            run.Start.Add(statistics);
            return Abandon(failed);
          }
          if (newStep <= 1.05 * step) circuit->SetOrder(1);
        }
        circuit->SetDelta(newStep);
        accepted = true;
      } else {
        circuit->SetTime(circuit->GetTime() - step);
        statistics->AddRejectedPoints(1);
        statistics->AddRejectionCause("truncation", circuit->TruncatingKind());
        circuit->SetDelta(newStep);
      }
    }
    if (accepted) return std::nullopt;

    // The step collapsed: one last try at the minimum, then give up.
    if (circuit->GetDelta() <= delMin) {
      // With DelMin at 1e-14, a failed trial of 4e-14 proposes 5e-15, which is raised to 1e-14 for
      // a last try. If that fails too, PreviousTrialStep is no longer above DelMin and the run
      // ends.
      if (run.PreviousTrialStep > delMin) circuit->SetDelta(delMin);
      else return StepTooSmall(run);
    }
    // The time is already back at the last point, so this sum is the end of the next trial, and
    // the event part is set back to it.
    if (events) BackupEventState(circuit, circuit->GetTime() + circuit->GetDelta());
  }
}

int32_t TTransientAnalysis::StepTooSmall(TRun& run) {
  TAbstractCircuit* circuit = run.Circuit;
  circuit->SetCurrentAnalysis(kTransientInProgress);
  run.Start.Add(run.Statistics);
  if (char* text = circuit->NonConvergenceMessage("Timestep too small")) {
    SetPendingMessage(text);
    EngineFree(text);
  }
  return Abandon(rcTimeStepTooSmall);
}
