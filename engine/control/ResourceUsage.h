#pragma once
// The resource report: the command "rusage" and the end of every run. The
// elapsed time goes to the listing; the circuit's statistics follow when the
// simulation has a circuit.
#include <string>

#include "runtime/Wordlist.h"

// No words: "cputime", an empty line, "totalcputime", an empty line. A first
// word "everything" or "all": everything.
void ShowResourceUsage(const wordlist* words);
// An empty name means everything.
void PrintResourceUsage(const std::string& name);

// Seam for the circuit statistics: writes the statistic of that name (all of
// them for an empty name or "task"); answers whether anything was written.
// Installed by the statistics unit; none writes nothing.
using TStatisticsPrinter = bool (*)(const std::string& name);
void SetStatisticsPrinter(TStatisticsPrinter printer);
