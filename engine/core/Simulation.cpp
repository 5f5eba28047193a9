#include "Simulation.h"
#include "CodeModelCards.h"
#include "DeviceCards.h"
#include "ModelCards.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <vector>

#include "AnalTRAN.h"
#include "AnalysisCards.h"
#include "AnalysisCharts.h"
#include "Circuit.h"
#include "CircuitStatistics.h"
#include "ClientApi.h"
#include "CommandTable.h"
#include "CommandWords.h"
#include "ControlInterpreter.h"
#include "ControlSession.h"
#include "DeckListing.h"
#include "DeckReader.h"
#include "EFatalError.h"
#include "EVTinit.h"
#include "EVTload.h"
#include "EVTsetup.h"
#include "EngineClientUnits.h"
#include "EngineHooks.h"
#include "EngineRandom.h"
#include "EngineReferences.h"
#include "EngineReports.h"
#include "Fourier.h"
#include "HostLinks.h"
#include "KestraAPI.h"
#include "MonteCarlo.h"
#include "NIiter.h"
#include "Outitf.h"
#include "OutputNames.h"
#include "ParseFunctions.h"
#include "ParseTree.h"
#include "PlatformClock.h"
#include "Plots.h"
#include "PolySources.h"
#include "RT_FileOwnership.h"
#include "ResourceUsage.h"
#include "RunClock.h"
#include "RunReports.h"
#include "RunStatus.h"
#include "SaveRequests.h"
#include "SimCodeReader.h"
#include "SimCodeServices.h"
#include "SimInterface.h"
#include "Simulator.h"
#include "SimulatorOptions.h"
#include "SubcircuitExpander.h"
#include "SweepRunCounts.h"
#include "SymbolTable.h"
#include "SysUtils.h"
#include "TCodeModelRunInfo.h"
#include "Task.h"
#include "UserFunctions.h"
#include "Variable.h"
#include "Variables.h"
#include "runtime/EngineHeap.h"
#include "runtime/EnginePump.h"
#include "runtime/EngineRunState.h"
#include "runtime/NumberFormat.h"

const TMessageKindInfo MessageKinds[MessageKindCount] = {{"[Panic]", 74},       {"[Error]", 74}, {"[Fatal Error]", 74},
                                                         {"[Warning]", 73},     {"[Hint]", 72},  {"[Info]", 73},
                                                         {"[Pellar Event]", 72}};

