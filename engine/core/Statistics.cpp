/*
 * Turns the counters collected by cause into at most two readable lines, one for iterations and
 * one for rejected timepoints.
 */
#include "Statistics.h"

#include <algorithm>
#include <utility>

namespace {

// "title: cause count, cause count ..." with the largest counts first, or
// nothing when nothing was counted.
void AddCauseLine(std::vector<std::string>& lines, const char* title, const std::map<std::string, int64_t>& counts) {
  if (counts.empty()) return;
  std::vector<std::pair<std::string, int64_t>> sorted(counts.begin(), counts.end());
  // The map delivers causes in alphabetical order, and the stable sort keeps that order among
  // equal counts: a 2, b 5, c 2 becomes "b 5, a 2, c 2".
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string line = title;
  const char* separator = ": ";
  for (const auto& [cause, count] : sorted) {
    line += separator + cause + " " + std::to_string(count);
    separator = ", ";
  }
  lines.push_back(line);
}

}  // namespace

std::vector<std::string> TStatistics::CauseLines() const {
  std::vector<std::string> lines;
  AddCauseLine(lines, "Newton iterations by cause", IterationCauses);
  AddCauseLine(lines, "Rejected timepoints by cause", RejectionCauses);
  return lines;
}
