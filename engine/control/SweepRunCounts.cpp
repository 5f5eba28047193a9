/*
 * Predicts run counts by reading the control lines as text, without running them. CountSweepRuns
 * clears the shared counts, splits each line into tokens and acts on MC and SWEEP lines;
 * CountSweepLine multiplies the point counts that CountSweepPoints finds by stepping. A later line
 * of the same sort replaces the earlier line's count instead of adding to it.
 */
#include "SweepRunCounts.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/EngineUtils.h"
#include "runtime/Wordlist.h"

namespace {

TSweepRunCounts runCounts;

constexpr int SweepPointLimit = 32000;

std::vector<std::string> SplitTokens(const char* text) {
  std::vector<std::string> tokens;
  std::string token;
  for (const char* p = text ? text : "";; ++p) {
    // The terminator counts as a separator, so the last token is stored before the loop ends. Null
    // text gives no tokens.
    const bool separator = *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\0';
    if (!separator) {
      token += *p;
      continue;
    }
    if (!token.empty()) tokens.push_back(token);
    token.clear();
    if (!*p) break;
  }
  return tokens;
}

bool ReadDecimalInteger(const std::string& text, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end || v < 0 || v > 0x7fffffff) return false;
  value = static_cast<int>(v);
  return true;
}

bool IsAnalysisKeyword(const std::string& word) {
  for (const char* keyword : {"ac", "dc", "tran", "noise", "tf", "op"})
    if (CiEqual(word.c_str(), keyword)) return true;
  return false;
}

// Sweeps of one SWEEP line: the product of their point counts. The command
// reads its analysis keywords first and a designation's leading "@" is no
// part of its name, so both are skipped here too.
void CountSweepLine(const std::vector<std::string>& tokens) {
  std::size_t i = 1;
  while (i < tokens.size() && IsAnalysisKeyword(tokens[i])) ++i;
  bool started = false, temperatureOnly = false;
  int product = 0;
  for (int sweep = 0; sweep < 2 && i < tokens.size(); ++sweep) {
    std::string designation = tokens[i++];
    if (designation[0] == '@') designation.erase(0, 1);
    // Just a lone temperature sweep counts as temperature runs; once a second sweep begins, the
    // product goes to SweepRuns.
    if (sweep == 0) temperatureOnly = CiEqual(designation.c_str(), "OPTION[TEMP]");
    else temperatureOnly = false;
    double values[3];
    int read = 0;
    while (read < 3 && i < tokens.size()) {
      if (CiPrefix("rel", tokens[i].c_str())) {
        ++i;
        if (i >= tokens.size()) break;
      }
      bool error = false;
      const double v = ReadNumberStr(tokens[i].c_str(), error);
      if (error) break;
      values[read++] = v;
      ++i;
    }
    if (read < 3) break;
    const int count = CountSweepPoints(values[0], values[1], values[2]);
    if (count < SweepPointLimit) {
      // 0 to 1 by 0.5 has 3 points and 0 to 3 by 1 has 4, giving 12 runs. A sweep past the limit
      // counts 0, which makes the product 0.
      product = started ? product * count : count;
      started = true;
    }
  }
  if (temperatureOnly) runCounts.TemperatureRuns = product;
  else runCounts.SweepRuns = product;
}

}  // namespace

TSweepRunCounts& SweepRunCounts() { return runCounts; }
void ResetSweepRunCounts() { runCounts = TSweepRunCounts{}; }

// Counts by adding up the step, so the sign of the step does not matter and start equal to stop
// gives 1. Ten additions of 0.1 fall just short of 1; the factor still ends 0 to 1 by 0.1 at 11
// points. With step 0 the sum stays at 0 and the limit ends the loop.
int CountSweepPoints(double start, double stop, double step) {
  const double span = std::fabs(stop - start), increment = std::fabs(step);
  int count = 1;
  // The factor keeps rounding error from adding a point.
  for (double sum = 0; 0.9999999999 * span > sum; sum += increment)
    if (++count > SweepPointLimit) return 0;
  return count;
}

void CountSweepRuns(const wordlist* controlLines) {
  runCounts = TSweepRunCounts{};
  for (const wordlist* line = controlLines; line; line = line->Next) {
    const std::vector<std::string> tokens = SplitTokens(line->Word);
    if (tokens.empty()) continue;
    if (CiEqual(tokens[0].c_str(), "MC")) {
      int runs = 0;
      // A count that is not a decimal integer leaves the line ignored.
      if (tokens.size() > 1 && ReadDecimalInteger(tokens[1], runs)) runCounts.MonteCarloRuns = runs;
    } else if (CiEqual(tokens[0].c_str(), "SWEEP")) {
      CountSweepLine(tokens);
    }
  }
}
