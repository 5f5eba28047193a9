/*
 * Carries analysis results from the solver to two destinations: the waveform viewer and, while
 * plot building is on, plots whose vectors stay for the control language. BeginPlot settles the
 * items of a run from the save requests and hands back a run descriptor. Each solved point then
 * goes through OutputRealPoint or OutputComplexPoint into AppendData, and EndPlot frees the
 * descriptor. Waveforms are made at the first point rather than in BeginPlot, and device
 * parameters are asked for their values then. State that outlives a run sits in one record, which
 * ResetOutitf clears.
 */
#include "Outitf.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "AnalysisCharts.h"
#include "CircuitStatistics.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "OutputNames.h"
#include "Plots.h"
#include "ResultCodes.h"
#include "RunClock.h"
#include "SaveRequests.h"
#include "Simulation.h"
#include "StringHelpers.h"
#include "SweepRunCounts.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TValue.h"
#include "Variables.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"
#include "runtime/NumberFormat.h"
#include "runtime/Wordlist.h"

namespace {

// Holds the two flags, buffers reused between points, and the claims that keep the waveforms of
// one command apart from those of another. It is replaced whole by ResetOutitf, after which an
// index claimed earlier can be claimed again.
struct TOutitfState {
  // BeginPlot and AppendData both test this: the first builds the plot, the second fills its
  // vectors.
  bool PlotBuilding = false;
  // Set by RequestPause and cleared by the ShouldStop call that reports it, so one request stops
  // once.
  bool PauseRequested = false;
  // The viewer's values of the point being sent, kept between points.
  std::vector<int32_t> PointWaves;
  // These and PointWaves are used only from the first missing value of a point on; until then the
  // run's own buffers are filled and sent.
  std::vector<double> PointRe, PointIm;
  // Run waveforms a multi-run command has written to, by chart and index:
  // a later command must not write to them too.
  std::set<std::pair<TPlotwellChart, int32_t>> ClaimedWaves;
  // The run waveforms of the command running in each chart, by name.
  std::map<TPlotwellChart, std::map<std::string, int32_t>> CommandWaves;
};
TOutitfState outitf;

// Names are compared on copies of at most this many characters.
constexpr std::size_t OutputNameLimit = 511;

// Null when no simulation is current. The cast is unchecked, so the current simulation must be a
// TSimulation.
TSimulation* Simulation() { return static_cast<TSimulation*>(CurrentSimulation()); }

void ErrorLine(const std::string& text) { EngineMessages().WriteErrorLine(text); }

std::string Lower(std::string s) {
  // Going through unsigned char keeps a byte above 127 from reaching the helper as a negative
  // number.
  for (char& c : s) c = static_cast<char>(ToLowerAscii(static_cast<unsigned char>(c)));
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}
bool StartsWithDigit(const std::string& s) { return !s.empty() && IsDigit(static_cast<unsigned char>(s[0])); }
// The displayed form of an output: node names that begin with a digit read
// as voltages.
std::string DisplayName(const std::string& name) { return StartsWithDigit(name) ? "V(" + name + ")" : name; }

// Names of an x axis. CreateRunWaveforms makes no copies of them for later runs, and
// SettleViewerSlots sends the reference to the viewer only under one of these names.
bool IsScaleName(const std::string& name) {
  return CiEqual(name.c_str(), "time") || CiEqual(name.c_str(), "frequency") || CiEqual(name.c_str(), "sweep");
}

// The name reduced for comparison; false when a "(" has no ")".
bool ReducedName(const char* text, std::string& out) {
  // A null text reads as empty, and strnlen stops at the limit even when no terminator comes
  // before it.
  std::string s(text ? text : "", text ? strnlen(text, OutputNameLimit) : 0);
  const std::size_t open = s.find('(');
  if (open != std::string::npos) {
    const std::size_t close = s.find(')', open + 1);
    if (close == std::string::npos) return false;
    // Only the text between the parentheses is kept, so "V(Out)" and "out" both reduce to "out".
    s = s.substr(open + 1, close - open - 1);
  }
  out = Lower(s);
  return true;
}

std::string JobKeyword(TAbstractJob* job) {
  std::string keyword;
  if (job) job->GetKeyword(keyword);
  return keyword;
}

// One y value of an item at the current point; false for an unsupported kind.
bool ItemValue(TRunDataItem& item, TRunDesc* run, TAbstractValue* reference, TAbstractValue* outputs,
               std::unique_ptr<TAbstractValue>& asked, TComplex& y, bool& isComplex) {
  // A device parameter is asked at most once per point when it answers: the value stays in the
  // caller's slot, and the viewer and the vectors both read it from there.
  if (!item.Regular) {
    if (!asked && !AskSpecialItem(item, run, asked)) return false;
    const int kind = asked->GetKind();
    if (kind == vkReal) {
      y = {asked->AsReal(), 0};
      isComplex = false;
      return true;
    }
    if (kind == vkComplex) {
      asked->AsComplex(y);
      isComplex = true;
      return true;
    }
    return false;
  }
  if (item.DataType != OutputReal && item.DataType != OutputComplex) return false;
  isComplex = item.DataType == OutputComplex;
  // A negative index marks the reference, which comes from its own value and not from the outputs.
  if (item.OutputIndex < 0) {
    if (reference->GetKind() == vkComplex) reference->AsComplex(y);
    else y = {reference->AsReal(), 0};
    return true;
  }
  // An index outside the outputs counts as a missing value, which the caller reports and skips.
  if (!outputs || item.OutputIndex >= outputs->Count()) return false;
  if (outputs->GetKind() == vkComplexVector) {
    outputs->GetComplexItem(item.OutputIndex, y);
    // An item declared real keeps only the real part of a complex solution.
    if (!isComplex) y.Imag = 0;
  } else {
    y = {outputs->GetRealItem(item.OutputIndex), 0};
  }
  return true;
}

// The waveform of one run of a multi-run command. The single run made one
// waveform per run of the first such command of the block; a command that
// finds them taken, or missing, makes its own, so that no run goes without
// a waveform and no waveform holds the runs of two commands.
int32_t RunWaveform(TSimulation* sim, TPlotwellChart chart, const std::string& shown, const std::string& unit, bool ac,
                    bool hidden) {
  const int32_t count = sim->GetMultiRun(), run = sim->GetRunNumber();
  const char kind = sim->GetRunKind();
  std::map<std::string, int32_t>& own = outitf.CommandWaves[chart];
  const std::string name = shown + RunSuffix(count, run, kind);
  // Later points of the search are needed once per name: after this run or the first run of the
  // command has recorded the waveform, its index comes straight from the map.
  if (const auto found = own.find(name); found != own.end()) return found->second;
  const int32_t made = sim->ViewerGetWaveformIndex(chart, name.c_str());
  // A waveform of that name is taken over only if no command has claimed it. The insert tests and
  // claims in one step; when it fails, the code below makes a new waveform under the same name.
  if (made > 0 && outitf.ClaimedWaves.insert({chart, made}).second) return own[name] = made;
  // The first run makes the waveforms of every run of its command at once,
  // side by side as the single run makes them.
  const std::string group = shown + RunSuffix(count, 1, kind);
  // Run 1 goes from 1 to the count, any other run makes only its own. With three runs, run 1 makes
  // three waveforms and a run 2 that finds none makes just the second.
  for (int32_t r = run == 1 ? 1 : run; r <= (run == 1 ? count : run); ++r) {
    const std::string runName = shown + RunSuffix(count, r, kind);
    const int32_t index = sim->ViewerNewWaveform(chart, runName.c_str(), unit.c_str(), ac, hidden, group.c_str());
    outitf.ClaimedWaves.insert({chart, index});
    own[runName] = index;
  }
  return own[name];
}

// Makes the viewer's waveforms for a run's items in natural name order. Pointers are sorted and
// the items stay where they are, because the slots and the reference index refer to items by
// position.
void CreateRunWaveforms(TRunDesc* run) {
  TSimulation* sim = Simulation();
  std::vector<TRunDataItem*> sorted;
  for (TRunDataItem& item : run->Items) sorted.push_back(&item);
  // The leading "@" of a device parameter is left out of the sort key, so such items stand among
  // the plain names instead of in a group of their own.
  auto key = [](const TRunDataItem* item) {
    return !item->Name.empty() && item->Name[0] == '@' ? item->Name.substr(1) : item->Name;
  };
  std::stable_sort(sorted.begin(), sorted.end(), [&](const TRunDataItem* a, const TRunDataItem* b) {
    return NaturalCompare(key(a), key(b), false) < 0;
  });
  const TPlotwellChart chart = sim ? sim->GetCurrentChart() : 0;
  const bool ac = CiEqual(run->Type.c_str(), "AC Analysis");
  const TSweepRunCounts& counts = SweepRunCounts();
  struct TRunKind {
    char Letter;
    int Count;
  };
  const TRunKind kinds[] = {{'m', counts.MonteCarloRuns}, {'p', counts.SweepRuns}, {'t', counts.TemperatureRuns}};
  // A command's first run starts its own set of waveforms in this chart.
  if (sim && sim->GetMultiRun() && sim->GetRunNumber() == 1) outitf.CommandWaves[chart].clear();
  for (TRunDataItem* item : sorted) {
    if (!item->Regular) {
      std::unique_ptr<TAbstractValue> probe;
      // The probe also settles the item's data type. An item that gives no answer gets no waveform
      // here, and a negative wave index later keeps it out of the viewer slots.
      if (!AskSpecialItem(*item, run, probe)) continue;
    }
    std::string q = DisplayName(item->Name);
    const std::string unit = WaveUnit(q, run->Type);
    const bool hidden = IsUnrequestedOutput(run->Type, q);
    const std::string shown = !q.empty() && q[0] == '@' ? q.substr(1) : q;
    // Without an active viewer nothing is created, but the probes above have still been made.
    if (!sim || !sim->GetViewerActive()) continue;
    if (sim->GetMultiRun()) {
      item->WaveIndex = RunWaveform(sim, chart, shown, unit, ac, hidden);
      if ((sim->GetRunKind() == 'p' || sim->GetRunKind() == 't') && !sim->GetWaveformHint().empty())
        sim->ViewerSetWaveHint(chart, item->WaveIndex, sim->GetWaveformHint().c_str());
      // A run of a multi-run command is finished here; the waveforms for later runs below are made
      // by a single run only.
      continue;
    }
    item->WaveIndex = sim->ViewerNewWaveform(chart, shown.c_str(), unit.c_str(), ac, hidden, shown.c_str());
    if (IsScaleName(q)) continue;
    // Waveforms for the later runs of the control block's sweeps, found by
    // name when those runs come.
    for (const TRunKind& k : kinds)
      for (int r = 1; r <= k.Count; ++r) {
        // With 12 Monte Carlo runs, "out" gets "out_m01" to "out_m12", all in the group "out_m01".
        // A count of zero makes none.
        const std::string name = shown + RunSuffix(k.Count, r, k.Letter);
        const std::string group = shown + RunSuffix(k.Count, 1, k.Letter);
        sim->ViewerNewWaveform(chart, name.c_str(), unit.c_str(), ac, hidden, group.c_str());
      }
  }
  if (sim) sim->ViewerUpdateChart(chart);
}

// Makes a plot with one vector per item, makes it current and links both to the run. The item list
// must be complete, since an item added later would have no vector.
void BuildPlot(TRunDesc* run, TSimulation* sim) {
  auto owned = std::make_unique<TPlot>(run->Type.c_str());
  owned->Title = sim ? sim->GetCircuitTitle() : run->Name;
  owned->Name = run->Type;
  owned->Date = DateString();
  // Ownership passes to the plot list here, so from now on only the returned pointer is used.
  TPlot* plot = AddPlot(std::move(owned));
  SetCurrentPlot(plot->TypeName.c_str());
  run->Plot = plot;
  for (const TRunDataItem& item : run->Items)
    if (item.DataType == OutputComplex) run->Complex = -1;
  for (TRunDataItem& item : run->Items) {
    auto v = std::make_unique<TDataVector>();
    v->Name = DisplayName(item.Name);
    if (item.Name.find("#branch") != std::string::npos) v->Type = vtCurrent;
    else if (CiEqual(item.Name.c_str(), "time")) v->Type = vtTime;
    else if (CiEqual(item.Name.c_str(), "frequency")) v->Type = vtFrequency;
    else v->Type = vtVoltage;
    // The type is provisional for a device parameter: AppendData sets the real or complex flag
    // again from the first answer.
    v->Flags = (item.DataType == OutputComplex ? VF_COMPLEX : VF_REAL) | VF_PERMANENT;
    v->Plot = plot;
    // The item keeps a plain pointer to the vector whose ownership it has just handed over;
    // freeing the run leaves the vector alone.
    item.Vector = vec_new(std::move(v));
  }
}

// The vector's own flag decides the form stored. A real value goes into a complex vector with a
// zero imaginary part, and a complex value into a real vector as its real part.
void AppendToVector(TDataVector* v, const TComplex& y, bool isComplex) {
  if (!v) return;
  if (v->IsComplex()) v->AppendComplex(isComplex ? y : TComplex{y.Real, 0});
  else v->AppendReal(y.Real);
}

}  // namespace

