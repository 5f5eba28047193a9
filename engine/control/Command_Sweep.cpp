/*
 * Reruns the chosen analyses while one or two designated values step from start to stop. Execute
 * takes the analysis keywords off the command's words, RunSweeps parses up to two designations
 * from the rest, and RunAnalysisSweep nests the loops, with the second designation as the slow
 * outer one. Parsing records the initial values that relative sweeps, the report and the final
 * restore rely on, so it must come before the first ApplySweepValue. The outer value is applied
 * before the inner one, because its report line waits in Buffer until the inner step writes both.
 */
#include "Command_Sweep.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AlterCommand.h"
#include "ControlOptions.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "MonteCarlo.h"
#include "Plots.h"
#include "SimInterface.h"
#include "TAbstractCircuit.h"
#include "TextCompare.h"
#include "Variables.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"
#include "runtime/NumberFormat.h"
#include "runtime/Wordlist.h"
#include "ControlText.h"

namespace {

// The designation's text fields hold this many characters; a longer word is
// no designation.
constexpr std::size_t kFieldLength = 255;
// Limits the intervals, so one designation has at most 32001 runs. It also ends the counting loop
// for a step of zero, which would not advance.
constexpr int kMaxSteps = 32000;

// The device's or model's real value of the parameter, with its keyword.
bool AskReal(const std::string& name, const std::string& parameter, bool model, double& value, std::string& keyword) {
  TShellVariable* v = spif_getparam(CurrentCircuit(), name.c_str(), parameter.c_str(), true, model, 0);
  if (!v) return false;
  const bool real = v->Kind == VT_REAL;
  if (real) {
    value = v->Value.Real;
    keyword = v->Name ? v->Name : parameter;
  }
  FreeVariableList(v);
  return real;
}

bool ReadNumberWord(const wordlist*& words, double& value) {
  if (!words || !words->Word || !*words->Word) return false;
  bool error = false;
  value = ReadNumberStr(words->Word, error);
  words = words->Next;
  return !error;
}

using control_text::Printed;

using control_text::PadRight;

// "name[parameter]", the name alone for a variable, the display text for a
// potentiometer.
std::string Designated(const TSweepDesignation& d) {
  if (d.IsPotentiometer()) return d.DisplayText;
  return d.Parameter.empty() ? d.Name : d.Name + "[" + d.Parameter + "]";
}

// Resolves name and parameter of a device, model or variable designation.
bool LookUp(TSweepDesignation& d) {
  // "position", or "r" on a name starting with r, asks for a potentiometer: for rv[position] the
  // companion is rva, and when that answers with a real value the designation itself becomes rvb.
  // Without such a companion the name stays as typed.
  std::string parameter = d.Parameter.empty() ? "?" : d.Parameter;
  const std::string potKeyword = d.Parameter;
  if (CiEqual(d.Parameter, "position") || (CiEqual(d.Parameter, "r") && (d.Name[0] == 'r' || d.Name[0] == 'R'))) {
    parameter.assign(1, '?');
    std::string keyword;
    if (AskReal(d.Name + "a", "?", false, d.CompanionInitial, keyword)) {
      d.Companion = d.Name + "a";
      d.Name += "b";
    }
  }
  std::string keyword;
  TShellVariable* v = spif_getparam(CurrentCircuit(), d.Name.c_str(), parameter.c_str(), true, false, 0);
  if (!v) v = spif_getparam(CurrentCircuit(), d.Name.c_str(), parameter.c_str(), true, true, 0);
  if (v) {
    const bool real = v->Kind == VT_REAL;
    if (real) {
      d.Initial = v->Value.Real;
      // A potentiometer keeps the typed word, since ApplySweepValue chooses between position and
      // total resistance by it.
      d.Parameter = d.IsPotentiometer() ? potKeyword : (v->Name ? v->Name : parameter);
    }
    FreeVariableList(v);
    return real;
  }
  bool found = false;
  const double value = CurrentCircuit() ? CurrentCircuit()->GetVariableValue(d.Name.c_str(), found) : 0;
  if (!found) {
    EngineMessages().WriteErrorLine("Error: Invalid device, model or parameter name '" + d.Name + "'");
    return false;
  }
  d.Initial = value;
  d.Parameter.clear();
  return true;
}

}  // namespace

