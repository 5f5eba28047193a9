#include "AnalysisCards.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "CardReader.h"
#include "DeckReader.h"
#include "DeviceCards.h"
#include "EFatalError.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "NumberReader.h"
#include "ResultCodes.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TAbstractDeviceInfo.h"
#include "TAbstractSimulator.h"
#include "TDeviceObjectList.h"
#include "TNode.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/Wordlist.h"

namespace {
// An output node an analysis card names; a device must reach it.
struct TOutputNodeCheck {
  TCard* Card;
  TNode* Node;
};

// An output a "*PLOT" comment asks for, with the analysis keyword of its
// card (empty: every analysis).
struct TPlotRequest {
  std::string Analysis, Name;
};

// Module state: the requested outputs of the "*PLOT" comments, and the output
// nodes to look for once every card is read.
struct TAnalysisCardsState {
  std::vector<TPlotRequest> PlotRequests;
  std::vector<TOutputNodeCheck> OutputNodeChecks;
};
TAnalysisCardsState analysisCardsState;

// The analyses a "*PLOT" card names, with the start of their plots' names.
struct TPlotAnalysis {
  const char* Keyword;
  const char* PlotName;
};
constexpr TPlotAnalysis kPlotAnalyses[] = {
    {"tran", "Transient"},   {"ac", "AC"},       {"dc", "DC"},   {"op", "Operating"},
    {"noise", "Noise"},      {"tf", "Transfer"}, {"pz", "Pole"}, {"disto", "Distortion"},
    {"sens", "Sensitivity"},
};

// Whether a request of the card's analysis belongs to the analysis given
// (a plot name or a keyword). A card of an analysis not known here asks for
// every chart, as it did when the cards were not told apart.
bool RequestFits(const std::string& cardAnalysis, const char* analysis) {
  if (!analysis || cardAnalysis.empty()) return true;
  for (const TPlotAnalysis& row : kPlotAnalyses)
    if (CiEqual(cardAnalysis.c_str(), row.Keyword))
      return CiEqual(analysis, row.Keyword) || CiPrefix(row.PlotName, analysis);
  return true;
}

// An analysis card: the reader with the job it creates and sets.
class TAnalysisCardReader : public TCardReader {
public:
  TAnalysisCardReader(TAbstractCircuit* circuit, TSymbolTable* table, TCard* card, TNode* ground)
      : TCardReader(card, circuit, table), Ground(ground) {}

  // Job creation: an analysis this build has no job for says so on its card.
  TAbstractJob* NewJob(int32_t type, const char* description, TAbstractTask* task, bool reportFailure = true) {
    char* name = nullptr;
    if (int code = NewUniqueName(Circuit, name, nullptr, nullptr, 1, description)) {
      Report(code);
      return nullptr;
    }
    TAbstractJob* job = nullptr;
    int32_t code = Circuit->NewAnalysis(type, name, task, job);
    if (code == rcNotSupported) {
      Append(std::string(description) + " is not available in this build\r");
      return nullptr;
    }
    if (code != 0 || !job) {
      if (reportFailure) Report(code ? code : rcOutOfMemory);
      return nullptr;
    }
    Job = job;
    return job;
  }

