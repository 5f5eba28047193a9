/*
 * Keeps a list of toleranced parameters in the file-wide state mc and varies them around their
 * nominal values. ToleranceCommand parses a statement into an entry; MonteCarloCommand picks the
 * analyses and the seed, and before each run ApplyToleranceVariations draws new factors and writes
 * ordinary parameters into the circuit. SimCode entries only store their factors, which
 * ApplyParameterVariation applies when it is asked for a value during the run. The seed travels by
 * reference through all the analyses, so each one continues the same random sequence. Nominal
 * values are written back once, after the last analysis.
 */
#include "MonteCarlo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "AlterCommand.h"
#include "Command_Sweep.h"
#include "ControlOptions.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "MonteCarloRandom.h"
#include "MultiRunAnalyses.h"
#include "Plots.h"
#include "SimInterface.h"
#include "TextCompare.h"
#include "Variables.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"
#include "runtime/NumberFormat.h"
#include "runtime/Wordlist.h"
#include "ControlText.h"

namespace {

// Flag bits of one byte (DEV low, LOT next).
enum : uint32_t { tfGiven = 1, tfTracked = 2, tfPercent = 4, tfGauss = 0x10, tfWorst = 0x20 };
// These two lie above both flag bytes: the highest LOT bit is 0x20 << 8 = 0x2000, so neither
// collides with a deviation flag.
enum : uint32_t { tfTemperature = 0x4000, tfModel = 0x8000 };
// Must match the modulo 10 in ParseDeviation, which turns a track number into an index.
constexpr int kTracks = 10;
// In standard deviations. A Gaussian draw is cut here and divided by it, so a stated tolerance
// means three sigma: 6% gauss has a sigma of about 2%.
constexpr double kGaussLimit = 3.0;

// Value is an amount or a percentage, as the entry's flags say. Factor, from -1 to 1, is filled
// only for SimCode entries, where it waits for ApplyParameterVariation.
struct TDeviation {
  int Track = 0;
  double Value = 0, Factor = 0;
};

struct TToleranceEntry {
  uint32_t Flags = 0;
  std::string Name, Parameter, Statement;
  // From 0 up: a SimCode parameter, varied on request. At -1: an ordinary parameter or the
  // temperature, set in the circuit. Below -1: set in the circuit too, but with a result limited
  // to 0..2.
  int SimCodeIndex = -1;
  TDeviation Dev, Lot;
  double Nominal = 0;
};

struct TMonteCarloState {
  std::vector<std::unique_ptr<TToleranceEntry>> Entries;  // newest first
  std::size_t Width = 0;
  bool Active = false;
  // Borrowed, not owned: the publisher must replace both pointers before the designations go away.
  const TSweepDesignation* Inner = nullptr;
  const TSweepDesignation* Outer = nullptr;
};
TMonteCarloState mc;

using control_text::Joined;

std::size_t FindNoCase(const std::string& text, const char* what) {
  const std::size_t n = std::strlen(what);
  for (std::size_t i = 0; i + n <= text.size(); ++i)
    if (CiPrefixN(what, text.c_str() + i, static_cast<int>(n))) return i;
  return std::string::npos;
}

// One "[#track] = value[%] [gauss|worst]" deviation; 0 when invalid.
uint32_t ParseDeviation(const std::string& text, TDeviation& deviation) {
  // For "#12 = 5% gauss" the track is 12 % 10 = 2, the value 5 and the flags 0x01 + 0x02 + 0x04 +
  // 0x10 = 0x17. A missing '=', number or track digit gives 0, which the caller takes as no
  // deviation.
  std::size_t p = text.find_first_not_of(" \t");
  uint32_t flags = tfGiven;
  if (p != std::string::npos && text[p] == '#') {
    p = text.find_first_not_of(" \t", p + 1);
    if (p == std::string::npos || !std::isdigit(static_cast<unsigned char>(text[p]))) return 0;
    deviation.Track = std::atoi(text.c_str() + p) % 10;
    flags |= tfTracked;
  }
  const std::size_t equal = text.find('=', p == std::string::npos ? 0 : p);
  if (equal == std::string::npos) return 0;
  const std::size_t start = text.find_first_not_of(" \t", equal + 1);
  if (start == std::string::npos) return 0;
  const std::size_t end = text.find_first_of(" \t%", start);
  const std::string number = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  bool error = number.empty();
  const double value = error ? 0 : ReadNumberStr(number.c_str(), error);
  if (error) return 0;
  deviation.Value = static_cast<float>(value);
  // The keywords count only after the equal sign. Gauss wins when both appear; with neither, the
  // draw is uniform.
  const std::string after = text.substr(equal);
  if (FindNoCase(after, "gauss") != std::string::npos) flags |= tfGauss;
  else if (FindNoCase(after, "worst") != std::string::npos) flags |= tfWorst;
  if (text.find('%', start) != std::string::npos) flags |= tfPercent;
  return flags;
}

// The nominal value of a device or model parameter, with its keyword.
bool AskNominal(const std::string& name, std::string& parameter, bool& model, double& nominal) {
  const char* asked = parameter.empty() ? "?" : parameter.c_str();
  TShellVariable* v = spif_getparam(CurrentCircuit(), name.c_str(), asked, true, false, 0);
  // Also true when the second lookup fails, so model means something only when the function
  // returns true.
  model = !v;
  if (!v) v = spif_getparam(CurrentCircuit(), name.c_str(), asked, false, true, 0);
  if (!v) return false;
  const bool number = v->Kind == VT_REAL || v->Kind == VT_NUM;
  if (number) {
    nominal = v->Kind == VT_REAL ? v->Value.Real : v->Value.Integer;
    // Copied out before the list that holds the name is freed.
    if (v->Name) parameter = v->Name;
  }
  FreeVariableList(v);
  return number;
}

void SetValue(const TToleranceEntry& e, double value, TAlterPrecision precision) {
  if ((e.Flags & tfTemperature) && CiEqual(e.Parameter, "temp")) CircuitTemperature(value);
  else AlterValue(e.Name, e.Parameter, value, precision);
}

void WriteSweepLine(const std::string& text) {
  if (TAbstractRunControl* control = RunControl()) control->WriteSweepLine(text);
}

using control_text::Printed;

using control_text::PadRight;

void ReportVariation(const std::string& statement, double old, double value, const char* suffix) {
  WriteSweepLine(PadRight(statement, mc.Width + 1) + ": " + PadRight(Printed(old), 12) + "-> " + Printed(value) +
                 suffix);
}

// One factor per track for a whole run, so entries sharing a track and a distribution move
// together. All three distributions are drawn for every track, whichever of them the entries use.
struct TTrackTables {
  double Uniform[kTracks] = {}, Gauss[kTracks] = {}, Worst[kTracks] = {};
  void Draw(int& seed) {
    for (int t = 0; t < kTracks; ++t) {
      Uniform[t] = 2.0 * (UniformDeviate(seed) - 0.5);
      Gauss[t] = LimitedGaussDeviate(seed, kGaussLimit);
      Worst[t] = UniformDeviate(seed) > 0.5 ? 1.0 : -1.0;
    }
  }
  double Pick(uint32_t flags, int track) const {
    return flags & tfGauss ? Gauss[track] : flags & tfWorst ? Worst[track] : Uniform[track];
  }
};

double Draw(uint32_t flags, int& seed) {
  if (flags & tfGauss) return LimitedGaussDeviate(seed, kGaussLimit);
  if (flags & tfWorst) return UniformDeviate(seed) > 0.5 ? 1.0 : -1.0;
  return 2.0 * (UniformDeviate(seed) - 0.5);
}

// Each run starts from Nominal and not from the previous run's value, so variations do not add up.
// Nominal 1000 with DEV 5% and LOT 10, at factors 0.4 and -1, gives 1000 + 20 - 10 = 1010. A
// nonzero override changes the distribution only; the amounts stay the entry's own.
void ApplyToleranceVariations(int& seed, const std::string& title, uint32_t override) {
  TTrackTables dev, lot;
  bool devTracked = false, lotTracked = false;
  for (const auto& e : mc.Entries) {
    devTracked |= (e->Flags & tfTracked) != 0;
    lotTracked |= ((e->Flags >> 8) & tfTracked) != 0;
  }
  // The tables are drawn before the loop and only when needed. Every draw advances the seed, so
  // changing this order changes all later values.
  if (devTracked) dev.Draw(seed);
  if (lotTracked) lot.Draw(seed);
  WriteSweepLine("");
  WriteSweepLine(title);
  for (const auto& entry : mc.Entries) {
    TToleranceEntry& e = *entry;
    const uint32_t effective = override ? override : e.Flags;
    double offsets[2] = {0, 0};
    const struct {
      int Shift;
      TDeviation& Deviation;
      const TTrackTables& Tables;
    } parts[] = {{0, e.Dev, dev}, {8, e.Lot, lot}};
    for (int k = 0; k < 2; ++k) {
      // own tells whether and by how much to vary, use tells the distribution. The overrides carry
      // no tfTracked bit, so under them a tracked DEV gets a separate draw while a tracked LOT
      // still reads its table.
      const uint32_t own = (e.Flags >> parts[k].Shift) & 0xFF, use = (effective >> parts[k].Shift) & 0xFF;
      if (!(own & tfGiven)) continue;
      // Tracking follows the effective flags for DEV and the entry's own for LOT.
      const bool tracked = (k == 0 ? use : own) & tfTracked;
      const double factor = tracked ? parts[k].Tables.Pick(use, parts[k].Deviation.Track) : Draw(use, seed);
      if (e.SimCodeIndex >= 0) offsets[k] = factor;
      else
        offsets[k] = (own & tfPercent ? e.Nominal * parts[k].Deviation.Value / 100 : parts[k].Deviation.Value) * factor;
    }
    // The value to vary is not known yet, so only the factors are kept for the run.
    if (e.SimCodeIndex >= 0) {
      e.Dev.Factor = offsets[0];
      e.Lot.Factor = offsets[1];
      continue;
    }
    double value = e.Nominal + offsets[0] + offsets[1];
    if (e.SimCodeIndex < -1) {
      // Truncates toward zero and leaves the nominal out: a sum of 1.7 gives 1. With worst in the
      // entry's own flags, a truncated sum of 0 or more gives 2 and a negative one 0.
      const int m = static_cast<int>(offsets[0] + offsets[1]);
      value = (e.Flags & (tfWorst | tfWorst << 8)) ? (m >= 0 ? 2 : 0) : std::clamp(m, 0, 2);
    }
    SetValue(e, value, TAlterPrecision::Varied);
    ReportVariation(e.Statement, e.Nominal, value, "");
  }
}

// SimCode entries are skipped because their variation never reached the circuit.
void RestoreToleranceValues() {
  for (const auto& e : mc.Entries)
    if (e->SimCodeIndex < 0) SetValue(*e, e->Nominal, TAlterPrecision::Exact);
}

void RunMonteCarloAnalysis(const char* analysis, const char* keyword, wordlist* cardWords, int& seed, uint32_t override,
                           int runs) {
  TAbstractRunControl* control = RunControl();
  if (!control) return;
  control->SetMultiRun(runs, 1, 'm', "");
  if (!HasOutputNames(analysis, cardWords, "Warning: No PROBE points specified for Monte Carlo %s analysis")) return;
  // Makes ApplyParameterVariation use the tolerances. It must go off again after the loop, also
  // after a stop, or later evaluations would still be varied.
  mc.Active = true;
  for (int i = 1; i <= runs && !EngineStopRequested(); ++i) {
    // Builds, for example, "*TRAN Monte Carlo run 3 of 10"; the listing adds " (m3)".
    std::string title(1, '*');
    title.append(analysis)
        .append(" Monte Carlo run ")
        .append(std::to_string(i))
        .append(" of ")
        .append(std::to_string(runs));
    control->ShowStatus(title);
    ApplyToleranceVariations(seed, title + " (m" + std::to_string(i) + ")", override);
    control->SetMultiRun(runs, i, 'm', "");
    RunAnalysisCommand(keyword, cardWords);
    DestroyPlots(nullptr);
  }
  mc.Active = false;
  control->SetMultiRun(0, 1, 'm', "");
}

}  // namespace

