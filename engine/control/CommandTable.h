#pragma once
// The command table of the control language: one row per command with its
// command class or handler and its limits on argument words. Commands built
// as classes derive from TCommand; the others are handlers. The analysis
// commands go back to the simulation's run control.
#include <cstdint>
#include <memory>
#include <string>

#include "TPellarObject.h"

struct TCard;
struct wordlist;
class TAbstractTask;

class TAbstractCommand : public TPellarObject {
public:
  const char* ClassName() const override { return "TAbstractCommand"; }
  virtual void Execute() = 0;
};

// Keeps the argument words (not its own) and a cursor into them.
class TCommand : public TAbstractCommand {
public:
  explicit TCommand(wordlist* arguments) : Arguments(arguments), Cursor(arguments) {}
  const char* ClassName() const override { return "TCommand"; }
  void Execute() override {}

protected:
  wordlist* Arguments;
  wordlist* Cursor;
};

using TCommandFactory = std::unique_ptr<TCommand> (*)(wordlist* arguments);
template <class T>
std::unique_ptr<TCommand> CreateCommand(wordlist* arguments) {
  return std::make_unique<T>(arguments);
}
// A handler gets the command word it was found by and the argument words,
// which stay the caller's.
using TCommandHandler = void (*)(const char* name, wordlist* arguments);

struct TCommandEntry {
  const char* Name;
  TCommandFactory Class;
  TCommandHandler Handler;
  int MinArgs;
  int MaxArgs;
};

// The row of that exact name, none when there is none.
const TCommandEntry* FindCommand(const char* name);
// The rows in table order, ending with a row without a name.
const TCommandEntry* CommandRows();
bool IsControlKeyword(const char* name);

// What the commands need of the simulation. The simulation installs it while
// its control block runs; without it the analysis commands report that no
// circuit is there.
class TAbstractRunControl {
public:
  virtual ~TAbstractRunControl() = default;
  // An analysis keyword ("op", "tran", ...) or "run"; 0 when it ran.
  virtual int RunCommand(const char* keyword, wordlist* arguments) = 0;
  virtual void AddSaves(const wordlist* words) = 0;
  // After every command line: the run-in-progress flag goes.
  virtual void ClearRunFlags() = 0;

  // What the sweep and Monte Carlo commands use of the run; the defaults
  // serve a control block without a simulation.
  virtual TAbstractTask* GetTask() const { return nullptr; }
  virtual const TCard* GetDeck() const { return nullptr; }
  virtual bool GetKeepLastSetup() const { return false; }
  virtual void SetKeepLastSetup(bool) {}
  virtual bool GetViewerOutput() const { return false; }
  virtual void SetViewerOutput(bool) {}
  // The run count (0: no multi-run command), the run number, its kind letter
  // and description, with which the output layer marks the waveforms.
  virtual void SetMultiRun(int32_t, int32_t, char, const std::string&) {}
  virtual void WriteSweepLine(const std::string&) {}
  virtual void ShowStatus(const std::string&) {}
};
void SetRunControl(TAbstractRunControl* control);
TAbstractRunControl* RunControl();

// The handler of every analysis command, also called by the sweep and Monte
// Carlo commands to run an operating point.
void RunAnalysisCommand(const char* keyword, wordlist* arguments);