  void Set(const char* keyword, std::unique_ptr<TAbstractValue> value) {
    if (value) Report(Circuit->SetAnalysisParamByName(Job, keyword, value.get()));
  }
  void Set(const std::string& keyword, std::unique_ptr<TAbstractValue> value) {
    Set(keyword.c_str(), std::move(value));
  }
  // A value read by its parameter type (integer, real, node, instance).
  std::unique_ptr<TAbstractValue> Read(uint32_t type) {
    return ParseParameterValue(Circuit, Cursor, type, Card->LineNumber, Table);
  }
  void SetRead(const char* keyword, uint32_t type) {
    std::unique_ptr<TAbstractValue> value = Read(type);
    if (!value) return Report(rcBadValue);
    Set(keyword, std::move(value));
  }
  // Whether the card gives a token for each of the names from the cursor
  // on; the missing ones are named on the card. A job made without them
  // would fail later with nothing to tell which card was short.
  bool HasArguments(const std::string& card, std::initializer_list<const char*> names) {
    std::string missing;
    int index = 0;
    for (const char* name : names)
      if (TokenAt(index++).empty()) missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (missing.empty()) return true;
    Append("Error: missing arguments on " + card + ": " + missing + "\r");
    return false;
  }
  void SetFlag(const std::string& keyword) { Set(keyword, std::make_unique<TIntegerValue>(1)); }
  void SetNode(const char* keyword, TNode* node) {
    if (node) Set(keyword, std::make_unique<TNodeValue>(node));
  }
  // The sweep of .ac, .disto and .sens: its kind, point count, start, stop.
  void SetSweep() {
    SetFlag(Token());
    SetRead("numsteps", ptInteger);
    SetRead("start", ptReal);
    SetRead("stop", ptReal);
  }
  // The output of .tf and .sens after "v": "outpos", "outneg", "outname".
  void SetVoltageOutput(bool checkNodes) {
    std::string positive = Token(false);
    SetNode("outpos", OutputNode(positive, checkNodes));
    if (Next() == ')') {
      SetNode("outneg", Ground);
      Set("outname", std::make_unique<TStringValue>("V(" + positive + ")"));
    } else {
      std::string negative = Token();
      SetNode("outneg", OutputNode(negative, checkNodes));
      Set("outname", std::make_unique<TStringValue>("V(" + positive + "," + negative + ")"));
    }
  }
  void SetInstance(const char* keyword) { Set(keyword, std::make_unique<TUidValue>(Interned(Token()))); }
  // The node of an output; with check, looked for among the devices' nodes
  // when the deck is read (a node only the card names makes the matrix
  // singular, with nothing to tell which card named it).
  TNode* OutputNode(const std::string& name, bool check) {
    TNode* node = Node(name);
    if (check && node && node->Number != 0) analysisCardsState.OutputNodeChecks.push_back({Card, node});
    return node;
  }