// A null result does not prove failure, since it is also what remains when the numbers end the
// command; callers must ask Valid(). StepCount is cleared first and set after all checks, so an
// early return leaves the designation invalid.
const wordlist* ParseDesignation(const wordlist* words, TSweepDesignation& d) {
  d = TSweepDesignation();
  if (!words || !words->Word) return nullptr;
  const std::string word = words->Word;
  if (word.size() > kFieldLength) return nullptr;
  d.DisplayText = word;
  const std::string rest = word[0] == '@' ? word.substr(1) : word;
  const std::size_t open = rest.find('[');
  d.Name = rest.substr(0, open);
  // Without a closing bracket the length becomes huge and substr stops at the end, so "r1[w" gives
  // "w".
  if (open != std::string::npos) d.Parameter = rest.substr(open + 1, rest.find(']', open) - open - 1);
  if (d.Name.empty()) return nullptr;

  if (CiEqual(d.Name, "option")) {
    if (!CiEqual(d.Parameter, "temp")) return nullptr;
    d.Initial = CircuitTemperature();
  } else {
    // LookUp is skipped for a SimCode parameter, so its Initial stays 0 and a relative sweep
    // carries the bare offset.
    d.SimCodeIndex = SimCodeParamIndex(d.Name.c_str(), d.Parameter.c_str());
    if (!d.IsSimCode() && !LookUp(d)) return nullptr;
  }
  words = words->Next;
  if (words && words->Word && CiPrefix("rel", words->Word)) {
    d.Relative = true;
    words = words->Next;
  }
  double start = 0, stop = 0, step = 0;
  if (!ReadNumberWord(words, start) || !ReadNumberWord(words, stop) || !ReadNumberWord(words, step) || start == stop)
    return nullptr;
  step = std::fabs(step);
  if (d.IsPotentiometer()) {
    start = std::max(start, 0.001);
    stop = std::min(stop, 0.999);
  }
  const double span = std::fabs(stop - start);
  int count = 1;
  // Counts the runs with both ends included: 0 to 10 by 3 passes x = 0, 3, 6, 9 and gives 5, the
  // last run being at 10. The factor just under 1 absorbs rounding: ten additions of 0.1 end a
  // hair below 1 and would otherwise add a twelfth run to 0 to 1 by 0.1.
  for (double x = 0; span * 0.9999999999 > x; x += step) {
    if (count > kMaxSteps) return nullptr;
    ++count;
  }
  d.Start = start;
  d.Stop = stop;
  d.Step = start >= stop ? -step : step;
  d.StepCount = count;
  return words;
}

std::string TSweepCommand::CommandLine() const {
  std::string text = "sweep";
  // Built from Arguments, not Cursor, so messages show the full command even after the keywords
  // were taken.
  for (const wordlist* w = Arguments; w; w = w->Next) text += std::string(" ") + (w->Word ? w->Word : "");
  return text;
}

void TSweepCommand::Execute() {
  if (EngineStopRequested()) return;
  ResetLastSetup();
  while (Cursor && Analyses.TakeKeyword(Cursor->Word)) Cursor = Cursor->Next;
  Analyses.SelectAllWhenNone();
  TAbstractRunControl* control = RunControl();
  Analyses.CollectCards(control ? control->GetDeck() : nullptr);
  const std::string missing = Analyses.MissingCards();
  if (!missing.empty()) {
    EngineMessages().WriteErrorLine("Error: " + missing + " setup needed for Sweep analysis:");
    EngineMessages().WriteErrorLine(CommandLine().insert(0, 1, '\t'));
    return;
  }
  if (!Analyses.Runnable()) {
    EngineMessages().WriteErrorLine("Error: No analysis setup for Sweep.");
    EngineMessages().WriteErrorLine(CommandLine().insert(0, 1, '\t'));
    return;
  }
  RunSweeps();
}

