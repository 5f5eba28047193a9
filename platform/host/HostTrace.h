#pragma once
// One line per host call in "trace.log" of the run folder; echoed on stdout
// with --verbose. Failures are counted so the run can end non-zero.
#include <string>

void OpenTrace(const std::string& runFolder, bool verbose);
void Trace(const std::string& line);
void TraceFailure(const std::string& line);  // "FAIL " + line, also on stderr
void TraceWarning(const std::string& line);  // "WARN " + line, also on stderr; not a failure
int TraceFailureCount();
void CloseTrace();
std::string Quote(const std::string& text);
