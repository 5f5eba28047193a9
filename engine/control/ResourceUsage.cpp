/*
 * Answers resource queries by name. ShowResourceUsage turns the command's words into names and
 * calls PrintResourceUsage for each; that writes elapsed time itself and also offers the name to
 * the installed statistics printer when the current simulation has a circuit. Text goes out
 * through ListingLine, which drops it when there is no current simulation.
 */
#include "ResourceUsage.h"

#include <cstdint>

#include "RunClock.h"
#include "TAbstractSimulation.h"
#include "runtime/EngineRunState.h"

namespace {

struct TResourceUsageState {
  TStatisticsPrinter Statistics = nullptr;
};
TResourceUsageState usageState;

void ListingLine(const std::string& text, bool mark) {
  if (TAbstractSimulation* sim = CurrentSimulation()) sim->WriteSimLine(text, false, mark);
}

std::string Unquoted(const char* word) {
  std::string w = word ? word : "";
  if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
  return w;
}

std::string ThreeDigits(uint32_t v) {
  std::string s = std::to_string(v);
  while (s.size() < 3) s.insert(s.begin(), '0');
  return s;
}

}  // namespace

void SetStatisticsPrinter(TStatisticsPrinter printer) { usageState.Statistics = printer; }

void PrintResourceUsage(const std::string& name) {
  bool written = false;
  if (name.empty() || name == "totalcputime" || name == "cputime") {
    uint32_t seconds = 0, milliseconds = 0;
    ElapsedTime(seconds, milliseconds);
    if (name != "cputime")
      ListingLine("Total elapsed time: " + std::to_string(seconds) + "." + ThreeDigits(milliseconds) + " seconds.",
                  false);
    written = true;
  }
  TAbstractSimulation* sim = CurrentSimulation();
  // The printer is asked even after the time line was written, so an empty name gives both the
  // time and the statistics. The order of the tests keeps a null simulation or printer from being
  // called.
  if (sim && sim->GetCircuit() && usageState.Statistics && usageState.Statistics(name)) written = true;
  if (!written) ListingLine("Note: No active circuit available", true);
}

void ShowResourceUsage(const wordlist* words) {
  if (!words) {
    PrintResourceUsage("cputime");
    ListingLine("", true);
    PrintResourceUsage("totalcputime");
    ListingLine("", true);
    return;
  }
  std::string first = Unquoted(words->Word);
  if (first == "everything" || first == "all") {
    PrintResourceUsage("");
    return;
  }
  for (const wordlist* w = words; w; w = w->Next) {
    if (w != words) ListingLine("", true);
    PrintResourceUsage(Unquoted(w->Word));
  }
}
