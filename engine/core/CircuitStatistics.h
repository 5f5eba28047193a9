#pragma once
// The circuit statistics: the askable parameters of the options job
// (iterations, timepoints, times, and the options themselves), as the
// resource report lists them and as output requests read them.
#include <memory>
#include <string>

class TAbstractValue;

// The statistic whose keyword equals the name (ignoring case): its value and
// description; false when there is none or it cannot be asked.
bool AskCircuitStatistic(const std::string& name, std::unique_ptr<TAbstractValue>& value, std::string& description);
// The resource report's statistics: one "description = value" line for the
// named statistic, or an empty line and every statistic for an empty name or
// "task". True when anything was written.
bool PrintCircuitStatistics(const std::string& name);
// The first word of a statistic's value, as the control language writes it.
std::string StatisticText(TAbstractValue& value);