  TNode* Ground;
  TAbstractJob* Job = nullptr;
};

void ReadNodeValues(TAnalysisCardReader& reader, const char* keyword) {
  int32_t id = FindNodeParam(keyword);
  if (id < 0) return reader.Append(std::string(keyword) + " unknown to simulator. \r");
  for (;;) {
    std::string token = reader.Token();
    if (token.empty()) return;
    if (!CiEqual(token, "v")) return reader.Append(std::string(" Error: .") + keyword + " syntax error.\r");
    TNode* node = reader.Node(reader.Token());
    double value = 0.0;
    if (!reader.Number(value)) {
      value = 0.0;
      reader.Token();  // the text that is not a number
    }
    TRealValue real(value);
    if (node) reader.Report(reader.Circuit->SetNodeParam(node, id, &real));
  }
}

void ReadNoiseCard(TAnalysisCardReader& reader) {
  if (!CiEqual(reader.Token(false), "v"))
    return reader.Append("bad syntax [.noise v(OUT) SRC {DEC OCT LIN} NP FSTART FSTOP <PTSPRSUM>]\r");
  reader.SetNode("output", reader.OutputNode(reader.Token(false), true));
  if (reader.Next() == ')') reader.SetNode("outputref", reader.Ground);
  else reader.SetNode("outputref", reader.OutputNode(reader.Token(), true));
  reader.SetInstance("input");
  reader.SetSweep();
  if (reader.HasMore()) reader.SetRead("ptspersum", ptInteger);
  else reader.Set("ptspersum", std::make_unique<TIntegerValue>(0));
}

void ReadTransferFunctionCard(TAnalysisCardReader& reader) {
  std::string kind = reader.Token(false);
  if (CiEqual(kind, "v")) {
    reader.SetVoltageOutput(true);
  } else if (CiEqual(kind, "i")) {
    reader.SetInstance("outsrc");
  } else {
    return reader.Append("Syntax error: voltage or current expected.\r");
  }
  reader.SetInstance("insrc");
}

// Whether a read value is above 0; a value that cannot be evaluated yet is
// left to the job's own checks.
bool AboveZero(TAbstractValue* value) {
  try {
    return !value || value->AsReal() > 0;
  } catch (const EFatalError&) {
    return true;
  }
}

void ReadTransientCard(TAnalysisCardReader& reader, TAbstractTask* task) {
  if (!reader.HasArguments(".tran", {"step", "stop time"})) return;
  std::unique_ptr<TAbstractValue> step = reader.Read(ptReal), stop = reader.Read(ptReal);
  // A zero step, common in decks written for other simulators, would run
  // into a singular matrix.
  if (!AboveZero(step.get())) return reader.Append("Error: the .tran step must be above 0\r");
  if (!reader.NewJob(jtTransient, "Transient Analysis", task)) return;
  reader.Set("tstep", std::move(step));
  reader.Set("tstop", std::move(stop));
  if (!reader.HasMore()) return;
  double value = 0.0;
  if (reader.Number(value)) {
    reader.Set("tstart", std::make_unique<TRealValue>(value));
    if (reader.Number(value)) reader.Set("tmax", std::make_unique<TRealValue>(value));
  }
  if (!reader.HasMore()) return;
  if (CiEqual(reader.Token(), "uic")) reader.SetFlag("uic");
  else reader.Append(" Error: unknown parameter on .tran - ignored\r");
}

void ReadSensitivityCard(TAnalysisCardReader& reader) {
  std::string kind = reader.Token(false);
  if (CiEqual(kind, "v")) {
    if (reader.Next() != '(') return reader.Append("Syntax error: '(' expected after 'v'\r");
    reader.SetVoltageOutput(false);
  } else if (CiEqual(kind, "i")) {
    reader.SetInstance("outsrc");
  } else {
    return reader.Append("Syntax error: voltage or current expected.\r");
  }
  std::string token = reader.Token();
  if (CiEqual(token, "pct")) {
    reader.SetFlag("pct");
    token = reader.Token();
  }
  if (CiEqual(token, "ac")) reader.SetSweep();
  else if (!token.empty() && !CiEqual(token, "dc")) reader.Append("Syntax error: 'ac' or 'dc' expected.\r");
}

// The sweeps of .dc are linear, of a source or of the temperature. Decks
// written for other simulators name the kind before the source ("lin") and
// the temperature "temp"; the kinds of sweep that are not read here are
// refused by name, as a source of that name would not be found.
bool DcSweepReadable(TAnalysisCardReader& reader, bool second) {
  if (CiEqual(reader.TokenAt(0), "lin")) reader.Token();
  std::string form;
  for (const char* kind : {"dec", "oct", "list", "param"})
    if (CiEqual(reader.TokenAt(0), kind) || CiEqual(reader.TokenAt(1), kind)) form = kind;
  if (!form.empty()) {
    for (char& c : form) c = static_cast<char>(c - 'a' + 'A');
    reader.Append("DC sweep type " + form + " is not supported\r");
    return false;
  }
  return second ? reader.HasArguments(".dc", {"second source", "second start", "second stop", "second step"})
                : reader.HasArguments(".dc", {"source", "start", "stop", "step"});
}

// One sweep of .dc: "name", "start", "stop" and "step" with the level's digit.
void SetDcSweep(TAnalysisCardReader& reader, const std::string& level) {
  if (CiEqual(reader.TokenAt(0), "temp")) {
    reader.Token();
    reader.Set("name" + level, std::make_unique<TUidValue>(reader.Interned("Option[TEMP]")));
  } else {
    reader.SetRead(("name" + level).c_str(), ptInstance);
  }
  for (const char* keyword : {"start", "stop", "step"}) reader.SetRead((keyword + level).c_str(), ptReal);
}

bool DotCardParser(TAbstractCircuit* circuit, TCard* card, TSymbolTable* table, TAbstractTask* task) {
  TNode* ground = nullptr;
  char* groundName = CopyString("0");
  InsertGroundTerminal(circuit, groundName, table, ground);
  return ParseAnalysisCard(circuit, table, card, ground, task);
}

bool IsOneOf(const std::string& word, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (CiEqual(word, name)) return true;
  return false;
}

// Dot cards the first pass reads (models, functions, parameters) or that
// need nothing.
bool IsReadElsewhere(const std::string& word) {
  for (const char* prefix : {".model", ".func", ".param"})
    if (CiPrefix(prefix, word.c_str())) return true;
  return CiEqual(word, ".view");
}
}  // namespace