void ToleranceCommand(const wordlist* words) {
  ResetLastSetup();
  const std::string text = Joined(words);
  // The leading space keeps a name that merely ends in "dev" or "lot" from matching.
  const std::size_t dev = FindNoCase(text, " dev"), lot = FindNoCase(text, " lot");
  std::string designation = words && words->Word ? words->Word : "";
  // "@q1[bf]" gives the name q1 and the parameter bf. Without brackets the parameter stays empty
  // and AskNominal fills it in.
  if (!designation.empty() && designation[0] == '@') designation.erase(0, 1);
  std::string name = designation.substr(0, designation.find('[')), parameter;
  if (const std::size_t open = designation.find('['); open != std::string::npos)
    parameter = designation.substr(open + 1, designation.find(']', open) - open - 1);
  // Both keywords take four characters with their space. The text ends at the other keyword, so "
  // dev=5% lot=2% gauss" gives "=5%" to DEV and "=2% gauss" to LOT, and the two may come in either
  // order.
  auto deviationText = [&](std::size_t at, std::size_t other) {
    if (at == std::string::npos) return std::string();
    const std::size_t start = at + 4;
    return text.substr(start, other != std::string::npos && other > at ? other - start : std::string::npos);
  };
  TDeviation devDeviation, lotDeviation;
  const uint32_t devFlags = dev == std::string::npos ? 0 : ParseDeviation(deviationText(dev, lot), devDeviation);
  const uint32_t lotFlags = lot == std::string::npos ? 0 : ParseDeviation(deviationText(lot, dev), lotDeviation);
  TToleranceEntry* entry = nullptr;
  if (!name.empty() && (devFlags || lotFlags)) {
    // A repeated statement reuses the entry, so its nominal value is not read again; only the
    // deviations and their flags are replaced below.
    for (const auto& e : mc.Entries)
      if (CiEqual(e->Name, name) && CiEqual(e->Parameter, parameter)) entry = e.get();
    if (!entry) {
      auto e = std::make_unique<TToleranceEntry>();
      e->Name = name;
      e->Parameter = parameter;
      bool ok = false;
      if (CiEqual(name, "option")) {
        ok = CiEqual(parameter, "temp");
        e->Flags = tfTemperature;
        e->Nominal = CircuitTemperature();
      } else if ((e->SimCodeIndex = SimCodeParamIndex(name.c_str(), parameter.c_str())) >= 0) {
        ok = true;
        // Not used in the calculation: a SimCode entry varies the value handed to
        // ApplyParameterVariation.
        e->Nominal = 1.0;
      } else {
        bool model = false;
        ok = AskNominal(name, e->Parameter, model, e->Nominal);
        if (model) e->Flags = tfModel;
      }
      if (ok) {
        entry = e.get();
        // entry stays valid because the move transfers the pointer, not the object.
        mc.Entries.insert(mc.Entries.begin(), std::move(e));
      }
    }
  }
  if (!entry) {
    EngineMessages().WriteErrorLine("Error: Invalid 'tol " + text + "' statement.\r");
    return;
  }
  entry->Flags = (entry->Flags & (tfTemperature | tfModel)) | devFlags | lotFlags << 8;
  entry->Dev = devDeviation;
  entry->Lot = lotDeviation;
  if (entry->Statement.empty()) {
    entry->Statement = text;
    mc.Width = std::max(mc.Width, text.size() + (entry->SimCodeIndex >= 0 ? 16 : 0));
  }
}

