/*
 * Maps command names of the control language to what runs them and holds the pointer to the
 * simulation's run control. A caller looks a word up with FindCommand and uses the row's factory
 * or handler. Most handlers here are thin adapters that drop the command name and pass the words
 * on. Analysis commands and save go through the run control, which must be installed with
 * SetRunControl before they can have an effect.
 */
#include "CommandTable.h"

#include <cstring>

#include "AlterCommand.h"
#include "CommandWords.h"
#include "Command_Sweep.h"
#include "ControlInterpreter.h"
#include "EngineHooks.h"
#include "Fourier.h"
#include "MonteCarlo.h"
#include "Plots.h"
#include "ResourceUsage.h"
#include "RunReports.h"
#include "Variables.h"

namespace {

// Null until SetRunControl installs one. It is a plain pointer that is not deleted here, so
// whoever installs an object must keep it alive until it is replaced or cleared.
TAbstractRunControl* runControl = nullptr;

// The upper limit in rows whose commands take an open number of words.
constexpr int Many = 1000;

// One handler serves all rows without an implementation; it uses the name argument to say which
// command was asked for.
void NotImplemented(const char* name, wordlist*) { ReportUnimplementedCommand(name); }
// The adapters give differently shaped functions the one signature that TCommandEntry stores.
void Set(const char*, wordlist* words) { SetCommand(words); }
void History(const char*, wordlist* words) { HistoryCommand(words); }
void Destroy(const char*, wordlist* words) { DestroyPlots(words); }
void Rusage(const char*, wordlist* words) { ShowResourceUsage(words); }
void Cdump(const char*, wordlist*) { CdumpCommand(); }
void Alter(const char*, wordlist* words) { AlterCommand(words); }
void Tolerance(const char*, wordlist* words) { ToleranceCommand(words); }
void MonteCarlo(const char*, wordlist* words) { MonteCarloCommand(words); }
// Without a run control the words are dropped silently, unlike the analysis commands, which report
// an error.
void Save(const char*, wordlist* words) {
  if (runControl) runControl->AddSaves(words);
}

// Control keywords have rows for their limits only: cp_evloop takes them as
// the first word of a line. "fourier", "alter", "tol", "mc" and "sweep" keep
// their rows and limits; their own implementations replace the handler.
constexpr TCommandEntry Rows[] = {
    {"while", nullptr, nullptr, 1, Many},
    {"repeat", nullptr, nullptr, 0, 1},
    {"dowhile", nullptr, nullptr, 1, Many},
    {"foreach", nullptr, nullptr, 2, Many},
    {"if", nullptr, nullptr, 1, Many},
    {"else", nullptr, nullptr, 0, 0},
    {"end", nullptr, nullptr, 0, 0},
    {"break", nullptr, nullptr, 0, 0},
    {"continue", nullptr, nullptr, 0, 0},
    {"label", nullptr, nullptr, 1, 1},
    {"goto", nullptr, nullptr, 1, 1},
    {"op", nullptr, RunAnalysisCommand, 0, Many},
    {"tf", nullptr, RunAnalysisCommand, 0, Many},
    {"tran", nullptr, RunAnalysisCommand, 0, Many},
    {"ac", nullptr, RunAnalysisCommand, 0, Many},
    {"dc", nullptr, RunAnalysisCommand, 0, Many},
    {"pz", nullptr, RunAnalysisCommand, 0, Many},
    {"sens", nullptr, RunAnalysisCommand, 0, Many},
    {"disto", nullptr, RunAnalysisCommand, 0, Many},
    {"noise", nullptr, RunAnalysisCommand, 0, Many},
    {"run", nullptr, RunAnalysisCommand, 0, 1},
    {"set", nullptr, Set, 0, Many},
    {"history", nullptr, History, 0, 2},
    {"destroy", nullptr, Destroy, 0, Many},
    {"rusage", nullptr, Rusage, 0, Many},
    {"cdump", nullptr, Cdump, 0, 0},
    {"fourier", nullptr, FourierHandler, 1, Many},
    {"alter", nullptr, Alter, 0, Many},
    {"tol", nullptr, Tolerance, 0, Many},
    {"mc", nullptr, MonteCarlo, 0, Many},
    {"sweep", CreateCommand<TSweepCommand>, nullptr, 0, Many},
    {"save", nullptr, Save, 0, Many},
    {"let", nullptr, NotImplemented, 0, Many},
    {"reshape", nullptr, NotImplemented, 1, Many},
    {"define", nullptr, NotImplemented, 0, Many},
    {"chg", nullptr, NotImplemented, 0, Many},
    {"alias", nullptr, NotImplemented, 0, Many},
    {"deftype", nullptr, NotImplemented, 3, Many},
    {"display", nullptr, NotImplemented, 0, Many},
    {"setplot", nullptr, NotImplemented, 0, 1},
    {"setcirc", nullptr, NotImplemented, 0, 1},
    {"unlet", nullptr, NotImplemented, 1, Many},
    {"print", nullptr, NotImplemented, 1, Many},
    {"cross", nullptr, NotImplemented, 2, Many},
    {"undefine", nullptr, NotImplemented, 0, Many},
    {"listing", nullptr, NotImplemented, 0, Many},
    {"show", nullptr, NotImplemented, 0, Many},
    {"showmod", nullptr, NotImplemented, 0, Many},
    {"resume", nullptr, NotImplemented, 0, 0},
    {"reset", nullptr, NotImplemented, 0, 0},
    {"where", nullptr, NotImplemented, 0, 0},
    {"quit", nullptr, NotImplemented, 0, 0},
    {"source", nullptr, NotImplemented, 1, Many},
    {"shift", nullptr, NotImplemented, 0, 2},
    {"unset", nullptr, NotImplemented, 1, Many},
    {"unalias", nullptr, NotImplemented, 1, Many},
    {"echo", nullptr, NotImplemented, 0, Many},
    {"version", nullptr, NotImplemented, 0, Many},
    {"settype", nullptr, NotImplemented, 2, Many},
    {"strcmp", nullptr, NotImplemented, 3, 3},
    {"linearize", nullptr, NotImplemented, 0, Many},
    {nullptr, nullptr, nullptr, 0, 0},
};

// Must equal the number of keyword rows at the start of the table, from while to goto.
// IsControlKeyword decides by position, so a new keyword belongs in that leading block and raises
// this count.
constexpr int ControlKeywordRows = 11;

}  // namespace

