#pragma once
// One run of the engine. The entry point creates one simulation, drives it
// through the fixed sequence of its operations and destroys it; while it
// lives it is the engine's current simulation, through which every unit
// writes the listing and the error file, sends host messages and reaches the
// viewer.
//
// Later subsystems plug in at the seams below (virtual operations): building
// the circuit, running the analyses, the control block, the post-run cards
// and the output layer. Their base behaviour here is what the run does when
// the deck gives them nothing to do; a deck that needs them reports that they
// are missing and ends as unable to complete.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kestra_Preferences.h"
#include "ResultFile.h"
#include "Rt_Plotwell.h"
#include "TAbstractSimulation.h"
#include "TAbstractVariable.h"
#include "TShellVariable.h"
#include "UserFunctionList.h"
#include "runtime/EngineUtils.h"
#include "runtime/Wordlist.h"

struct TCard;
struct TSymbolTable;
class TAbstractCircuit;
class TAbstractTask;
class TCircuit;
class TFunctionList;
class TSimulator;

// Message kinds: labels and the host panel's image indexes.
struct TMessageKindInfo {
  const char* Label;
  int ImageIndex;
};
extern const TMessageKindInfo MessageKinds[MessageKindCount];

class TSimulation : public TAbstractSimulation {
public:
  TSimulation();
  ~TSimulation() override;
  const char* ClassName() const override { return "TSimulation"; }

  std::string GetName() const override { return NetlistName; }
  void SetFileName(const std::string& name) override;
  // The .param variables, in card order.
  TAbstractVariableList* GetVariables() override { return Variables.get(); }
  // The .func functions, in card order.
  TAbstractFunctionList* GetFunctions() override;
  int GetStatus() const override { return Status; }
  std::string GetStatusText() const override { return StatusText; }
  bool GetInitialRunPending() const override { return InitialRunPending; }
  void SetInitialRunPending(bool pending) override { InitialRunPending = pending; }
  void EnableDump() override { DumpEnabled = true; }
  void Initialize() override;
  void OpenResultFiles() override;
  void Simulate() override;
  void SetResultPath(const std::string& folder) override;
  void AddHostMessage(int kind, const std::string& text, int lineNumber) override;
  void AddFormattedMessage(int kind, int lineNumber, const char* format, ...) override
      __attribute__((format(printf, 4, 5)));
  void ShowStatus(const std::string& text) override;
  void WriteSweepLine(const std::string& text) override;
  // A card's messages (lines of its error text): "Error on line %d: %s" with
  // its text, then each message, all on its line (below 0: none); a card
  // whose every message is a warning warns instead.
  void ReportCardMessages(const std::string& cardText, const std::string& errorText, int lineNumber);
  // 0 parsed, 1 failed.
  virtual int ParseNetlist();

  using TAbstractSimulation::WriteError;
  using TAbstractSimulation::WriteErrorLine;
  using TAbstractSimulation::WriteSim;
  void WriteError(const std::string& text, bool show) override;
  void WriteErrorLine(const std::string& text, bool show) override;
  void WriteSim(const std::string& text, bool show, bool warning) override;
  void WriteSimLine(const std::string& text, bool show, bool warning) override;

  // The circuit under simulation; none until a circuit is built.
  TAbstractCircuit* GetCircuit() const override;
  TAbstractTask* GetTask() const { return Task.get(); }
  const TCard* GetDeck() const { return Deck; }
  // The task whose cards are being read: .set cards reach its options job
  // before the built circuit is adopted.
  TAbstractTask* GetTaskBeingBuilt() const { return TaskBeingBuilt; }
  TShellVariable*& OptionVariableList() { return OptionVariables; }
  TSimulator* GetSimulator() const { return Simulator.get(); }
  // The option "KeepLastSetup", handed to the viewer with each chart.
  bool GetKeepLastSetup() const { return KeepLastSetup; }
  void SetKeepLastSetup(bool keep) { KeepLastSetup = keep; }
  // Frees the circuit, its task and the symbol table.
  void FreeCircuit();