void MonteCarloCommand(const wordlist* words) {
  if (EngineStopRequested()) return;
  const std::string text = Joined(words);
  int runs = 0;
  if (!words || !words->Word || !TryStrToInt(words->Word, runs) || runs <= 0) {
    EngineMessages().WriteErrorLine("Error: Invalid Monte Carlo syntax:\tmc " + text);
    return;
  }
  TMultiRunAnalyses analyses;
  int seed = -1;
  // Ends at the first word that is neither an analysis nor a seed, so analysis names behind a word
  // like "gauss" are not read.
  for (const wordlist* w = words->Next; w && w->Word; w = w->Next) {
    if (analyses.TakeKeyword(w->Word)) continue;
    if (!CiPrefix("seed=", w->Word)) break;
    int given = 0;
    TryStrToInt(w->Word + 5, given);
    // A seed must be negative to restart the generator: 7 becomes -7 and 0 becomes -1. The lowest
    // int is raised by one, since negating it would overflow.
    seed = given == 0 ? -1 : given > 0 ? -given : std::max(given, -2147483647);  // the generator negates it
  }
  // Must come before CollectCards, which reads the flag set here.
  analyses.SelectAllWhenNone();
  TAbstractRunControl* control = RunControl();
  analyses.CollectCards(control ? control->GetDeck() : nullptr);
  if (!analyses.Runnable()) {
    EngineMessages().WriteErrorLine("Error: No analysis setup for Monte Carlo.");
    EngineMessages().WriteErrorLine("\tmc " + text);
    return;
  }
  if (const std::string missing = analyses.MissingCards(); !missing.empty()) {
    EngineMessages().WriteErrorLine("Error: " + missing + " setup needed for Monte Carlo analysis:");
    EngineMessages().WriteErrorLine("\tmc " + text);
    return;
  }
  // The result is dropped: this call refills the generator's table and turns the seed positive, so
  // the runs that follow continue one sequence.
  UniformDeviate(seed);
  // Each override sets the same bit for DEV and LOT. 0x0808 matches no named flag; being nonzero
  // it replaces the entries' flags, and with neither gauss nor worst set the draw is uniform.
  uint32_t override = 0;
  if (mc.Entries.empty())
    EngineMessages().WriteSim("Warning: No tolerances specified for Monte Carlo analysis\n", true);
  else if (FindNoCase(text, "uniform") != std::string::npos) override = 0x0808;
  else if (FindNoCase(text, "gauss") != std::string::npos) override = 0x1010;
  else if (FindNoCase(text, "worst") != std::string::npos) override = 0x2020;
  analyses.ForEach([&](const char* name, const char* keyword, wordlist* cardWords) {
    RunMonteCarloAnalysis(name, keyword, cardWords, seed, override, runs);
  });
  // Also after a stop: the circuit is left at its nominal values.
  RestoreToleranceValues();
  WriteSweepLine("");
  WriteSweepLine("");
}

