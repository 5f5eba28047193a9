#pragma once
// The engine's run state, one per loaded engine library: the running flag of
// the entry point, the stop flag that Pellar_Stop sets and the analyses and
// commands poll, the one current simulation, and the fatal report through
// which low-level code stops a run. Plain 32-bit flags: the engine runs on one
// thread and re-entrancy comes only through the progress calls.
#include <cstdint>
#include <string>

class TAbstractSimulation;

// The listing options a deck's option cards set ("acct", "list", "node",
// "opts", "nopage", "nomod"); cleared when a run begins.
struct TListingOptions {
  bool Acct = false, List = false, Node = false, Opts = false, NoPage = false, NoMod = false;
};

struct TEngineRunState {
  int32_t Running = 0;   // -1 while Pellar_Start is inside a run
  int32_t StopFlag = 0;  // -1 once a stop was requested
  TAbstractSimulation* CurrentSimulation = nullptr;
  // The control language's fatal report (writes the error file, shows a box,
  // sets the stop flag); installed when a run begins.
  void (*FatalReport)(const std::string& text) = nullptr;
  // Set with the stop flag by Pellar_Stop only. A stop that the fatal report
  // asked for ends the run as unable to complete and keeps its error file;
  // only the user's stop gives "interrupted" and deletes the result files.
  int32_t UserStop = 0;
  TListingOptions Listing;
  // The explanation a failing routine leaves for the text of its code: code
  // 100 reads the message, and every later text names the routine.
  bool HasPendingMessage = false;
  std::string PendingMessage;
  bool HasPendingRoutine = false;
  std::string PendingRoutine;
};

TEngineRunState& EngineRunState();

inline bool EngineStopRequested() { return EngineRunState().StopFlag != 0; }
inline TAbstractSimulation* CurrentSimulation() { return EngineRunState().CurrentSimulation; }

// Clears what a new run must not inherit (stop flags, listing options, the
// pending error); keeps the running flag, the current simulation and the
// installed report.
void ResetEngineRunFlags();

void SetPendingMessage(const std::string& message);
// The message with the name of the routine that failed.
void SetPendingError(const std::string& routine, const std::string& message);

// Calls the installed fatal report; without one the stop flag is set alone.
void ReportFatal(const std::string& text);