namespace {

const char* const CallbackProcess = "Scrivel:ShowSimulatorErrors";
// The callback parameters travel in a buffer of this size.
constexpr std::size_t CallbackBufferSize = 1024;
// Cards with messages shown from one included file; the rest are counted.
constexpr int kShownMessagesPerIncludedFile = 5;
// The echo of a line of an included file that gave an error holds only its
// first characters: enough, with its line number, to find it, and no more of
// a file that may be no netlist at all (a password file read as root).
constexpr std::size_t kEchoedIncludedLine = 8;

std::string EchoedIncludedLine(const char* text) {
  const std::string line = text ? text : "";
  return line.size() <= kEchoedIncludedLine ? line : line.substr(0, kEchoedIncludedLine) + "...";
}
// A message line quotes at most this much of a card: its beginning and its
// end, where the messages put what they say about it.
constexpr std::size_t kMessageLineLength = 400, kMessageLineEnd = 80;

std::string ShortenedMessageLine(const std::string& line) {
  if (line.size() <= kMessageLineLength) return line;
  static const std::string kGap = " ... ";
  return line.substr(0, kMessageLineLength - kMessageLineEnd - kGap.size()) + kGap +
         line.substr(line.size() - kMessageLineEnd);
}

struct TEngineCoreState {
  TEngineConstants Constants;
  double AnalogStepForDigitalEvents = 0.01;
};
TEngineCoreState coreState;

std::string ChangeExtension(const std::string& name, const char* extension) {
  return VFS_ChangeFileExt(name, extension);
}

std::string FileNamePart(const std::string& path) {
  std::size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

void AppendErrorText(TCard* card, const char* text) {
  ReplaceEngineString(card->ErrorText,
                      card->ErrorText ? std::string(card->ErrorText) + "\r" + text : std::string(text));
}

// The first word of a card text, at most 511 characters.
std::string FirstWord(const char* text) {
  const char* p = text;
  while (*p && IsBlank(static_cast<unsigned char>(*p))) ++p;
  const char* start = p;
  while (*p && !IsBlank(static_cast<unsigned char>(*p)) && p - start < 511) ++p;
  return std::string(start, p);
}

bool FirstNonBlankIsStar(const char* text) {
  const char* p = text ? text : "";
  while (*p && IsBlank(static_cast<unsigned char>(*p))) ++p;
  return *p == '*';
}

bool IsPostRunCard(const std::string& word) {
  static const char* const Exact[] = {".save", ".op", ".tf", ".probe", ".plot", ".print", ".width"};
  for (const char* e : Exact)
    if (CiEqual(word.c_str(), e)) return true;
  return CiPrefix(".four", word.c_str());
}

bool ReadsRunPlots(const std::string& word) {
  return CiPrefix(".four", word.c_str()) || CiEqual(word.c_str(), ".print") || CiEqual(word.c_str(), ".plot");
}

// Lines the error file carries that are warnings, not errors: those that
// say so, and the notes of model keywords passed over, which the model
// readers call warnings (a vendor's "vceo", a newer BSIM3's "xl").
bool IsWarningText(const std::string& text) {
  static const char* const kWarnings[] = {"warning", "Unrecognized parameter [", "Unsupported pspice parameter [",
                                          "Usupported pspice parameter ["};
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  for (const char* warning : kWarnings)
    if (CiPrefix(warning, text.c_str() + start)) return true;
  return false;
}

// An error text whose every message is a warning (a card not read, an
// obsolete one).
bool WarnsOnly(std::string rest) {
  std::string line;
  bool warnsOnly = true;
  while (TSimulation::SplitFirstLine(rest, line)) warnsOnly = warnsOnly && IsWarningText(line);
  return warnsOnly;
}

bool CardWarnsOnly(const TCard* card) { return WarnsOnly(card->ErrorText ? card->ErrorText : ""); }

bool HasRefusedCard(const TCard* deck) {
  for (const TCard* card = deck; card; card = card->Next)
    if (card->ErrorText && !CardWarnsOnly(card)) return true;
  return false;
}

// Whether a deck holds cards other than comments and analysis cards, cards
// written to make a circuit.
bool HasCircuitCards(const TCard* deck) {
  static const char* const kAnalysisCards[] = {".op",    ".dc", ".ac",    ".tran", ".tf",
                                               ".noise", ".pz", ".disto", ".sens", ".end"};
  for (const TCard* card = deck ? deck->Next : nullptr; card; card = card->Next) {
    const std::string word = FirstWord(card->Text ? card->Text : "");
    if (word.empty() || word[0] == '*') continue;
    bool analysis = false;
    for (const char* name : kAnalysisCards) analysis = analysis || CiEqual(word.c_str(), name);
    if (!analysis) return true;
  }
  return false;
}

void AppendWord(wordlist*& list, const char* text) { list = AppendWordList(list, NewWordFrom(text)); }

bool HasDevices(const TAbstractCircuit* circuit) {
  for (int32_t type = 0; circuit && type < circuit->GetModelListCount(); ++type)
    if (TAbstractDeviceModelList* models = circuit->GetModelList(type))
      for (const auto& model : *models)
        if (model->GetInstances()->Count() > 0) return true;
  return false;
}

// What the SimCode devices read of this simulation: its options, plots,
// compile settings and the variation of sweeps and Monte Carlo runs.
TSimulation* simCodeSimulation = nullptr;
const TOptionValues* SimCodeOptions() {
  TAbstractTask* task = simCodeSimulation ? simCodeSimulation->GetTask() : nullptr;
  TAbstractTaskOptions* options = task ? task->GetOptions() : nullptr;
  return options ? &options->Values() : nullptr;
}
void InstallSimCodeServices(TSimulation* simulation) {
  simCodeSimulation = simulation;
  TSimCodeServices& services = SimCodeServices();
  services = TSimCodeServices();
  services.MinTypMaxOverride = [](int32_t kind) {
    const TOptionValues* o = SimCodeOptions();
    if (!o) return 0;
    const int32_t values[] = {o->TpMnTyMx,  o->TtMnTyMx,  o->LdMnTyMx,   o->IMnTyMx,
                              o->DrvMnTyMx, o->VthMnTyMx, o->UserMnTyMx, o->SimWarn};
    return kind >= 0 && kind < 8 ? values[kind] : 0;
  };
  services.ScaleFactorPair = [](int32_t kind, double& min, double& max) {
    const TOptionValues* o = SimCodeOptions();
    if (!o || kind < 0 || kind > 6) return false;
    const double pairs[7][2] = {{o->PropMns, o->PropMxs},   {o->TranMns, o->TranMxs},       {o->LoadMns, o->LoadMxs},
                                {o->DriveMns, o->DriveMxs}, {o->CurrentMns, o->CurrentMxs}, {o->VthMns, o->VthMxs},
                                {o->UserMns, o->UserMxs}};
    min = pairs[kind][0];
    max = pairs[kind][1];
    return true;
  };
  // A swept or Monte Carlo varied SimCode value reaches the instance here.
  services.ParameterVariation = [](const std::string& instance, int32_t kind, double& value) {
    ApplyParameterVariation(instance.c_str(), kind, value);
  };
  services.PlotCount = [] { return static_cast<int32_t>(Plots().PlotsAdded); };
  if (!simulation) return;
  services.CompilePath = simulation->Preferences().SimcodeCompilePath;
  services.SettingsFolder = std::filesystem::path(GetKestraIniPath()).parent_path().string();
  services.CreateCompiledOutput = simulation->Preferences().SimcodeCreateCompiledOutput;
}

}  // namespace

const TEngineConstants& EngineConstants() { return coreState.Constants; }

void BeginEngineRun(TSimulation* simulation) {
  // The engine globals.
  ResetEngineRunFlags();
  ResetEnginePump();
  coreState = TEngineCoreState{};
  // The module resets of every unit that keeps state across runs.
  ResetEngineUtils();
  ResetSimCodeState();
  InstallSimCodeServices(simulation);
  ResetDeckReader();
  ResetModelCards();
  FreeInputBuffers();
  ResetPlotRequestList();
  InstallAnalysisCardParser();
  ResetControlLanguage();
  InstallOptionCommand();
  ResetEngineContext();
  ResetSingularMatrixReport();
  ResetCodeModelRunInfo();
  ResetEventSetup();
  ResetEventWarnings();
  ResetParseTrees();
  ResetParseFunctions();
  // Brace expressions of the cards are evaluated in the circuit that reads them.
  InstallExpressionEngine([](TAbstractCircuit* circuit) { return dynamic_cast<TAbstractExpressionContext*>(circuit); });
  EngineContext().Messages = simulation;
  // The output layer: plots (the constants plot alone and current), save
  // lists, the plot-building flag and the sweep counts.
  ResetPlots();
  ResetSaveLists();
  ResetOutitf();
  ResetSweepRunCounts();
  InstallFrontEndOps();
  SetStatisticsPrinter(PrintCircuitStatistics);
  ResetAnalysisCharts();
  ResetLastOutputTime();
  // The engine constants.
  const double k = 1.3806226e-23, q = 1.6021918e-19;
  coreState.Constants.Root2 = std::sqrt(2.0);
  coreState.Constants.Vt0 = (273.15 + 27.0) * k / q;
  coreState.Constants.BoltzmannOverQ = k / q;
  coreState.Constants.E = std::exp(1.0);
}

void EndEngineRun() {
  ResetParseTrees();
  ResetEngineContext();
  // The model definitions lie on the engine heap, which goes next: a run
  // that stopped while reading its cards left them listed, and the next
  // run's reset would walk freed blocks.
  ResetModelCards();
}

std::string FormatRunSeconds(double seconds) {
  if (!(seconds > 0)) seconds = 0;
  // Whole milliseconds, as the clock gives them.
  return FormatFixed(std::round(seconds * 1000.0) / 1000.0, 3);
}

// ---------------------------------------------------------------------------
// TSimulation

namespace {
void SendFourierChart(const TPlot& plot);
}

TSimulation::TSimulation() {
  SimApiPushStatus();
  Prefs = std::make_unique<TKestraPreferences>();
  Prefs->Load();
  SetRandomSeed(17);
  SetFourierPlotSender(SendFourierChart);
  BeginEngineRun(this);
  Variables = std::make_unique<TAbstractVariableList>();
  VariableHooks().SimulationVariables = &OptionVariables;
  Functions = NewFunctionList();
  ParseTrees().Functions = Functions.get();
  Simulator = std::make_unique<TSimulator>();
  EngineReferences().Simulator = Simulator.get();
  FindSpecialCodeModels();
}

TAbstractCircuit* TSimulation::GetCircuit() const { return Circuit.get(); }

TAbstractFunctionList* TSimulation::GetFunctions() { return FunctionListInterface(Functions.get()); }

void TSimulation::FreeCircuit() {
  // The functions and the .param expressions evaluate on the circuit they
  // were read for; the next build reads them again from the deck.
  ClearFunctionList(Functions.get());
  if (Variables) Variables->Clear();
  Task.reset();
  Circuit.reset();
  if (SymbolTable) {
    if (SymbolTables().Current == SymbolTable) SetCurrentSymbolTable(nullptr);
    FreeSymbolTable(SymbolTable);
    SymbolTable = nullptr;
  }
}

TSimulation::~TSimulation() {
  wordlist all{};
  all.Word = const_cast<char*>("all");
  DestroyPlots(&all);
  // The cards and lists live on the engine heap, which goes as a whole below.
  FreeCardList(Deck);
  FreeCardList(OptionCards);
  FreeWordList(PostRunCards);
  FreeWordList(ControlLines);
  // The plot requests too: the next run would free them again otherwise.
  ResetPlotRequestList();
  Deck = OptionCards = nullptr;
  PostRunCards = ControlLines = nullptr;
  ControlLineNumbers.clear();
  FreeCircuit();
  // Both variable lists live on the engine heap, which goes below.
  VariableHooks().SimulationVariables = nullptr;
  FreeVariableList(OptionVariables);
  OptionVariables = nullptr;
  ClearVariables();
  // Their trees keep engine strings, so they go before the heap does.
  ParseTrees().Functions = nullptr;
  Functions.reset();
  Variables.reset();

  // The pages the circuit and the cards freed stay in the process heap for
  // what comes next: handing them back would cost a walk over the whole heap
  // and a fresh page for everything made after it.
  if (ViewerActive) {
    ViewerDataComplete();
    FinishDump();
  }
  DumpFile.Discard();  // a dump that was not moved into place
  CommitResultFiles();
  Prefs.reset();
  Simulator.reset();
  ResetEngineReferences();
  EndEngineRun();
  DestroyEngineHeap();
  SimApiPopStatus();
}

void TSimulation::SetFileName(const std::string& name) {
  NetlistName = name;
  EngineContext().NetlistName = name;
  ErrName = ChangeExtension(name, ".err");
  SimName = ChangeExtension(name, ".sim");
  SdfName = ChangeExtension(name, ".sdf");
  SwdName = ChangeExtension(name, ".swd");
}

void TSimulation::SetResultPath(const std::string& folder) {
  if (folder.empty() || NetlistName.empty()) return;
  std::string base = folder;
  if (base.back() != '/' && base.back() != '\\') base += '/';
  base += FileNamePart(NetlistName);
  ErrName = ChangeExtension(base, ".err");
  SimName = ChangeExtension(base, ".sim");
  SdfName = ChangeExtension(base, ".sdf");
  SwdName = ChangeExtension(base, ".swd");
}

void TSimulation::Initialize() {
  ViewerActive = true;
  RunNumber = 1;
  if (BindPlotwellApi()) {
    ViewerWindow = Plotwell_GetWindowHandle(SdfName.c_str());
    Status = ViewerWindow != 0 ? rsNone : rsNoViewer;
  } else {
    Status = rsNoViewer;
  }
  if (Status == rsNone) Status = BindSimApi();
  if (Status == rsNone && !CreateEngineHeap()) Status = rsNoEngineHeap;
  if (Status != rsNone) StatusText = "Unable to initialize function pointers";
  if (DumpEnabled) {
    DumpName = ChangeExtension(SdfName, ".txt");
    if (DumpFile.Open(DumpName)) DumpFile.Write("Dump For: " + UpperAscii(SdfName) + "\n");
  }
}

void TSimulation::OpenResultFiles() {
  SetStatus(rsNone, "");
  // A run of this deck that was killed left its hidden partial files.
  for (const std::string* target : {&SimName, &ErrName, &SwdName}) TResultFile::RemoveAbandoned(*target);
  if (!DumpName.empty()) TResultFile::RemoveAbandoned(DumpName);
  if (!SimFile.Open(SimName)) {
    SetStatus(rsListingNotOpened, "Unable to open: " + SimName);
    return;
  }
  if (!ErrFile.Open(ErrName)) {
    SimFile.Discard();
    SetStatus(rsErrorFileNotOpened, "Unable to open: " + ErrName);
  }
}

void TSimulation::Simulate() {
  ShowStatus("Simulate: " + NetlistName);
  DeleteStaleFiles();
  StartStopwatch();
  const double start = PlatformClockSeconds();

  int outcome = ParseNetlist();
  const double parsed = PlatformClockSeconds();
  if (outcome == 0) RunProtected(outcome);
  if (outcome == 0 && EngineStopRequested()) outcome = 1;
  if (outcome == 0) outcome = PrintRunResults();
  const double ran = PlatformClockSeconds();
  FreeRunLists();
  const double freed = PlatformClockSeconds();

  if (EngineRunState().UserStop) SetStatus(rsInterrupted, "Simulation interrupted");
  else if (outcome != 0 || EngineStopRequested()) SetStatus(rsIncomplete, "Unable to complete simulation");
  else if (ErrorsWritten || MessageCounts[mkError] > 0) SetStatus(rsErrors, "There were simulation errors");
  else if (WarningsWritten) SetStatus(rsWarnings, "There were simulation warnings");
  else SetStatus(rsSuccess, "");

  ParseSeconds = parsed - start;
  RunSeconds = ran - parsed;
  FreeSeconds = freed - ran;
  TotalSeconds = freed - start;
  if (Status == rsSuccess) {
    if (EngineRunState().Listing.Acct) {
      ShowStatus("Parse Netlist: " + FormatRunSeconds(ParseSeconds) + "s.");
      ShowStatus("Simulate: " + FormatRunSeconds(RunSeconds) + "s.");
      ShowStatus("Free Memory: " + FormatRunSeconds(FreeSeconds) + "s.");
    }
    ShowStatus("Total Simulation time: " + FormatRunSeconds(TotalSeconds) + "s.");
  }
}

int TSimulation::ParseNetlist() { return 1; }

void TSimulation::RunProtected(int& failure) {
  failure = 0;
  CountSweepRuns(ControlLines);
  WriteListingHeader();
  std::string text;
  try {
    if (TaskHasJobs()) failure = RunCommand("run", nullptr);
    RunControlCommands();
  } catch (const EFatalError& e) {
    AddFormattedMessage(mkError, e.LineNumber, "Error: %s", e.what());
    failure = 1;
  } catch (const std::exception& e) {
    text = e.what();
  }
  if (!text.empty()) {
    AddHostMessage(mkError, text + " exception occurred during simulation", -1);
    failure = 1;
  }
}

namespace {
// The control block's commands reach the run control through this while the
// block runs; an exception out of a command leaves nothing installed.
class TSimulationRunControl : public TAbstractRunControl {
public:
  explicit TSimulationRunControl(TSimulation& simulation) : Simulation(simulation) { SetRunControl(this); }
  ~TSimulationRunControl() override { SetRunControl(nullptr); }
  int RunCommand(const char* keyword, wordlist* arguments) override {
    return Simulation.RunCommand(keyword, arguments);
  }
  void AddSaves(const wordlist* words) override { ::AddSaves(words); }
  void ClearRunFlags() override { Simulation.ClearRunInProgress(); }
  TAbstractTask* GetTask() const override { return Simulation.GetTask(); }
  const TCard* GetDeck() const override { return Simulation.GetDeck(); }
  bool GetKeepLastSetup() const override { return Simulation.GetKeepLastSetup(); }
  void SetKeepLastSetup(bool keep) override { Simulation.SetKeepLastSetup(keep); }
  bool GetViewerOutput() const override { return Simulation.GetViewerActive(); }
  // A hidden run leaves the chart the later runs write to as it was.
  void SetViewerOutput(bool on) override {
    if (!on) HiddenChart = Simulation.GetCurrentChart();
    Simulation.SetViewerActive(on);
    if (on) Simulation.SetCurrentChart(HiddenChart);
  }
  void SetMultiRun(int32_t runs, int32_t runNumber, char kind, const std::string& description) override {
    Simulation.SetMultiRun(runs, runNumber, kind, description);
  }
  void WriteSweepLine(const std::string& text) override { Simulation.WriteSweepLine(text); }
  void ShowStatus(const std::string& text) override { Simulation.ShowStatus(text); }

private:
  TSimulation& Simulation;
  TPlotwellChart HiddenChart = 0;
};
}  // namespace

void TSimulation::RunControlCommands() {
  if (!ControlLines) return;
  TSimulationRunControl control(*this);
  PushControlLevel();
  // The lines are kept newest first.
  std::vector<const char*> lines;
  for (const wordlist* line = ControlLines; line; line = line->Next) lines.push_back(line->Word ? line->Word : "");
  try {
    std::size_t index = 0;
    for (auto line = lines.rbegin(); line != lines.rend() && !EngineStopRequested(); ++line, ++index)
      cp_evloop(*line, index < ControlLineNumbers.size() ? ControlLineNumbers[index] : -1);
    // A block cut short by a stop is no fault of the deck.
    if (!EngineStopRequested()) ReportOpenStructures();
  } catch (...) {
    cp_popcontrol();
    throw;
  }
  cp_popcontrol();
}

int TSimulation::PrintRunResults() {
  if (EngineRunState().Listing.List) inp_list(Deck, OptionCards);
  if (PostRunCards) {
    if (EngineRunState().Listing.List) ListOperatingPoint();
    SelectPlotByPrefix("tf");
    if (int failure = RunPostRunCards()) return failure;
  }
  if (EngineRunState().Listing.Opts) {
    WriteSimLine("Selected Options:", false, true);
    PrintVariables();
    WriteSimLine("", false, false);
  }
  if (EngineRunState().Listing.Acct) {
    wordlist all{};
    all.Word = const_cast<char*>("all");
    ShowResourceUsage(&all);
  } else {
    ShowResourceUsage(nullptr);
  }
  WriteSimLine("", false, false);
  return 0;
}

int TSimulation::RunPostRunCards() {
  std::size_t index = 0;
  for (wordlist* card = PostRunCards; card; card = card->Next, ++index) {
    const char* text = card->Word ? card->Word : "";
    const int line = index < PostRunLines.size() ? PostRunLines[index] : -1;
    wordlist* words = LexCommandLine(text);
    if (!words || !words->Word) {
      FreeWordList(words);
      AddHostMessage(mkError, "Internal Error: ft_cktcoms: bad commands", -1);
      return 1;
    }
    const std::string name = words->Word;
    wordlist* args = words->Next;
    int result = 0;
    if (CiEqual(name.c_str(), ".width")) {
      const wordlist* w = args;
      while (w && !(w->Word && CiPrefix("out", w->Word))) w = w->Next;
      const char* eq = w ? std::strchr(w->Word, '=') : nullptr;
      int width = 0;
      // Without "out" (only "in=", say) the card sets nothing.
      if (eq && TryStrToInt(eq + 1, width)) cp_vset("width", 2, &width);
      else if (w) AddFormattedMessage(mkError, line, "Bad line %s", text);
    } else if (CiEqual(name.c_str(), ".print") || CiEqual(name.c_str(), ".plot")) {
      const bool print = CiEqual(name.c_str(), ".print");
      if (!args || !args->Word) {
        AddFormattedMessage(mkError, line, "Bad line %s", text);
      } else {
        // The output expressions; bad .plot limits are reported here.
        if (print) TranslateOutputNames(args->Next);
        else TranslatePlotArguments(args->Next);
        if (!SelectLastPlotOfType(args->Word))
          AddFormattedMessage(mkError, line, print ? ".PRINT no %s analysis found." : ".PLOT no %s analysis found.",
                              args->Word);
      }
      // Nothing is printed: the results reach the user through the viewer.
    } else if (CiPrefix(".four", name.c_str())) {
      if (!SelectLastPlotOfType("tran"))
        AddHostMessage(mkError, "No transient data available for fourier analysis", line);
      else RunFourierCard(words, line);
    } else if (!(CiEqual(name.c_str(), ".save") || CiEqual(name.c_str(), ".op") || CiEqual(name.c_str(), ".probe") ||
                 CiEqual(name.c_str(), ".tf"))) {
      AddHostMessage(mkError, "Internal Error: ft_cktcoms: bad commands", -1);
      result = 1;
    }
    FreeWordList(words);
    if (result) return result;
  }
  return 0;
}

void TSimulation::RunFourierCard(wordlist* words, int) {
  FourierCommand(words->Next);
  WriteSimLine("", false, false);
  WriteSimLine("", false, false);
  vec_gc();
}

namespace {
// The viewer's "Fourier Analysis" chart of a fourier plot: a waveform per
// analysed vector and a point per harmonic; the last elements (the
// distortion and the grid size) are never sent.
void SendFourierChart(const TPlot& plot) {
  auto* sim = dynamic_cast<TSimulation*>(CurrentSimulation());
  const TDataVector* scale = plot.ScaleVector;
  if (!sim || !sim->GetViewerActive() || !scale || !scale->IsComplex() || scale->Length < 2) return;
  const TPlotwellChart chart = sim->ViewerNewChart("Fourier Analysis", 0, 4);
  sim->ViewerInitializeXAxis(chart, "Frequency", 0, scale->ComplexData[scale->Length - 2].Real, 0, "Hz");
  sim->ViewerSetActiveChart(chart);
  std::vector<const TDataVector*> vectors;
  std::vector<int32_t> waves;
  for (const TDataVector* v = plot.FirstVector; v; v = v->Next) {
    if (v == scale) continue;
    const std::string name = !v->Name.empty() && v->Name[0] == '@' ? v->Name.substr(1) : v->Name;
    vectors.push_back(v);
    waves.push_back(
        sim->ViewerNewWaveform(chart, name.c_str(), "V", true, IsUnrequestedOutput("TRAN", name), name.c_str()));
  }
  sim->ViewerUpdateChart(chart);
  sim->ViewerSetFourierFlag(chart, 1);
  for (int k = 0; k < scale->Length; ++k) {
    std::vector<int32_t> sent;
    std::vector<double> re, im;
    for (std::size_t i = 0; i < vectors.size(); ++i)
      if (vectors[i]->IsComplex() && k < vectors[i]->Length - 1) {
        sent.push_back(waves[i]);
        re.push_back(vectors[i]->ComplexData[k].Real);
        im.push_back(vectors[i]->ComplexData[k].Imag);
      }
    const TComplex x = scale->ComplexData[k];
    sim->ViewerNewChartPoint(chart, x.Real, x.Imag, static_cast<int32_t>(sent.size()), sent.data(), re.data(),
                             im.data());
  }
}
}  // namespace

void TSimulation::FinishDump() {
  if (!DumpEnabled || !DumpFile.IsOpen()) return;
  DumpFile.Write("PlotwellAPI_DataComplete\n");
  std::string kept;
  DumpWritten = DumpFile.Commit(&kept);
  if (!DumpWritten && !kept.empty())
    AddHostMessage(mkWarning, "Unable to replace " + DumpName + "; the regression dump is kept in " + kept, -1);
  DumpEnabled = false;
}

void TSimulation::WriteDumpLine(const std::string& line) {
  if (DumpActive()) DumpFile.Write(line + "\n");
}

bool TSimulation::SplitFirstLine(std::string& text, std::string& line) {
  line.clear();
  if (text.empty()) return false;
  std::size_t p = text.find_first_not_of("\t\n\r ");
  if (p == std::string::npos) {
    text.clear();
    return false;
  }
  std::size_t e = text.find_first_of("\n\r", p);
  if (e == std::string::npos) e = text.size();
  line = text.substr(p, e - p);
  text.erase(0, e);
  return !line.empty();
}

const TSimulation::TSourceLine* TSimulation::SourceLine(int lineNumber) const {
  const auto found = lineNumber > 0 ? SourceLines.find(lineNumber) : SourceLines.end();
  return found == SourceLines.end() ? nullptr : &found->second;
}

void TSimulation::AddDeckLineMessage(int kind, const std::string& text, int lineNumber) {
  KeepDeckLine = true;
  try {
    AddHostMessage(kind, text, lineNumber);
  } catch (...) {
    KeepDeckLine = false;
    throw;
  }
  KeepDeckLine = false;
}

void TSimulation::AddHostMessage(int kind, const std::string& text, int lineNumber) {
  if (kind < 0 || kind >= MessageKindCount) return;
  const TSourceLine* source = KeepDeckLine ? nullptr : SourceLine(lineNumber);
  if ((kind == mkHint || kind == mkInfo) && !Prefs->ShowHints) return;
  if (kind == mkWarning && !Prefs->ShowWarnings) return;
  if (HostWorkspaceAvailable()) {
    std::string lineItem = lineNumber > 0 ? std::to_string(lineNumber) : std::string();
    // Where the deck line was read from another file, or from another line
    // of the netlist (after an .include), that file and its own line.
    auto addPlace = [&](std::string& to) {
      if (lineNumber > 0) HostSetParameterValue(to, "LineNumber", lineItem);
      if (!source) return;
      HostSetParameterValue(to, "SourceFile", source->File);
      HostSetParameterValue(to, "SourceLine", std::to_string(source->Line));
    };
    // Name, message and line number together stay below the buffer's size:
    // the message is cut to what is left.
    std::string probe;
    HostSetParameterValue(probe, "NetListFilename", NetlistName);
    HostSetParameterValue(probe, "ErrorString", " ");
    addPlace(probe);
    std::size_t room = probe.size() + 1 < CallbackBufferSize ? CallbackBufferSize - probe.size() - 1 : 0;
    std::string params;
    HostSetParameterValue(params, "NetListFilename", NetlistName);
    HostSetParameterValue(params, "ErrorString", text.substr(0, room + 1));
    addPlace(params);
    if (params.size() >= CallbackBufferSize) params.resize(CallbackBufferSize - 1);

    std::vector<THostPanelMessage> lines;
    std::string rest = text, line;
    const std::string document = Client_ExtractFileNameFromPath(NetlistName);
    while (SplitFirstLine(rest, line)) {
      THostPanelMessage m;
      m.Kind = MessageKinds[kind].Label;
      m.Text = ShortenedMessageLine(line);
      m.Source = "Pellar";
      m.Document = document;
      m.CallbackProcess = CallbackProcess;
      m.CallbackParameters = params;
      m.ImageIndex = MessageKinds[kind].ImageIndex;
      lines.push_back(std::move(m));
    }
    PostHostPanelMessages(lines);
  }
  ++MessageCounts[kind];
}

void TSimulation::AddFormattedMessage(int kind, int lineNumber, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  AddHostMessage(kind, text, lineNumber);
}

void TSimulation::ShowStatus(const std::string& text) { SimApiSetState(text.c_str()); }

namespace {
// The code models' reports break their lines with a bare CR (or LF CR); in
// the file each break is the file's own line end, so that it reads anywhere.
std::string WithFileLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    out += '\n';
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if ((next == '\r' || next == '\n') && next != c) ++i;  // one break, written as two codes
  }
  return out;
}
}  // namespace