// ---------------------------------------------------------------------------
// Run descriptor

void TRunDesc::AddRunDataItem(const std::string& name, int dataType, int32_t outputIndex) {
  TRunDataItem item;
  item.Name = name;
  item.DataType = dataType;
  item.OutputIndex = outputIndex;
  Items.push_back(std::move(item));
  // Index -1 marks the reference, and its place in the list is remembered for SetAttributes and
  // for the test that any data was saved.
  if (outputIndex == -1) ReferenceIndex = static_cast<int32_t>(Items.size()) - 1;
}

void TRunDesc::AddRunSpecialItem(const std::string& request, const std::string& device, int parameterType,
                                 const std::string& parameter) {
  TRunDataItem item;
  item.Name = request;
  item.Regular = false;
  // Zero rather than -1, so that the item is not taken for the reference; the cleared Regular flag
  // keeps the index from being used to read the outputs.
  item.OutputIndex = 0;
  char* interned = CopyString(device.c_str());
  if (TSymbolTable* table = SymbolTables().Current) InsertName(interned, table);
  item.DeviceName = interned;
  item.ParameterName = parameter;
  item.ParameterType = parameterType;
  Items.push_back(std::move(item));
  if (!SymbolTables().Current) {
    // Nothing to intern into: the item keeps no device and asks nothing.
    EngineFree(interned);
    // The stored item still points to the copy just freed, so the pointer is cleared in the list,
    // not in the moved-from local.
    Items.back().DeviceName = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Helpers

bool OutputNamesEqual(const char* a, const char* b) {
  std::string ra, rb;
  if (!ReducedName(a, ra) || !ReducedName(b, rb)) return false;
  return ra == rb;
}

// Splits "@device[parameter,index]". "@m1" gives only a device, "@m1[id]" gives m1 and id, and
// "@m1[p,out]" also the index out. On false the three results may be partly filled.
bool ParseSpecialOutputName(const std::string& text, std::string& device, std::string& parameter, std::string& index) {
  device.clear();
  parameter.clear();
  index.clear();
  if (text.empty() || text[0] != '@') return false;
  const std::size_t open = text.find('[');
  if (open == std::string::npos) {
    device = text.substr(1);
    return true;
  }
  device = text.substr(1, open - 1);
  const std::size_t stop = text.find_first_of(",]", open + 1);
  if (stop == std::string::npos) return false;
  parameter = text.substr(open + 1, stop - open - 1);
  // The closing bracket must be the last character, so "@m1[id]x" is refused.
  if (text[stop] == ']') return stop + 1 == text.size();
  const std::size_t close = text.find(']', stop + 1);
  if (close == std::string::npos) return false;
  index = text.substr(stop + 1, close - stop - 1);
  return close + 1 == text.size();
}

// Chooses the unit text from the analysis first and then from marks in the name. For a transfer
// function it is a description of the quantity rather than a unit.
std::string WaveUnit(const std::string& name, const std::string& analysis) {
  if (CiEqual(analysis.c_str(), "Transfer Function")) {
    // Upper changes no lengths, so positions found in this copy are also valid in the name, from
    // which the text is cut in its own case.
    const std::string u = Upper(name);
    if (u.rfind("IN(", 0) == 0) {
      std::string unit = " : Input resistance";
      const std::size_t at = name.find(")_");
      if (at != std::string::npos) unit += " at " + name.substr(at + 2);
      return unit;
    }
    if (u.rfind("OUT_", 0) == 0) {
      const std::size_t v = u.find("V(");
      std::string rest = v == std::string::npos ? std::string() : name.substr(v + 2);
      // Drops the closing parenthesis: for "out_V(3)" the part after "V(" is "3)", which leaves
      // "3".
      if (!rest.empty()) rest.pop_back();
      return " : Output resistance at " + rest;
    }
    if (u.rfind("TF_", 0) == 0) return " : Transfer Function for " + name.substr(3);
    return "";
  }
  if (CiPrefixN(analysis.c_str(), "Noise", 5) && analysis.size() >= 5) return "V^2/Hz";
  // A name with neither mark is a plain node and therefore a voltage; the tests below concern only
  // branches, internal quantities and device parameters.
  if (name.find('#') == std::string::npos && name.find('[') == std::string::npos) return "V";
  const std::string l = Lower(name);
  if (l.find("[p]") != std::string::npos) return "W";
  if (l.find("[z]") != std::string::npos) return "Ohms";
  // "[i" has no closing bracket, so it matches each parameter that begins with i, such as "[id]"
  // and "[ic]", while power and impedance above need the exact letter.
  for (const char* current : {"[i", "#branch", "#internal", "#base", "#collector", "#gate", "#drain", "#source"})
    if (l.find(current) != std::string::npos) return "A";
  return "V";
}

// True when no plot request names the output, in which case its waveform is created hidden. The
// form of the comparison depends on the analysis.
bool IsUnrequestedOutput(const std::string& analysis, const std::string& name) {
  std::vector<std::string> requests;
  wordlist* probes = GetPlotProbeNames(analysis.c_str());
  for (const wordlist* w = probes; w; w = w->Next) requests.push_back(w->Word ? w->Word : "");
  // The words were copied into strings above, so the list can be freed before they are compared.
  FreeWordList(probes);
  if (analysis.find("Noise") != std::string::npos) {
    if (CiPrefix("NI", name.c_str()) || CiPrefix("NO", name.c_str())) return false;
  } else if (analysis.find("Transfer") != std::string::npos) {
    for (const std::string& r : requests) {
      // A request v1 becomes "(V1)" and is looked for anywhere in the name; the parentheses keep
      // it from matching inside a longer name such as "(V10)".
      std::string needle(1, '(');
      needle += Upper(r);
      needle += ')';
      if (name.find(needle) != std::string::npos) return false;
    }
  } else {
    // A request v(x) names the waveform of node x, whose name is x itself
    // unless it begins with a digit.
    const std::string asVoltage = "V(" + name + ")";
    for (const std::string& r : requests)
      if (CiEqual(name.c_str(), r.c_str()) || CiEqual(asVoltage.c_str(), r.c_str())) return false;
  }
  return true;
}

// Pads the run number to the width of the count so that names of one command have equal length:
// run 7 of 120 with the letter m gives "_m007", run 7 of 9 gives "_m7".
std::string RunSuffix(int count, int run, char letter) {
  int digits = 1;
  for (int c = count; c >= 10; c /= 10) ++digits;
  std::string number = std::to_string(run);
  if (static_cast<int>(number.size()) < digits) number.insert(0, digits - number.size(), '0');
  return std::string("_") + letter + number;
}

// Asks the circuit for an item's present value, first as a device parameter and then as a circuit
// statistic. It also updates the item's data type, so callers may read that only after a
// successful call.
bool AskSpecialItem(TRunDataItem& item, TRunDesc* run, std::unique_ptr<TAbstractValue>& value) {
  value.reset();
  TAbstractCircuit* circuit = run ? run->Circuit : nullptr;
  if (!circuit) return false;
  uint32_t typeFlags = 0;
  if (AskInstanceParamByName(circuit, item.DeviceName ? item.DeviceName : "", item.ParameterName.c_str(), value,
                             typeFlags) != 0 ||
      !value) {
    // Not a device: perhaps a circuit statistic, read as a real.
    value.reset();
    std::string description;
    std::unique_ptr<TAbstractValue> statistic;
    const std::string name = !item.Name.empty() && item.Name[0] == '@' ? item.Name.substr(1) : item.Name;
    if (!AskCircuitStatistic(name, statistic, description)) return false;
    // A statistic of another kind is read as an integer and widened, so the caller always receives
    // a real value. It returns before the AC test below, which therefore does not apply to
    // statistics.
    const double number = statistic->GetKind() == vkReal ? statistic->AsReal() : statistic->AsInteger();
    value = std::make_unique<TRealValue>(number);
    item.DataType = OutputReal;
    return true;
  }
  item.DataType = value->GetKind() & (vkReal | vkComplex);
  // In an AC solution only complex parameters are given out; a real one is dropped and reported as
  // unavailable.
  if ((circuit->GetMode() & MODEAC) && value->GetKind() != vkComplex) {
    value.reset();
    return false;
  }
  return true;
}

void SetPlotBuilding(bool building) { outitf.PlotBuilding = building; }
bool PlotBuilding() { return outitf.PlotBuilding; }

// ---------------------------------------------------------------------------
// The output operations

int BeginPlot(TAbstractCircuit* circuit, TAbstractJob* job, const char* analysisName, const char* referenceName,
              int referenceType, int outputCount, const char* const* outputNames, int outputType, TRunDesc*& run) {
  // Stays null until the run is fully built, so a caller that gets an error has nothing to free.
  run = nullptr;
  TSimulation* sim = Simulation();
  // The title is taken from the simulation only if the circuit is the one it is running.
  const bool own = sim && sim->GetCircuit() == circuit;
  bool printInfo = false;
  if (cp_getvar("printinfo", 1, &printInfo) && printInfo) ErrorLine("(debug printing enabled)");

  auto desc = std::make_unique<TRunDesc>(circuit, job);
  desc->Name = own ? sim->GetCircuitTitle() : "circuit name";
  desc->Type = analysisName ? analysisName : "";
  auto output = [&](int i) -> const char* { return outputNames && outputNames[i] ? outputNames[i] : ""; };

  std::vector<TCollectedSave> saves;
  CollectSaves(saves);
  bool vonly = false, nosubckt = false;
  for (const TCollectedSave& s : saves) {
    vonly |= CiEqual(s.Name.c_str(), "vonly");
    nosubckt |= CiEqual(s.Name.c_str(), "nosubckt");
  }
  if (vonly || nosubckt) {
    // Either word replaces the request list by the output names that pass the filters: nosubckt
    // leaves out names with a backslash, vonly those with "#" or "[".
    saves.clear();
    for (int i = 0; i < outputCount; ++i) {
      const std::string name = output(i);
      if (nosubckt && name.find('\\') != std::string::npos) continue;
      if (vonly && (name.find('#') != std::string::npos || name.find('[') != std::string::npos)) continue;
      saves.push_back(TCollectedSave{name, false, "", 0});
    }
  }
  const std::string keyword = JobKeyword(job);
  bool saveAll = false;
  for (TCollectedSave& s : saves) {
    // Used means that nothing more is to be done for a request. Marking one for another analysis
    // here keeps it out of both passes below, without a warning.
    if (s.HasAnalysis && !CiEqual(s.Analysis.c_str(), keyword.c_str())) s.Used = 1;
    if (CiEqual(s.Name.c_str(), "all")) {
      saveAll = true;
      s.Used = 1;
    }
  }
  if (referenceName) {
    desc->AddRunDataItem(referenceName, referenceType, -1);
    // A request for the reference is already met by the item just added, so it does not add a
    // second one.
    for (TCollectedSave& s : saves)
      if (OutputNamesEqual(s.Name.c_str(), referenceName)) s.Used = 1;
  }
  // Sized for what it will hold: a run saving every node of a large circuit
  // has tens of thousands of items, and a vector grown by doubling holds up
  // to twice that.
  if (saves.empty() || saveAll) {
    desc->Items.reserve(desc->Items.size() + static_cast<std::size_t>(std::max(outputCount, 0)) + saves.size());
    for (int i = 0; i < outputCount; ++i)
      if (!referenceName || !OutputNamesEqual(output(i), referenceName)) desc->AddRunDataItem(output(i), outputType, i);
  } else {
    desc->Items.reserve(desc->Items.size() + saves.size());
    for (TCollectedSave& s : saves) {
      if (s.Used) continue;
      // The first matching output settles a request, and the item takes that output's index, by
      // which AppendData finds its value at each point.
      for (int i = 0; i < outputCount; ++i)
        if (OutputNamesEqual(s.Name.c_str(), output(i))) {
          desc->AddRunDataItem(output(i), outputType, i);
          s.Used = 1;
          break;
        }
    }
  }
  // What is still open names no output directly. A request beginning with "@" becomes a device
  // parameter, asked at each point instead of read from the solution.
  for (TCollectedSave& s : saves) {
    if (s.Used) continue;
    std::string device, parameter, index;
    if (ParseSpecialOutputName(s.Name, device, parameter, index)) {
      // The index must name an item of the run or an output. An output not yet saved is added
      // first; an unknown one drops the request with a warning.
      if (!index.empty()) {
        bool found = false;
        for (const TRunDataItem& item : desc->Items)
          if (OutputNamesEqual(item.Name.c_str(), index.c_str())) found = true;
        for (int i = 0; i < outputCount && !found; ++i)
          if (OutputNamesEqual(output(i), index.c_str())) {
            desc->AddRunDataItem(output(i), outputType, i);
            found = true;
          }
        if (!found) {
          ErrorLine("Warning: Can't find '" + index + "': value '" + s.Name + "' ignored");
          continue;
        }
      }
      desc->AddRunSpecialItem(s.Name, device, 0, parameter);
    } else if (s.HasAnalysis) {
      ErrorLine("Warning: Can't parse '" + s.Name + "': ignored");
    }
  }
  const std::size_t n = desc->Items.size();
  // The reference alone is no data, nor is an empty list without a reference. An analysis that
  // offers no outputs at all is let through.
  if (outputCount > 0 && ((n == 1 && desc->ReferenceIndex == 0) || (n == 0 && !referenceName))) {
    std::string description;
    if (job) job->GetDescription(description);
    ErrorLine("Error: No data saved for " + description + "; analysis not run");
    return rcNotFound;
  }
  // Any value other than zero sends the points to the viewer; AppendData and SetAttributes test
  // only for that.
  desc->ViewerRun = -1;
  if (outitf.PlotBuilding) {
    // Comes after the last item has been added, because each item receives its vector here.
    BuildPlot(desc.get(), sim);
    if (referenceName && desc->Plot) desc->Plot->ReferenceFlag = 1;
  }
  // The caller owns the run from here on and gives it back through EndPlot.
  run = desc.release();
  return rcOk;
}

namespace {

// Reduces the items to those the viewer receives and notes where each value can be read directly.
// It runs once, at the first point, after the waveforms are made, since it copies their indexes.
void SettleViewerSlots(TRunDesc* run) {
  run->ViewerSlots.clear();
  for (std::size_t i = 0; i < run->Items.size(); ++i) {
    const TRunDataItem& item = run->Items[i];
    if (item.WaveIndex < 0) continue;  // no waveform was made for it
    if (item.OutputIndex < 0 && item.Regular && !IsScaleName(item.Name)) continue;
    // At most one of the two indexes is set in a slot. Both stay -1 for a device parameter or the
    // reference, whose value then goes through ItemValue.
    const bool inPlace = item.Regular && item.DataType == OutputReal && item.OutputIndex >= 0;
    const bool complexInPlace = item.Regular && item.DataType == OutputComplex && item.OutputIndex >= 0;
    run->ViewerSlots.push_back({static_cast<int32_t>(i), inPlace ? item.OutputIndex : -1, item.WaveIndex,
                                complexInPlace ? item.OutputIndex : -1});
  }
  const std::size_t n = run->ViewerSlots.size();
  // The wave numbers do not change between points, so they are laid out once and only the values
  // are rewritten.
  run->ViewerWaves.resize(n);
  for (std::size_t k = 0; k < n; ++k) run->ViewerWaves[k] = run->ViewerSlots[k].WaveIndex;
  run->ViewerRe.assign(n, 0.0);
  run->ViewerIm.assign(n, 0.0);
}

}  // namespace

// Sends one point to the viewer and to the plot's vectors. A value that cannot be read is reported
// and left out, the rest of the point still goes through, and the result is success in either
// case.
int AppendData(TRunDesc* run, TAbstractValue* reference, TAbstractValue* outputs) {
  if (!run || !reference) return rcOk;
  // Counted before use, so the value 1 marks the first point, at which waveforms, slots and vector
  // types are settled.
  ++run->PointCount;
  TSimulation* sim = Simulation();
  TComplex x{};
  if (reference->GetKind() == vkComplex) reference->AsComplex(x);
  else x = {reference->AsReal(), 0};
  // The device parameters asked for this point, shared by the viewer and
  // the vectors.
  std::vector<std::unique_ptr<TAbstractValue>>& asked = run->AskedScratch;
  // Only a device parameter is asked for: only theirs are cleared.
  if (asked.size() != run->Items.size()) {
    asked.resize(run->Items.size());
    run->AskedItems.clear();
    for (std::size_t i = 0; i < run->Items.size(); ++i)
      if (!run->Items[i].Regular) run->AskedItems.push_back(i);
  }
  // Last point's answers are dropped here; otherwise ItemValue would find them and send old values
  // again.
  for (std::size_t i : run->AskedItems) asked[i].reset();
  if (run->ViewerRun) {
    if (run->PointCount == 1) {
      CreateRunWaveforms(run);
      SettleViewerSlots(run);
    }
    const TPlotwellChart chart = sim ? sim->GetCurrentChart() : 0;
    int32_t* waves = run->ViewerWaves.data();
    double *re = run->ViewerRe.data(), *im = run->ViewerIm.data();
    // The number of values placed so far, which falls behind k as soon as one is missing.
    std::size_t sent = 0;
    bool shifted = false;  // a value was missing: this point's slots are packed into the scratch
    // The usual point (a real solution) is read in place, without a call per
    // value.
    const auto* realOutputs = dynamic_cast<const TRealVectorValue*>(outputs);
    const int32_t outputCount = realOutputs ? realOutputs->Count() : 0;
    // So is a complex point's (an AC sweep's).
    const auto* complexOutputs = realOutputs ? nullptr : dynamic_cast<const TComplexVectorValue*>(outputs);
    const int32_t complexCount = complexOutputs ? complexOutputs->Count() : 0;
    if (sim && sim->GetViewerActive()) {
      const TRunDesc::TViewerSlot* slots = run->ViewerSlots.data();
      const std::size_t count = run->ViewerSlots.size();
      for (std::size_t k = 0; k < count; ++k) {
        // A run of values read in place, without a call among them (sent is
        // k while no value is missing).
        if (!shifted) {
          if (complexOutputs) {
            // The inner loop moves the outer k itself and stops at the first slot that needs a
            // call. The qualified name calls the method directly instead of through the virtual
            // table.
            for (int32_t index; k < count && (index = slots[k].ComplexIndex) >= 0 && index < complexCount; ++k) {
              TComplex value;
              complexOutputs->TComplexVectorValue::GetComplexItem(index, value);
              re[k] = value.Real;
              im[k] = value.Imag;
            }
          } else {
            for (int32_t index; k < count && (index = slots[k].OutputIndex) >= 0 && index < outputCount; ++k)
              re[k] = realOutputs->TRealVectorValue::GetRealItem(index);
          }
          // All slots before k are filled, so both counts agree again. The test that follows is
          // needed because the inner loop may have reached the end.
          sent = k;
          if (k == count) break;
        }
        const TRunDesc::TViewerSlot& slot = slots[k];
        TComplex y{};
        bool isComplex = false;
        // Reached by real outputs only after a value was missing, when the fast loop above is no
        // longer entered.
        if (slot.OutputIndex >= 0 && slot.OutputIndex < outputCount) {
          y.Real = realOutputs->TRealVectorValue::GetRealItem(slot.OutputIndex);
        } else if (const auto i = static_cast<std::size_t>(slot.Item);
                   !ItemValue(run->Items[i], run, reference, outputs, asked[i], y, isComplex)) {
          ErrorLine("Error: OUTpData unsupported data type");
          // Packing moves later values down one place. Done in the run's own buffers it would
          // overwrite the fixed wave numbers, and the following points would go to the wrong
          // waveforms; so the values placed so far are copied out first.
          if (!shifted) {
            // The slots before keep their places in the scratch.
            outitf.PointWaves.assign(waves, waves + sent);
            outitf.PointRe.assign(re, re + sent);
            outitf.PointIm.assign(im, im + sent);
            outitf.PointWaves.resize(run->ViewerSlots.size());
            outitf.PointRe.resize(run->ViewerSlots.size());
            outitf.PointIm.resize(run->ViewerSlots.size());
            waves = outitf.PointWaves.data();
            re = outitf.PointRe.data();
            im = outitf.PointIm.data();
            shifted = true;
          }
          continue;
        }
        // With slots 0 to 3 and slot 1 missing, slot 2 is written at place 1 and slot 3 at place
        // 2, each with its own wave number.
        if (shifted) waves[sent] = slot.WaveIndex;
        re[sent] = y.Real;
        im[sent++] = isComplex ? y.Imag : 0;
      }
    }
    // Called even when no values were placed; the count tells the viewer how much of the three
    // arrays to read.
    if (sim) sim->ViewerNewChartPoint(chart, x.Real, x.Imag, static_cast<int32_t>(sent), waves, re, im);
  }
  if (outitf.PlotBuilding && run->Plot) {
    if (run->PointCount == 1)
      // The first answer of a device settles whether its vector is complex.
      for (std::size_t i = 0; i < run->Items.size(); ++i) {
        TRunDataItem& item = run->Items[i];
        if (item.Regular || !item.Vector || (!asked[i] && !AskSpecialItem(item, run, asked[i]))) continue;
        // Must precede the first append, since AppendToVector chooses the form of storage by this
        // flag.
        item.Vector->Flags =
            (item.Vector->Flags & ~(VF_REAL | VF_COMPLEX)) | (item.DataType == OutputComplex ? VF_COMPLEX : VF_REAL);
      }
    for (std::size_t i = 0; i < run->Items.size(); ++i) {
      TRunDataItem& item = run->Items[i];
      TComplex y{};
      bool isComplex = false;
      if (!ItemValue(item, run, reference, outputs, asked[i], y, isComplex)) {
        ErrorLine("Error: OUTpData unsupported data type");
        continue;
      }
      AppendToVector(item.Vector, y, isComplex);
    }
  }
  return rcOk;
}

// Stores the scale attribute on the run's items for the viewer and on the plot's vectors. Without
// a name it applies to the reference or scale, otherwise to each item and vector of that name,
// whatever its case. An unknown kind is refused even when there is no run.
int SetAttributes(TRunDesc* run, const char* name, int kind, TAbstractValue*) {
  int attribute;
  if (kind == AttrLinearScale) attribute = 1;
  else if (kind == AttrLogScale) attribute = 3;
  else return rcNotSupported;
  if (!run) return rcOk;
  if (run->ViewerRun) {
    if (!name) {
      if (run->ReferenceIndex >= 0)
        run->Items[static_cast<std::size_t>(run->ReferenceIndex)].ScaleAttribute = attribute;
    } else {
      for (TRunDataItem& item : run->Items)
        if (CiEqual(item.Name.c_str(), name)) item.ScaleAttribute = attribute;
    }
  }
  if (run->Plot) {
    if (!name) {
      if (run->Plot->ScaleVector) run->Plot->ScaleVector->ScaleAttribute = attribute;
    } else {
      for (TDataVector* v = run->Plot->FirstVector; v; v = v->Next)
        if (CiEqual(v->Name.c_str(), name)) v->ScaleAttribute = attribute;
    }
  }
  return rcOk;
}

// Takes ownership of the run and frees it on return, so the caller must not use the pointer again.
// A null run is allowed.
int EndPlot(TRunDesc* run) {
  // Plots and vectors stay for the control language.
  std::unique_ptr<TRunDesc> owned(run);
  return rcOk;
}

int OutputRealPoint(TAbstractCircuit* circuit, TRunDesc* run, double reference) {
  if (!circuit || !run) return rcOk;
  TRealValue ref(reference);
  // Entry 0 of the solution is ground and is not an output. With a maximum of 5 there are 4
  // outputs, and output 0 is equation 1.
  const int32_t count = circuit->GetMaxEqNum() > 1 ? circuit->GetMaxEqNum() - 1 : 0;
  double* old = circuit->GetRhsOld();
  // Refers to the solution in place: nothing is copied per point.
  TRealVectorValue outputs(old ? count : 0, old ? old + 1 : nullptr);
  return AppendData(run, &ref, &outputs);
}

int OutputComplexPoint(TAbstractCircuit* circuit, TRunDesc* run, double frequency) {
  if (!circuit || !run) return rcOk;
  TComplexValue ref(frequency, 0);
  const int32_t count = circuit->GetMaxEqNum() > 1 ? circuit->GetMaxEqNum() - 1 : 0;
  const double* re = circuit->GetRhsOld();
  const double* im = circuit->GetIrhsOld();
  // The real and imaginary parts lie in separate arrays and must be paired. The buffer belongs to
  // the run, so later points reuse its memory, and the value below only refers to it until
  // AppendData returns.
  std::vector<TComplex>& scratch = run->ComplexScratch;
  scratch.resize(static_cast<std::size_t>(re && im ? count : 0));
  for (std::size_t i = 0; i < scratch.size(); ++i) scratch[i] = {re[i + 1], im[i + 1]};
  TComplexVectorValue outputs(static_cast<int>(scratch.size()), scratch.empty() ? nullptr : scratch.data());
  return AppendData(run, &ref, &outputs);
}

// Lists the nodes in circuit order without ground. The names point into the circuit's nodes, so
// they must not be used after the circuit is gone.
int GetNodeNames(TAbstractCircuit* circuit, int32_t& count, std::vector<const char*>& names) {
  names.clear();
  count = 0;
  if (!circuit) return rcOutOfMemory;
  for (TNode* node = circuit->GetNodes(); node; node = node->Next)
    if (node->Number != 0) names.push_back(node->Name ? node->Name : "");
  count = static_cast<int32_t>(names.size());
  return rcOk;
}

// ---------------------------------------------------------------------------
// Front-end operations

bool ShouldStop() {
  // Reading a request also consumes it: a second call returns false until RequestPause is called
  // again.
  if (!outitf.PauseRequested) return false;
  outitf.PauseRequested = false;
  return true;
}

void RequestPause() { outitf.PauseRequested = true; }

void RouteEngineMessage(int flags, int lineNumber, const char* format, ...) {
  bool printInfo = false;
  if (flags == ErrInfo && cp_getvar("printinfo", 1, &printInfo) && printInfo) return;
  struct TKindRow {
    int Mask, Kind;
  };
  static const TKindRow Rows[] = {
      {ErrWarning, mkWarning}, {ErrFatal, mkFatalError}, {ErrPanic, mkError}, {ErrInfo, mkInfo}};
  // Each matching row overwrites the one before, so with several flags set the last row decides:
  // warning together with fatal gives a fatal error. With no known flag the message is
  // information.
  int kind = mkInfo;
  for (const TKindRow& row : Rows)
    if (flags & row.Mask) kind = row.Kind;
  va_list args;
  va_start(args, format);
  const std::string text = FormatV(format ? format : "", args);
  va_end(args);
  EngineMessages().AddHostMessage(kind, text, lineNumber);
}

const TFrontEndOps& OutputFrontEndOps() {
  // The entries are matched by position, so their order must follow the fields of the record.
  // Being static, it outlives each caller that keeps its address, as InstallFrontEndOps does.
  static const TFrontEndOps record{NewUniqueName, DeleteUniqueName, ShouldStop, ElapsedSeconds, RouteEngineMessage,
                                   BeginPlot,     AppendData,       EndPlot,    SetAttributes};
  return record;
}

void InstallFrontEndOps() { EngineReferences().FrontEndOps = &OutputFrontEndOps(); }

// Also drops a pending pause and turns plot building off. Runs still open keep their own buffers
// and are freed only by EndPlot.
void ResetOutitf() { outitf = TOutitfState{}; }