bool ParseAnalysisCard(TAbstractCircuit* circuit, TSymbolTable* table, TCard* card, TNode* ground,
                       TAbstractTask* task) {
  TAnalysisCardReader reader(circuit, table, card, ground);
  const std::string word = reader.Token();
  if (IsOneOf(word, {".width", ".print", ".plot"})) {
    reader.Append(" Warning: obsolete control card - ignored \r");
  } else if (CiEqual(word, ".temp")) {
    reader.Append(" Warning: .TEMP card obsolete - use .options TEMP and TNOM\r");
  } else if (CiEqual(word, ".op")) {
    reader.NewJob(jtOperatingPoint, "Operating Point", task, false);
  } else if (CiEqual(word, ".nodeset")) {
    ReadNodeValues(reader, "nodeset");
  } else if (IsOneOf(word, {".four", ".fourier"})) {
    reader.Append("Use fourier command to obtain fourier analysis\r");
  } else if (CiEqual(word, ".ic")) {
    ReadNodeValues(reader, "ic");
  } else if (CiEqual(word, ".disto")) {
    if (!reader.NewJob(jtDistortion, "Distortion Analysis", task)) return false;
    reader.SetSweep();
    if (reader.HasMore()) reader.SetRead("f2overf1", ptReal);
  } else if (CiEqual(word, ".noise")) {
    if (reader.NewJob(jtNoise, "Noise Analysis", task)) ReadNoiseCard(reader);
  } else if (CiEqual(word, ".ac")) {
    if (reader.NewJob(jtAC, "AC Analysis", task)) reader.SetSweep();
  } else if (CiEqual(word, ".pz")) {
    if (!reader.NewJob(jtPoleZero, "Pole-Zero Analysis", task)) return false;
    for (const char* keyword : {"nodei", "nodeg", "nodej", "nodek"}) reader.SetRead(keyword, ptNode);
    reader.SetFlag(reader.Token());
    reader.SetFlag(reader.Token());
  } else if (CiEqual(word, ".dc")) {
    if (!DcSweepReadable(reader, false)) return false;
    if (!reader.NewJob(jtDCTransfer, "DC transfer characteristic", task)) return false;
    SetDcSweep(reader, "1");
    if (reader.HasMore() && DcSweepReadable(reader, true)) SetDcSweep(reader, "2");
  } else if (CiEqual(word, ".tf")) {
    if (reader.NewJob(jtTransferFunction, "Transfer Function", task)) ReadTransferFunctionCard(reader);
  } else if (CiEqual(word, ".tran")) {
    ReadTransientCard(reader, task);
  } else if (IsOneOf(word, {".subckt", ".ends"})) {
    reader.Append(" Warning: Subcircuits not yet implemented - ignored \r");
  } else if (CiEqual(word, ".end")) {
    return true;
  } else if (IsOneOf(word, {".options", ".option", ".opt"})) {
    ParseOptionsCard(circuit, task ? task->GetOptions() : nullptr, card, table);
  } else if (CiEqual(word, ".sens")) {
    if (reader.NewJob(jtSensitivity, "Sensitivity Analysis", task)) ReadSensitivityCard(reader);
  } else if (CiEqual(word, ".set")) {
    HookSetCommandLine(reader.Cursor);
  } else if (CiEqual(word, ".probe")) {
    reader.Append(" unimplemented control card - error \r");
  } else if (!IsReadElsewhere(word)) {
    // A card of another simulator (.measure, .step, .lib ...) would
    // otherwise vanish without a word.
    reader.Append("Warning: " + word + " card is not read - ignored\r");
  }
  return false;
}