void TSimulation::WriteError(const std::string& text, bool show) {
  if (ErrFile.IsOpen()) ErrFile.Write(WithFileLineEnds(text));
  if (show) ShowStatus(text);
  NoteErrorFileText(text);
}

void TSimulation::WriteErrorLine(const std::string& text, bool show) {
  if (ErrFile.IsOpen()) ErrFile.Write(WithFileLineEnds(text) + "\n");
  if (show) ShowStatus(text);
  NoteErrorFileText(text);
}

void TSimulation::NoteErrorFileText(const std::string& text) {
  if (text.empty()) return;
  ErrorFileWritten = true;
  // A run whose error file holds only warnings ends with the warnings status.
  if (IsWarningText(text)) WarningsWritten = true;
  else ErrorsWritten = true;
}

void TSimulation::WriteSim(const std::string& text, bool show, bool warning) {
  if (SimFile.IsOpen()) SimFile.Write(text);
  if (show) ShowStatus(text);
  if (warning) WarningsWritten = true;
}

void TSimulation::WriteSimLine(const std::string& text, bool show, bool warning) {
  if (SimFile.IsOpen()) SimFile.Write(text + "\n");
  if (text.empty()) return;
  if (show) ShowStatus(text);
  if (warning) WarningsWritten = true;
}