void TSweepCommand::RunSweeps() {
  const wordlist* rest = ParseDesignation(Cursor, Inner);
  // A word left after the first designation starts a second one, so stray text there makes the
  // whole command invalid.
  HasOuter = Inner.Valid() && rest;
  if (HasOuter) ParseDesignation(rest, Outer);
  if (!Inner.Valid() || (HasOuter && !Outer.Valid())) {
    EngineMessages().WriteErrorLine("Error: Invalid Sweep syntax:");
    EngineMessages().WriteErrorLine(CommandLine().insert(0, 1, '\t'));
    return;
  }
  if (HasOuter) {
    const std::size_t width = std::max(Inner.DisplayText.size(), Outer.DisplayText.size());
    Inner.DisplayText = PadRight(Inner.DisplayText, width);
    Outer.DisplayText = PadRight(Outer.DisplayText, width);
  }
  // A temperature sweep is marked 't' only when it stands alone; paired with another value it is
  // 'p'.
  const char kind = !HasOuter && CiEqual(Inner.Name, "option") && CiEqual(Inner.Parameter, "temp") ? 't' : 'p';
  Analyses.ForEach(
      [&](const char* name, const char* keyword, wordlist* words) { RunAnalysisSweep(name, keyword, words, kind); });
  if (TAbstractRunControl* control = RunControl()) control->SetMultiRun(0, 1, 0, "");
  // The initial values come back also after a stop.
  if (!Inner.IsSimCode()) ApplySweepValue(Inner, -1, Inner.Initial);
  if (HasOuter && !Outer.IsSimCode()) ApplySweepValue(Outer, -1, Outer.Initial);
  if (TAbstractRunControl* control = RunControl()) {
    control->WriteSweepLine("");
    control->WriteSweepLine("");
  }
}

namespace {
// The running value after a step: exactly stop on the last step and past it.
double Advance(const TSweepDesignation& d, double value, int index) {
  value += d.Step;
  // index is the run just finished, so index + 2 equals StepCount when the next run is the last.
  // For 0 to 10 by 3 the values go 0, 3, 6, 9, then 12 is replaced by 10, which keeps rounding out
  // of the end point.
  if (index + 2 == d.StepCount || (d.Step > 0 ? value > d.Stop : value < d.Stop)) value = d.Stop;
  return value;
}

std::string RunDescription(const TSweepDesignation& inner, const TSweepDesignation* outer, int n, int total) {
  std::string text;
  for (const TSweepDesignation* d : {&inner, outer}) {
    if (!d) continue;
    if (!text.empty()) text += ", ";
    std::string number;
    FormatNumberStr(number, d->Current);
    // Current includes the initial value except for a SimCode parameter, where it is the offset
    // alone and has to be marked.
    text += Designated(*d) + " =" + number + (d->IsSimCode() && d->Relative ? "(rel)" : "");
  }
  return text + "  (sweep " + std::to_string(n) + " of " + std::to_string(total) + ")";
}
}  // namespace