const TCommandEntry* CommandRows() { return Rows; }

// Compares with case, row by row, until the row without a name. That last row has to stay, since
// it is what stops the loop. The argument limits of the row found are left to the caller.
const TCommandEntry* FindCommand(const char* name) {
  if (!name) return nullptr;
  for (const TCommandEntry* row = Rows; row->Name; ++row)
    if (std::strcmp(row->Name, name) == 0) return row;
  return nullptr;
}

bool IsControlKeyword(const char* name) {
  const TCommandEntry* row = FindCommand(name);
  // The pointer difference is the row's index: goto is 10 and passes, op is 11 and does not.
  return row && row - Rows < ControlKeywordRows;
}

// Passing null uninstalls the control, after which the analysis commands report that no circuit is
// loaded.
void SetRunControl(TAbstractRunControl* control) { runControl = control; }
TAbstractRunControl* RunControl() { return runControl; }

// Shared by all analysis rows and run; the keyword is passed on so that the run control can tell
// them apart.
void RunAnalysisCommand(const char* keyword, wordlist* arguments) {
  if (!runControl) {
    // Building a std::string from a null pointer is undefined, so a missing keyword becomes an
    // empty text.
    EngineMessages().WriteErrorLine("Error: no circuit loaded for " + std::string(keyword ? keyword : ""));
    return;
  }
  // The status that RunCommand returns is not passed on, as handlers return nothing.
  runControl->RunCommand(keyword, arguments);
}