  void DeleteStaleFiles();
  void WriteListingHeader();
  // Takes the next line off the text; false when no line is left.
  static bool SplitFirstLine(std::string& text, std::string& line);

  // The regression dump: one line per viewer call while the viewer is active
  // (the output layer writes them).
  bool DumpActive() const { return DumpEnabled && DumpFile.IsOpen() && ViewerActive; }
  void WriteDumpLine(const std::string& line);
  // The dump lines of the viewer calls that write one; names are asked back
  // from the viewer. Call after the viewer call itself.
  enum class TDumpCall { NewChart, FormatXAxis, UpdateChart, NewWaveform, NewDataPoint };
  void DumpViewerCall(TDumpCall call, TPlotwellChart chart, int32_t wave = 0, double xRe = 0, double xIm = 0,
                      double yRe = 0, double yIm = 0);
  // 8 significant digits, exponent of two digits at least: 1.5000000E+00.
  static std::string FormatDumpNumber(double value);

  // The viewer operations: the only road to the viewer. While the viewer is
  // inactive they do nothing and answer their default (0 for a chart, -1 for
  // a waveform or root).
  TPlotwellChart ViewerNewChart(const char* name, uint8_t kind, int32_t option);
  void ViewerInitializeXAxis(TPlotwellChart chart, const char* axisName, double minimum, double maximum, int32_t scale,
                             const char* unit);
  void ViewerFormatYAxis(TPlotwellChart chart, const char* axisName, const char* unit);
  void ViewerUpdateChart(TPlotwellChart chart);
  void ViewerSetActiveChart(TPlotwellChart chart);
  void ViewerSetChartTitle(TPlotwellChart chart, const char* title);
  int32_t ViewerNewWaveform(TPlotwellChart chart, const char* name, const char* unit, bool ac, bool hidden,
                            const char* group);
  int32_t ViewerNewPoleZeroRoot(TPlotwellChart chart, const char* name, const char* series, double re, double im,
                                bool isZero, const char* unit);
  // One point at x with the values of count waveforms, in one viewer call.
  void ViewerNewChartPoint(TPlotwellChart chart, double xRe, double xIm, int32_t count, const int32_t* waves,
                           const double* yRe, const double* yIm);
  void ViewerSetWaveHint(TPlotwellChart chart, int32_t wave, const char* hint);
  int32_t ViewerGetWaveformIndex(TPlotwellChart chart, const char* name);
  void ViewerSetFourierFlag(TPlotwellChart chart, int32_t flag);
  // While the run's chart-name list holds the name, name + " " + n for
  // n = 2, 3 ...; the final name joins the list.
  void MakeUniqueChartName(std::string& name);

  // Run control: the deck's analyses ("run"), the analysis commands of the
  // control language and "resume". 0, or 1 (stopped, no circuit, aborted).
  int RunCommand(const char* keyword, wordlist* words);
  // 0 success, 1 interrupted, 2 failed.
  int RunAnalyses(const char* keyword, wordlist* words);
  bool GetRunInProgress() const { return RunInProgress; }
  void ClearRunInProgress() { RunInProgress = false; }
  bool GetRunDone() const { return RunDone; }

  // What the output layer reads of the run.
  const std::string& GetCircuitTitle() const { return CircuitTitle; }
  TSymbolTable* GetSymbolTable() const { return SymbolTable; }
  TPlotwellChart GetCurrentChart() const { return CurrentChart; }
  void SetCurrentChart(TPlotwellChart chart) { CurrentChart = chart; }
  // Set by the sweep and Monte Carlo commands.
  int32_t GetMultiRun() const { return MultiRun; }
  int32_t GetRunNumber() const { return RunNumber; }
  char GetRunKind() const { return RunKind; }
  const std::string& GetWaveformHint() const { return WaveformHint; }
  void SetMultiRun(int32_t multiRun, int32_t runNumber, char kind, const std::string& hint) {
    MultiRun = multiRun;
    RunNumber = runNumber;
    RunKind = kind;
    WaveformHint = hint;
  }