void TSweepCommand::RunAnalysisSweep(const char* analysis, const char* keyword, wordlist* cardWords, char kind) {
  TAbstractRunControl* control = RunControl();
  if (!control || !HasOutputNames(analysis, cardWords, "Warning: No PROBE points specified for %s sweep analysis"))
    return;
  const int outerCount = HasOuter ? Outer.StepCount : 1;
  const int total = Inner.StepCount * outerCount;
  std::string designated = Designated(Inner);
  if (HasOuter) designated += (Outer.IsPotentiometer() ? ",  " : ", ") + Designated(Outer);
  const TSweepDesignation* outer = HasOuter ? &Outer : nullptr;
  int n = 1;
  double outerValue = Outer.Start;
  for (int o = 0; o < outerCount && !EngineStopRequested(); ++o) {
    if (HasOuter) {
      // The initial value goes into Current and not into the running value, or a relative sweep
      // would add it again at each step.
      Outer.Current = outerValue + (Outer.Relative ? Outer.Initial : 0);
      // The inner value of this round is not set yet, so the outer one is published alone.
      if (Outer.IsSimCode()) PublishSweepDesignations(nullptr, &Outer);
      else ApplySweepValue(Outer, 1, Outer.Current);
      outerValue = Advance(Outer, outerValue, o);
    }
    double value = Inner.Start;
    for (int i = 0; i < Inner.StepCount && !EngineStopRequested(); ++i) {
      const std::string title =
          std::string(analysis) + " sweep " + designated + " run " + std::to_string(n) + " of " + std::to_string(total);
      control->ShowStatus(title);
      control->WriteSweepLine("");
      control->WriteSweepLine("*" + title + " (" + kind + std::to_string(n) + ")");
      Inner.Current = value + (Inner.Relative ? Inner.Initial : 0);
      if (Inner.IsSimCode()) PublishSweepDesignations(&Inner, outer);
      else ApplySweepValue(Inner, 0, Inner.Current);
      // With 5 inner steps, i = 2 and o = 1 give run 8, the same number as n.
      control->SetMultiRun(total, i + o * Inner.StepCount + 1, kind, RunDescription(Inner, outer, n, total));
      RunAnalysisCommand(keyword, cardWords);
      value = Advance(Inner, value, i);
      DestroyPlots(nullptr);
      ++n;
    }
  }
  PublishSweepDesignations(nullptr, nullptr);
  control->SetMultiRun(total, 1, kind, "");
}

void TSweepCommand::ApplySweepValue(TSweepDesignation& d, int mode, double value) {
  const TAlterPrecision precision = mode == -1 ? TAlterPrecision::Exact : TAlterPrecision::Varied;
  if (mode == -1) value = d.Initial;
  // The report compares with the value before the sweep, not with the previous step.
  double old = d.Initial;
  if (CiEqual(d.Name, "option")) {
    CircuitTemperature(value);
  } else if (d.IsPotentiometer()) {
    const double total = d.Initial + d.CompanionInitial;
    if (mode == -1) {
      AlterValue(d.Companion, "", d.CompanionInitial, precision);
      AlterValue(d.Name, "", d.Initial, precision);
    } else if (CiEqual(d.Parameter, "position")) {
      // The total stays fixed while the split moves: parts of 400 (companion) and 600 at position
      // 0.25 become 250 and 750, and the old position reported is 0.4.
      const double companion = total * value;
      AlterValue(d.Companion, "", companion, precision);
      AlterValue(d.Name, "", total - companion, precision);
      old = d.CompanionInitial / total;
    } else {
      // The split stays fixed while the total changes: with parts of 400 and 600 a value of 2000
      // gives 800 and 1200, and the old value reported is 1000.
      const double companion = value * d.CompanionInitial / total;
      AlterValue(d.Companion, "", companion, precision);
      AlterValue(d.Name, "", value - companion, precision);
      old = total;
    }
  } else {
    AlterValue(d.Name, d.Parameter, value, precision);
  }
  const std::string line = d.DisplayText + " " + PadRight(Printed(old), 12) + "-> " + Printed(value);
  TAbstractRunControl* control = RunControl();
  // Buffer is not cleared after writing, so the outer line is repeated ahead of the inner one for
  // each run.
  if (mode == 0 && control) {
    control->WriteSweepLine(Buffer);
    control->WriteSweepLine(line);
  } else {
    Buffer = line;
  }
}