void ParseOptionsCard(TAbstractCircuit* circuit, TAbstractJob* options, TCard* card, TSymbolTable* table) {
  TCardReader reader(card, circuit, table);
  if (!options || options->GetTypeIndex() != jtOptions)
    return reader.Append("error:  analysis options table not found\r");
  reader.Token();
  const TParameterDescriptor* rows = options->GetParamTable();
  int32_t count = options->GetParamCount();
  while (reader.HasMore()) {
    std::string name = reader.Token();
    if (name.empty()) break;
    const TParameterDescriptor* settable = nullptr;
    bool reported = false;
    for (int32_t i = 0; i < count && !settable; ++i) {
      const TParameterDescriptor& row = rows[i];
      if (!row.Keyword || !CiEqual(name, row.Keyword)) continue;
      if ((row.TypeFlags & ptAskSet) == 0) {
        // Known but not implemented: its value is read and dropped.
        reader.Append(" Warning: " + name + " not yet implemented - ignored \r");
        ParseParameterValue(circuit, reader.Cursor, row.TypeFlags, card->LineNumber, table);
        reported = true;
        break;
      }
      if (row.TypeFlags & ptSet) settable = &row;
    }
    if (reported) continue;
    if (!settable) {
      // A value after the unknown name is read as the next name.
      reader.Append(" Error: unknown option - ignored\r");
      continue;
    }
    std::unique_ptr<TAbstractValue> value =
        ParseParameterValue(circuit, reader.Cursor, settable->TypeFlags, card->LineNumber, table);
    if (!value || circuit->SetAnalysisParam(options, settable->Id, value.get()) != 0)
      reader.Append("Warning:  can't set option " + name + "\r");
  }
}

int32_t FindNodeParam(const char* keyword) {
  TAbstractSimulator* simulator = CurrentSimulator();
  if (!simulator || !keyword) return -1;
  TParameterDescriptor row;
  for (int32_t i = 0; i < simulator->GetNodeParamCount(); ++i) {
    simulator->GetNodeParam(i, row);
    if (row.Keyword && CiEqual(row.Keyword, keyword)) return row.Id;
  }
  return -1;
}

void ReadPlotRequestCard(TCard* card) {
  if (!card || !card->Text) return;
  TCardReader reader(card);
  if (!CiEqual(reader.Token(), "*plot")) return;
  const std::string analysis = reader.Token();
  for (int i = 0; i < 2; ++i) reader.Token();
  while (reader.HasMore()) {
    std::string token = reader.Token(false);
    if (token.empty()) break;
    if (reader.Next() != '=') continue;
    std::string name = reader.Token(false);
    if (CiEqual(name, "v") && reader.Next() == '(') name = "V(" + reader.Token(false) + ")";
    if (!name.empty()) AddPlotRequest(name.c_str(), analysis.c_str());
  }
}

void AddPlotRequest(const char* name, const char* analysis) {
  if (!name) return;
  const std::string kind = analysis ? analysis : "";
  for (const TPlotRequest& r : analysisCardsState.PlotRequests)
    if (CiEqual(r.Name.c_str(), name) && CiEqual(r.Analysis.c_str(), kind.c_str())) return;
  analysisCardsState.PlotRequests.push_back({kind, name});
}

void ResetPlotRequestList() { analysisCardsState = TAnalysisCardsState{}; }

void CheckAnalysisOutputNodes(TAbstractCircuit* circuit) {
  // Most decks have no .tf or .noise: no set of every bound node for them.
  if (analysisCardsState.OutputNodeChecks.empty()) return;
  std::unordered_set<int32_t> bound;
  for (int32_t type = 0; type < circuit->GetModelListCount(); ++type)
    if (TAbstractDeviceModelList* models = circuit->GetModelList(type))
      for (const auto& model : *models)
        for (const auto& instance : *model->GetInstances())
          for (int32_t node : {instance->GetNode1(), instance->GetNode2(), instance->GetNode3(), instance->GetNode4(),
                               instance->GetNode5()})
            bound.insert(node);
  for (const TOutputNodeCheck& check : analysisCardsState.OutputNodeChecks)
    if (!bound.count(check.Node->Number))
      AppendCardError(check.Card, std::string("Error: Output node ") + (check.Node->Name ? check.Node->Name : "") +
                                      " is not in the circuit\r");
  analysisCardsState.OutputNodeChecks.clear();
}

wordlist* CopyPlotRequestList(const char* analysis) {
  wordlist* list = nullptr;
  std::vector<const std::string*> names;
  for (const TPlotRequest& r : analysisCardsState.PlotRequests) {
    if (!RequestFits(r.Analysis, analysis)) continue;
    bool seen = false;
    for (const std::string* n : names) seen = seen || CiEqual(n->c_str(), r.Name.c_str());
    if (seen) continue;
    names.push_back(&r.Name);
    list = AppendWordList(list, NewWordFrom(r.Name.c_str()));
  }
  return list;
}

void InstallAnalysisCardParser() { SetDotCardParser(DotCardParser); }