  // Cleared by Pellar_Stop: from then on nothing reaches the viewer.
  void SetViewerActive(bool active) { ViewerActive = active; }
  bool GetViewerActive() const { return ViewerActive; }
  TPlotwellWindow GetViewerWindow() const { return ViewerWindow; }

  int MessageCount(int kind) const { return kind >= 0 && kind < MessageKindCount ? MessageCounts[kind] : 0; }
  const std::string& ErrorFileName() const { return ErrName; }
  const std::string& ListingName() const { return SimName; }
  const std::string& DataDocumentName() const { return SdfName; }
  const std::string& SweepFileName() const { return SwdName; }
  const std::string& DumpFinalName() const { return DumpName; }
  const TKestraPreferences& Preferences() const { return *Prefs; }

protected:
  // Seam: the protected run. Base: the deck's analyses (when the task has
  // jobs) and the control block, exceptions mapped to messages.
  virtual void RunProtected(int& failure);
  // Seams of the run. Base: no task, so no jobs; a control block needs the
  // control language's interpreter.
  virtual bool TaskHasJobs() const;
  virtual void RunControlCommands();
  // The post-run output; 0 success.
  virtual int PrintRunResults();
  // The post-run cards (.width, .print, .plot, .four; .save .op .probe .tf
  // print nothing here).
  int RunPostRunCards();
  // Seams of the output layer: make the newest plot whose type name begins
  // with the analysis name current (none exist until analyses run), and the
  // Fourier analysis of a .four card on it.
  virtual bool SelectLastPlotOfType(const char* analysis);
  // The operating-point listing of the post-run output (option "list").
  void ListOperatingPoint();
  // The Fourier command on the card's words (after ".four") and the newest
  // transient plot, then two blank lines.
  virtual void RunFourierCard(wordlist* words, int lineNumber);
  // Seam: the output layer's end of the data.
  virtual void ViewerDataComplete();
  // Frees what the run's commands kept: the control language's variables
  // here; the Monte Carlo tolerances and the save lists plug in.
  virtual void FreeRunLists();

  void SetStatus(int status, const std::string& text) {
    Status = status;
    StatusText = text;
  }
  void FinishDump();
  // Counts a text written to the error file as a warning or an error.
  void NoteErrorFileText(const std::string& text);
  // Puts the run's files in place (or drops them after a stop), the
  // listing last, which ends with the names of what the run produced.
  void CommitResultFiles();