void TSimulation::WriteSweepLine(const std::string& text) {
  if (!SwdFile.IsOpen()) {
    if (!SwdFile.Open(SwdName)) {
      WriteErrorLine("Error: Unable to open file: " + SwdName, false);
      return;
    }
    SwdFile.Write(CircuitTitle + "\n" + "Date: " + DateString() + "\n\n");
  }
  SwdFile.Write(text + "\n");
}

void TSimulation::WriteListingHeader() {
  WriteSimLine("Circuit: " + CircuitTitle, false, false);
  WriteSimLine("Date:    " + DateString(), false, false);
  WriteSimLine("", false, false);
  WriteSimLine("", false, false);
}

void TSimulation::CommitResultFiles() {
  if (EngineRunState().UserStop) {
    // A stopped run leaves none of its files, nor the previous run's.
    for (TResultFile* file : {&SimFile, &ErrFile, &SwdFile}) file->Discard();
    if (!SimName.empty()) DeleteFileQuiet(SimName);
    if (!ErrName.empty()) DeleteFileQuiet(ErrName);
    DeleteStaleFiles();
    ErrorsWritten = ErrorFileWritten = false;
    ShowStatus("Simulation data files deleted");
    return;
  }
  std::vector<std::string> files;
  auto commit = [&](TResultFile& file) {
    if (!file.IsOpen()) return;
    const std::string target = file.Target();
    std::string kept;
    if (file.Commit(&kept)) files.push_back(FileNamePart(target));
    else if (!kept.empty()) AddHostMessage(mkWarning, "Unable to replace " + target + "; it is kept in " + kept, -1);
    else AddHostMessage(mkWarning, "Unable to write " + target + "; the previous file is kept", -1);
  };
  if (ErrorFileWritten) {
    commit(ErrFile);
  } else {
    // Nothing written: an error file of an earlier run would look like this one's.
    ErrFile.Discard();
    if (!ErrName.empty()) DeleteFileQuiet(ErrName);
  }
  commit(SwdFile);
  if (!SimFile.IsOpen()) return;
  if (DumpWritten) files.push_back(FileNamePart(DumpName));
  WriteSimLine("Files of this run:", false, false);
  WriteSimLine("  " + FileNamePart(SimName), false, false);
  for (const std::string& name : files) WriteSimLine("  " + name, false, false);
  // The viewer names those files after the charts, which only it numbers.
  if (!CreatedCharts.empty())
    WriteSimLine("Charts of this run (the viewer writes a data file and a plot of each):", false, false);
  for (const auto& chart : CreatedCharts) WriteSimLine("  " + chart.second, false, false);
  commit(SimFile);
}

