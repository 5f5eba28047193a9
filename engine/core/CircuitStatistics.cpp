/*
 * Reads the askable parameters of the current task's options job and writes them as text to the
 * simulation output. Both lookups get the circuit and the job from OptionsJob, walk the job's
 * parameter table and ask the circuit for each value by the row's id. A single name goes through
 * AskCircuitStatistic, while the full list is collected first and written only once every ask has
 * succeeded.
 */
#include "CircuitStatistics.h"

#include <vector>

#include "EngineHooks.h"
#include "Simulation.h"
#include "TAbstractCircuit.h"
#include "TAbstractValue.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"
#include "runtime/NumberFormat.h"

namespace {

// The circuit may be set even when the answer is null, so callers test the returned job; a job
// that is not null implies a circuit.
TAbstractTaskOptions* OptionsJob(TAbstractCircuit*& circuit) {
  auto* sim = static_cast<TSimulation*>(CurrentSimulation());
  circuit = sim ? sim->GetCircuit() : nullptr;
  TAbstractTask* task = sim ? sim->GetTask() : nullptr;
  return circuit && task ? task->GetOptions() : nullptr;
}

bool Askable(const TParameterDescriptor& row) { return row.Keyword && (row.TypeFlags & ptAsk); }

// Unmarked: a run that lists its statistics (option acct) still ends with
// 14 and shows its partial times.
void Line(const std::string& text) { EngineMessages().WriteSim(text + "\n", false); }

}  // namespace

std::string StatisticText(TAbstractValue& value) {
  switch (value.GetKind()) {
    case vkInteger: return std::to_string(value.AsInteger());
    case vkReal: return FormatGeneral(value.AsReal(), 6);
    case vkString: {
      std::string text;
      value.AsString(text);
      // Keeps what precedes the first blank, so "12.5 ms" gives "12.5"; text that starts with a
      // blank gives an empty string.
      const std::size_t blank = text.find(' ');
      return blank == std::string::npos ? text : text.substr(0, blank);
    }
    default:
      // Flags travel as integers; anything else reads as its number.
      return std::to_string(value.AsInteger());
  }
}

bool AskCircuitStatistic(const std::string& name, std::unique_ptr<TAbstractValue>& value, std::string& description) {
  value.reset();
  TAbstractCircuit* circuit = nullptr;
  TAbstractTaskOptions* options = OptionsJob(circuit);
  if (!options) return false;
  const TParameterDescriptor* table = options->GetParamTable();
  for (int32_t i = 0; table && i < options->GetParamCount(); ++i) {
    // Rows that cannot be asked are passed over before the keyword counts, so a later askable row
    // with the same keyword is still found.
    if (!Askable(table[i]) || !CiEqual(table[i].Keyword, name.c_str())) continue;
    // A zero code without a value also counts as failure, so on true the caller can dereference
    // the value.
    if (circuit->AskAnalysisParam(options, table[i].Id, value) != 0 || !value) {
      EngineMessages().WriteErrorLine("Error: if_getstat can't get " + name);
      value.reset();
      return false;
    }
    description = table[i].Description ? table[i].Description : table[i].Keyword;
    return true;
  }
  return false;
}

bool PrintCircuitStatistics(const std::string& name) {
  if (!name.empty() && !CiEqual(name.c_str(), "task")) {
    std::unique_ptr<TAbstractValue> value;
    std::string description;
    // False covers both an unknown name and a failed ask; only the failed ask has written an error
    // line.
    if (!AskCircuitStatistic(name, value, description)) return false;
    Line(description + " = " + StatisticText(*value));
    return true;
  }
  TAbstractCircuit* circuit = nullptr;
  TAbstractTaskOptions* options = OptionsJob(circuit);
  if (!options) return false;
  // All of them or nothing: one failing ask drops the whole list.
  std::vector<std::string> lines;
  const TParameterDescriptor* table = options->GetParamTable();
  for (int32_t i = 0; table && i < options->GetParamCount(); ++i) {
    if (!Askable(table[i])) continue;
    std::unique_ptr<TAbstractValue> value;
    if (circuit->AskAnalysisParam(options, table[i].Id, value) != 0 || !value) {
      EngineMessages().WriteErrorLine("Error: if_getstat can't get ");
      return false;
    }
    lines.push_back(std::string(table[i].Description ? table[i].Description : table[i].Keyword) + " = " +
                    StatisticText(*value));
  }
  // Tested before the empty line goes out, so a table without askable rows writes nothing.
  if (lines.empty()) return false;
  Line("");
  for (const std::string& line : lines) Line(line);
  // where the iterations and the rejected time points went, when any were counted
  if (const TAbstractStatistics* statistics = circuit->GetStatistics())
    for (const std::string& line : statistics->CauseLines()) Line(line);
  return true;
}