void ApplyParameterVariation(const char* device, int simCodeIndex, double& value) {
  // While Monte Carlo runs, the sweep designations are ignored even when no entry matches.
  if (mc.Active) {
    for (const auto& e : mc.Entries) {
      if (e->SimCodeIndex != simCodeIndex || !CiEqual(e->Name, device ? device : "")) continue;
      // Percentages refer to the value passed in: 10 with DEV 20% and a factor of -0.5 changes by
      // -1, to 9.
      const double d =
          e->Flags & tfGiven ? e->Dev.Factor * (e->Flags & tfPercent ? value * e->Dev.Value / 100 : e->Dev.Value) : 0;
      const uint32_t lot = e->Flags >> 8;
      const double l =
          lot & tfGiven ? e->Lot.Factor * (lot & tfPercent ? value * e->Lot.Value / 100 : e->Lot.Value) : 0;
      double v = value + d + l;
      const char* suffix = "";
      // Keeps the result positive: 2 with an offset of -3 would give -1, so 1e-15 is used and the
      // listing marks it.
      if (v <= 0) {
        v = 1e-15;
        suffix = " <limited>";
      }
      ReportVariation(e->Statement, value, v, suffix);
      value = v;
      return;
    }
    return;
  }
  // Inner comes first, and only the first match is applied. With value 5 and Current 2, a relative
  // designation gives 7 and an absolute one 2.
  for (const TSweepDesignation* d : {mc.Inner, mc.Outer}) {
    if (!d || d->SimCodeIndex != simCodeIndex || !CiEqual(d->Name, device ? device : "")) continue;
    const double v = d->Relative ? value + d->Current : d->Current;
    WriteSweepLine(d->DisplayText + ": " + PadRight(Printed(value), 12) + "-> " + Printed(v));
    value = v;
    return;
  }
}

void PublishSweepDesignations(const TSweepDesignation* inner, const TSweepDesignation* outer) {
  mc.Inner = inner;
  mc.Outer = outer;
}

// Only forgets the entries; no nominal value is written back to the circuit.
void FreeToleranceList() { mc.Entries.clear(); }

void ResetMonteCarloState() { mc = TMonteCarloState(); }