void TSimulation::DeleteStaleFiles() {
  if (NetlistName.empty()) return;
  for (const char* ext : {".swd", ".wmc", ".wsv"}) DeleteFileQuiet(ChangeExtension(NetlistName, ext));
}

// ---------------------------------------------------------------------------
// TNsxSimulation

TNsxSimulation::TNsxSimulation() { NetlistOpen = false; }

TNsxSimulation::~TNsxSimulation() {
  if (NetlistOpen) NetlistFile.Close();
  NetlistOpen = false;
}

void TNsxSimulation::OpenResultFiles() {
  SetStatus(rsNone, "");
  if (NetlistName.empty()) {
    SetStatus(rsNoNetlist, "No netlist specified");
    return;
  }
  // A deck that is not there is told apart from one that cannot be read.
  std::error_code missing;
  if (!std::filesystem::exists(NetlistName, missing)) {
    SetStatus(rsNoNetlist, "Unable to locate: " + NetlistName);
    return;
  }
  if (!OpenTextForRead(NetlistFile, NetlistName)) {
    SetStatus(rsNetlistNotOpened, "Unable to open: " + NetlistName);
    return;
  }
  NetlistOpen = true;
  TSimulation::OpenResultFiles();
}

void TNsxSimulation::PublishDeckOptions() {
  TAbstractTaskOptions* options = Task ? Task->GetOptions() : nullptr;
  if (!options) return;
  coreState.AnalogStepForDigitalEvents = options->GetAdcStep();
  CodeModelRunInfo().DigitalChangeTolerance = options->GetAdcStep();
  SetLogicLevels(options->GetBoolT(), options->GetBoolH(), options->GetBoolL());
}

