#include "HostTrace.h"
#include <cstdio>
#include <fstream>
#include "HostProgressLine.h"

namespace {
struct TraceState {
  std::ofstream file;
  bool verbose = false;
  int failures = 0;
};
TraceState& State() {
  static TraceState s;
  return s;
}
}  // namespace

void OpenTrace(const std::string& runFolder, bool verbose) {
  // A new file rather than the last run's cut to nothing: cutting a file just
  // written waits until the disk has taken its pages.
  const std::string path = runFolder + "/trace.log";
  std::remove(path.c_str());
  State().file.open(path, std::ios::trunc);
  State().verbose = verbose;
}
void Trace(const std::string& line) {
  if (State().file) {
    State().file << line << "\n";
    State().file.flush();
  }
  if (State().verbose) std::printf("%s\n", line.c_str());
}
void TraceFailure(const std::string& line) {
  ++State().failures;
  Trace("FAIL " + line);
  WriteTerminalLine("halvard: " + line);
}
void TraceWarning(const std::string& line) {
  Trace("WARN " + line);
  WriteTerminalLine("halvard: warning: " + line);
}
int TraceFailureCount() { return State().failures; }
void CloseTrace() { State().file.close(); }
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n' || c == '\r') {
      out += c == '\n' ? "\\n" : "\\r";
      continue;
    }
    out += c;
  }
  return out + "\"";
}