  std::string DumpName, CircuitTitle;
  TCard* Deck = nullptr;
  // Whether the deck as read, before its expansion, had a card other than an
  // analysis: kept as a flag, so that the deck's text is not held twice.
  bool ReadDeckHasCircuitCards = false;
  TCard* OptionCards = nullptr;
  bool RunInProgress = false, RunDone = false;
  wordlist* PostRunCards = nullptr;     // texts of .save .op .tf .probe .plot .print .width .four
  std::vector<int> PostRunLines;        // the deck line of each post-run card
  wordlist* ControlLines = nullptr;     // the .control block, newest first
  std::vector<int> ControlLineNumbers;  // the deck line of each, in deck order
  bool InitialRunPending = true, KeepLastSetup = true;
  bool ViewerActive = false;
  int32_t MultiRun = 0, RunNumber = 0;
  char RunKind = 0;
  TPlotwellWindow ViewerWindow = 0;
  int32_t CurrentChart = 0;
  std::string WaveformHint;
  std::vector<std::string> ChartNames;  // the chart names used in this run
  // The charts this run created, by their titles, for the listing's end.
  std::vector<std::pair<TPlotwellChart, std::string>> CreatedCharts;
  bool DumpEnabled = false, DumpWritten = false;
  TResultFile DumpFile;
  std::unique_ptr<TKestraPreferences> Prefs;
  // The run's simulator descriptor, and what BuildCircuit made and adopted.
  std::unique_ptr<TSimulator> Simulator;
  std::unique_ptr<TAbstractVariableList> Variables;
  TFunctionListPtr Functions;
  TSymbolTable* SymbolTable = nullptr;
  std::unique_ptr<TCircuit> Circuit;
  std::unique_ptr<TAbstractTask> Task;
  TAbstractTask* TaskBeingBuilt = nullptr;
  // The variables that are simulator options (option cards and options set
  // from the front end), in the order given.
  TShellVariable* OptionVariables = nullptr;
  std::string NetlistName, ErrName, SimName, SdfName, SwdName;
  TResultFile ErrFile, SimFile, SwdFile;
  // Warnings reached the listing or the error file; errors the error file;
  // the error file has any text at all (so it is kept).
  bool WarningsWritten = false, ErrorsWritten = false, ErrorFileWritten = false;
  int32_t MessageCounts[MessageKindCount] = {};
  // The deck's lines are counted on through the included ones: the file and
  // its own line of each card that came from an .include, or that follows
  // one in the netlist. A message on such a line names them for the host
  // beside the deck's line.
  struct TSourceLine {
    std::string File;
    int Line = 0;
    bool Included = false;  // File is an included file, not the netlist
  };
  std::map<int, TSourceLine> SourceLines;
  const TSourceLine* SourceLine(int lineNumber) const;
  // AddHostMessage of a text that speaks of the deck's own numbering (a
  // card's "Error on line N", a count of an included file's messages): it
  // keeps the deck's line for the host.
  void AddDeckLineMessage(int kind, const std::string& text, int lineNumber);
  bool KeepDeckLine = false;  // while AddDeckLineMessage runs
  int32_t Status = 0;
  std::string StatusText;
  // Times of the last Simulate, in seconds.
  double ParseSeconds = 0, RunSeconds = 0, FreeSeconds = 0, TotalSeconds = 0;
};

class TNsxSimulation : public TSimulation {
public:
  TNsxSimulation();
  ~TNsxSimulation() override;
  const char* ClassName() const override { return "TNsxSimulation"; }
  void OpenResultFiles() override;
  int ParseNetlist() override;

protected:
  virtual void ReadDeck();
  // The .save post-run cards become save requests.
  void ApplySaveCards();
  virtual void StoreDeck();
  // The symbol table, the circuit, its task and options job, the passes over
  // the cards and the event-driven initialisation; the circuit is adopted
  // only when every step succeeded. A deck with nothing to build (comments
  // only) needs no circuit. 0 when the deck was built.
  virtual int BuildCircuit(TCard* deck);
  // Seam: the two passes over the cards (models, parameters and functions;
  // then devices and dot cards). Base: reports that the card parsers are
  // missing. 0 when every card was taken.
  virtual int ParseDeckCards(TCircuit* circuit, TAbstractTask* task, TCard* deck);
  // What the reader's later steps publish from the options job: the analog
  // step of digital events and the logic levels of expressions.
  virtual void PublishDeckOptions();
  // Seams of the reader: POLY translation and subcircuit expansion.
  virtual void TranslatePolySources();
  virtual void ExpandSubcircuits();

  TTextFile NetlistFile;
  bool NetlistOpen = false;
  bool DeckBuilt = false;
  // The deck's cards gave no device for its analyses to run on.
  bool NoDevicesToRun = false;
};

class TSchSimulation : public TSimulation {
public:
  const char* ClassName() const override { return "TSchSimulation"; }
  int ParseNetlist() override { return 1; }  // the schematic route cannot parse
};

// Seconds as the status bar shows them: total seconds, a point and three
// digits of milliseconds ("75.250").
std::string FormatRunSeconds(double seconds);

// The engine's globals that a new simulation resets, and the constants it
// computes.
struct TEngineConstants {
  double Root2 = 0, Vt0 = 0, BoltzmannOverQ = 0, E = 0;
};
const TEngineConstants& EngineConstants();
void BeginEngineRun(TSimulation* simulation);
void EndEngineRun();