int TNsxSimulation::ParseNetlist() {
  if (!NetlistOpen) return 1;
  try {
    ReadDeck();
    // The control language names the simulator in its messages.
    const std::u16string program = Simulator ? Simulator->GetName() : std::u16string();
    cp_vset("program", VT_STRING, std::string(program.begin(), program.end()).c_str());
    ApplySaveCards();
    // A deck that built nothing (no card, a title only, a failed build) has
    // no task whose options the later steps could read.
    if (!DeckBuilt || NoDevicesToRun) return 1;
    PublishDeckOptions();
  } catch (const EFatalError& e) {
    AddFormattedMessage(mkError, e.LineNumber, "Error: %s", e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    // Not the engine heap (that raises its own fatal error): a line or a
    // list of the reader's own that the machine could not hold.
    AddHostMessage(mkError, "Error: out of memory while reading the deck", -1);
    return 1;
  }
  return 0;
}

void TNsxSimulation::ApplySaveCards() {
  for (wordlist* card = PostRunCards; card; card = card->Next) {
    const char* text = card->Word ? card->Word : "";
    while (*text && IsBlank(static_cast<unsigned char>(*text))) ++text;
    if (!CiPrefix(".save", text)) continue;
    while (*text && !IsBlank(static_cast<unsigned char>(*text))) ++text;
    wordlist* names = ParseSaveNames(text);
    AddSaves(names);
    FreeWordList(names);
  }
}

void TNsxSimulation::ReadDeck() {
  TCard* cards = nullptr;
  ReadNetlistLines(NetlistFile, cards);
  // An empty file has not even a title: it says so as a title alone does.
  if (!cards && !EngineStopRequested())
    AddFormattedMessage(mkWarning, -1, "No netlist lines in %s", NetlistName.c_str());
  if (!cards) return;
  for (const TCard* card = cards; card; card = card->Next) {
    if (card->FileLine <= 0) continue;
    if (const std::string* file = IncludedFileName(card->Source))
      SourceLines[card->LineNumber] = {*file, card->FileLine, true};
    else if (!card->Source && card->FileLine != card->LineNumber)
      SourceLines[card->LineNumber] = {FileNamePart(NetlistName), card->FileLine, false};
  }
  Deck = cards;
  OptionCards = ExtractOptionCards(Deck);
  ReadDeckHasCircuitCards = HasCircuitCards(Deck);
  CircuitTitle = Deck->Text ? Deck->Text : "";
  const bool titleOnly = !Deck->Next;
  if (titleOnly) AddFormattedMessage(mkWarning, -1, "No netlist lines in %s", NetlistName.c_str());
  NetlistFile.Close();
  NetlistOpen = false;

  bool inControl = false;
  TCard* previous = Deck;
  for (TCard* card = Deck->Next; card;) {
    TCard* next = card->Next;
    bool remove = false;
    if (FirstNonBlankIsStar(card->Text)) {
      previous = card;
      card = next;
      continue;
    }
    const std::string word = FirstWord(card->Text ? card->Text : "");
    bool replaced = false;
    if (CiPrefix(".control", word.c_str())) {
      if (inControl) AddHostMessage(mkWarning, "Redundant .control card", card->LineNumber);
      inControl = true;
      remove = true;
    } else if (CiPrefix(".endc", word.c_str())) {
      if (!inControl) AddHostMessage(mkWarning, "Misplaced .endc card", card->LineNumber);
      inControl = false;
      remove = true;
    } else if (inControl) {
      if (card->Text) NormalizeCardText(card->Text, replaced);
      if (replaced) AppendErrorText(card, "Bad characters replaced with '_'");
      // Newest first.
      wordlist* line = NewWordFrom(card->Text ? card->Text : "");
      ControlLines = AppendWordList(line, ControlLines);
      ControlLineNumbers.push_back(card->LineNumber);
      SetPlotBuilding(true);
      remove = true;
    } else if (!card->Text || !*card->Text) {
      remove = true;
    } else {
      NormalizeCardText(card->Text, replaced);
      if (replaced) AppendErrorText(card, "Bad characters replaced with '_'");
      const std::string normalized = FirstWord(card->Text);
      if (IsPostRunCard(normalized)) {
        AppendWord(PostRunCards, card->Text);
        PostRunLines.push_back(card->LineNumber);
        // The cards that name an analysis look for its plot after the run.
        if (ReadsRunPlots(normalized)) SetPlotBuilding(true);
        remove = !(CiEqual(normalized.c_str(), ".op") || CiEqual(normalized.c_str(), ".tf"));
      } else if (FirstWord(card->Text).empty()) {
        remove = true;
      }
    }
    if (remove) {
      previous->Next = next;
      card->Next = nullptr;
      FreeCardList(card);
    } else {
      previous = card;
    }
    card = next;
  }

  // With its blank lines and its control block taken out the deck may be a
  // title alone, and the run fails as for one.
  if (!Deck->Next && !EngineStopRequested() && !titleOnly)
    AddFormattedMessage(mkWarning, -1, "No netlist lines in %s", NetlistName.c_str());
  // A stop while the deck was read leaves nothing to build.
  if (Deck->Next && !EngineStopRequested()) {
    TranslatePolySources();
    bool noSubcircuits = false;
    HookGetVar("nosubckt", 1, &noSubcircuits);
    if (!noSubcircuits) ExpandSubcircuits();
    StoreDeck();
  }
}

void TNsxSimulation::TranslatePolySources() { ::TranslatePolySources(Deck->Next); }

// A failed expansion leaves the title only; its messages are already out.
void TNsxSimulation::ExpandSubcircuits() {
  // The expander owns the cards from here, also when it raises (out of
  // memory): the deck must not keep pointing at what it freed.
  TCard* cards = Deck->Next;
  Deck->Next = nullptr;
  Deck->Next = ::ExpandSubcircuits(cards);
}

void TNsxSimulation::StoreDeck() {
  DeckBuilt = BuildCircuit(Deck) == 0;
  if (!DeckBuilt) ClearFunctionList(Functions.get());
  // The option cards' names that no option takes go onto their cards, which
  // report with the deck's.
  if (DeckBuilt) SetDeckOptions(this, OptionCards);
  // A file included that is no netlist (a text, a password file) would give
  // an error for each of its lines: after the first few, its cards with
  // messages are only counted, and the count is reported once.
  struct TIncludedMessages {
    int Shown = 0, Held = 0, FirstHeldLine = 0;
    bool HeldErrors = false;
  };
  std::map<int, TIncludedMessages> included;
  // Only the cards with messages, in the deck's order.
  std::vector<TCard*> cards;
  for (TCard* card = Deck; card; card = card->Next)
    if (card->ErrorText) cards.push_back(card);
  // The option cards were taken out newest first.
  std::vector<TCard*> optionCards;
  for (TCard* card = OptionCards; card; card = card->Next)
    if (card->ErrorText) optionCards.push_back(card);
  cards.insert(cards.end(), optionCards.rbegin(), optionCards.rend());
  for (TCard* card : cards) {
    const bool warnsOnly = CardWarnsOnly(card);
    if (card->Source && IncludedFileName(card->Source)) {
      TIncludedMessages& file = included[card->Source];
      if (file.Shown == kShownMessagesPerIncludedFile) {
        if (!file.Held++) file.FirstHeldLine = card->LineNumber;
        file.HeldErrors = file.HeldErrors || !warnsOnly;
        continue;
      }
      ++file.Shown;
    }
    ReportCardMessages(card->Text ? card->Text : "", card->ErrorText, card->LineNumber);
  }
  // The count names the included file itself; it stays on the deck's line.
  for (const auto& [source, file] : included)
    if (file.Held)
      AddDeckLineMessage(file.HeldErrors ? mkError : mkWarning,
                         "... and " + std::to_string(file.Held) +
                             (file.HeldErrors ? " more errors in " : " more warnings in ") +
                             FileNamePart(*IncludedFileName(source)),
                         file.FirstHeldLine);
  RunInProgress = RunDone = false;
}

void TSimulation::ReportCardMessages(const std::string& cardText, const std::string& errorText, int lineNumber) {
  // A card that only warns is no error; on a card with errors too, each
  // warning stays a warning.
  const bool warnsOnly = WarnsOnly(errorText);
  // The card's own line names the place the deck's numbering gives a card
  // of an included file; its messages name the file and the file's line.
  const TSourceLine* source = SourceLine(lineNumber);
  std::string rest = errorText, line;
  bool first = true;
  while (SplitFirstLine(rest, line)) {
    if (first && lineNumber >= 0) {
      // A line of an included file that is no card may be any file's text:
      // only its beginning is echoed, enough to find it.
      const bool included = source && source->Included;
      const std::string text = (warnsOnly ? "Warning on line " : "Error on line ") + std::to_string(lineNumber) +
                               ": " + (included ? EchoedIncludedLine(cardText.c_str()) : cardText);
      if (source && source->Included) AddDeckLineMessage(warnsOnly ? mkWarning : mkError, text, lineNumber);
      else AddHostMessage(warnsOnly ? mkWarning : mkError, text, lineNumber);
    }
    first = false;
    const bool warning = IsWarningText(line);
    if (warning) WarningsWritten = true;
    AddHostMessage(warning ? mkWarning : mkError, line, lineNumber);
  }
}

int TNsxSimulation::BuildCircuit(TCard* deck) {
  // A deck that builds but has nothing to run would end with success and no
  // result. A control block may bring its own circuit and analyses; a title
  // alone is what a failed expansion leaves, and that has said why.
  auto warnIfNothingToRun = [this, deck] {
    auto warn = [this](const char* text) {
      AddHostMessage(mkWarning, text, -1);
      WarningsWritten = true;
    };
    if (ControlLines || !deck || !deck->Next) return;
    // A refused analysis card has said why nothing runs.
    if (!TaskHasJobs() && !HasRefusedCard(deck)) warn("No analysis cards: nothing to simulate");
    if (HasDevices(Circuit.get())) return;
    // Cards that were meant as the circuit and gave no device (a ".INC"
    // line, cards of another simulator passed over) would let the analyses
    // run on nothing and the run end as a success.
    NoDevicesToRun = TaskHasJobs() && ReadDeckHasCircuitCards;
    if (NoDevicesToRun) AddHostMessage(mkError, "No devices in the circuit", -1);
    else warn("No devices in the circuit");
  };
  bool nothingToBuild = OptionCards == nullptr;
  for (TCard* card = deck ? deck->Next : nullptr; card && nothingToBuild; card = card->Next)
    nothingToBuild = FirstNonBlankIsStar(card->Text);
  if (nothingToBuild) {
    warnIfNothingToRun();
    return 0;
  }
  FreeCircuit();
  int cardCount = 0;
  for (TCard* card = deck; card; card = card->Next) ++cardCount;
  SymbolTable = NewSymbolTable(cardCount);
  SetCurrentSymbolTable(SymbolTable);
  auto circuit = std::make_unique<TCircuit>(this, Simulator.get());
  auto fail = [](int code, const char* step) {
    ReportErrorCode(code, step);
    return code;
  };
  char* name = nullptr;
  if (int code = NewUniqueName(circuit.get(), name, nullptr, nullptr, 2, "default")) return fail(code, "newUid");
  std::unique_ptr<TAbstractTask> task;
  if (int code = circuit->NewTask(task)) return fail(code, "newTask");
  if (int code = NewUniqueName(circuit.get(), name, nullptr, nullptr, 1, "options")) return fail(code, "newUid");
  TAbstractJob* options = nullptr;
  if (int code = circuit->NewAnalysis(jtOptions, name, task.get(), options)) return fail(code, "createOptions");
  TaskBeingBuilt = task.get();
  int parsed = ParseDeckCards(circuit.get(), task.get(), deck);
  TaskBeingBuilt = nullptr;
  if (parsed) return parsed;
  if (int code = EVTinit(circuit.get())) return fail(code, "EVTinit");
  Circuit = std::move(circuit);
  Task = std::move(task);
  warnIfNothingToRun();
  return 0;
}

int TNsxSimulation::ParseDeckCards(TCircuit* circuit, TAbstractTask* task, TCard* deck) {
  TCard* first = deck ? deck->Next : nullptr;
  ParseDotCards(circuit, first, SymbolTable, Functions.get(), ParseParamCard);
  int code = ParseDeviceCards(circuit, first, SymbolTable, task);
  CheckAnalysisOutputNodes(circuit);
  FreeModelList();
  if (code) ReportErrorCode(code, "INPpas2");
  return code;
}

void TSimulation::FreeRunLists() {
  ClearVariables();
  FreeSaveList();
  FreeToleranceList();
}

bool TSimulation::SelectLastPlotOfType(const char* analysis) { return SelectPlotByPrefix(analysis); }

void TSimulation::ListOperatingPoint() {
  if (!SelectPlotByPrefix("op")) return;
  std::vector<TDataVector*> voltages, currents;
  for (TDataVector* v = Plots().CurrentPlot->FirstVector; v; v = v->Next) {
    if (v->Type == vtVoltage) voltages.push_back(v);
    else if (v->Type == vtCurrent) currents.push_back(v);
  }
  if (voltages.empty() && currents.empty()) return;
  auto line = [this](const std::string& text) { WriteSimLine(text, false, true); };
  auto values = [&](const std::vector<TDataVector*>& vectors) {
    for (TDataVector* v : vectors) {
      if (!v->IsReal()) {
        AddFormattedMessage(mkError, -1, "Internal Error: OP vector %s not real", v->Name.c_str());
        continue;
      }
      line("\t" + v->Name + "\t" + FormatNumber(v->RealData.empty() ? 0.0 : v->RealData[0]));
    }
  };
  line("");
  line("Operating point information:");
  line("");
  line("\tNode\tVoltage");
  line("\t----\t-------");
  values(voltages);
  line("");
  line("\tSource\tCurrent");
  line("\t------\t-------");
  line("");
  values(currents);
  line("");
  // The model and device listings ("showmod", "show") are not built; called
  // from here they write nothing, so a listing does not end the run with errors.
}

std::string TSimulation::FormatDumpNumber(double value) {
  std::string text = FormatExponent(value, 7);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

namespace {
// The viewer copies at most 255 characters and a zero into the buffer.
template <class F>
std::string AskViewer(F ask) {
  char buffer[256] = {};
  char* p = buffer;
  ask(&p);
  buffer[255] = '\0';
  return buffer;
}
}  // namespace

void TSimulation::DumpViewerCall(TDumpCall call, TPlotwellChart chart, int32_t wave, double xRe, double xIm, double yRe,
                                 double yIm) {
  if (!DumpActive()) return;
  const std::string chartName = AskViewer([&](char** b) { Plotwell_GetChartName(chart, b); });
  auto waveName = [&] { return AskViewer([&](char** b) { Plotwell_GetWaveName(chart, wave, b); }); };
  switch (call) {
    case TDumpCall::NewChart: WriteDumpLine("PlotwellAPI_NewChart -> Chart:" + chartName); break;
    case TDumpCall::FormatXAxis: WriteDumpLine("PlotwellAPI_InitializeXAxis -> Chart:" + chartName); break;
    case TDumpCall::UpdateChart: WriteDumpLine("PlotwellAPI_UpdateChart -> Chart:" + chartName); break;
    case TDumpCall::NewWaveform:
      WriteDumpLine("PlotwellAPI_NewWaveform -> WaveName:" + waveName() + " Chart:" + chartName);
      break;
    case TDumpCall::NewDataPoint: {
      const std::string unit = AskViewer([&](char** b) { Plotwell_GetWaveYUnitStr(chart, wave, b); });
      WriteDumpLine("PlotwellAPI_NewDataPoint (" + unit + ") ->" + " RX:" + FormatDumpNumber(xRe) +
                    " IX:" + FormatDumpNumber(xIm) + " RY:" + FormatDumpNumber(yRe) + " IY:" + FormatDumpNumber(yIm) +
                    " WaveIndex:" + std::to_string(wave) + " WaveName:" + waveName() + " Chart:" + chartName);
      break;
    }
  }
}
