#include "HostTrace.h"
#include <cstdio>
#include <memory>
#include "HostProgressLine.h"
#include "WinFileWriter.h"

namespace {
struct TraceState {
  std::unique_ptr<TAppendingFile> file;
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
  // written waits until the disk has taken its pages; and a link planted in
  // its place is replaced, not written through.
  State().file = std::make_unique<TAppendingFile>(runFolder + "/trace.log", 0644, true);
  State().verbose = verbose;
}
void Trace(const std::string& line) {
  if (State().file) State().file->Append(line + "\n");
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
void CloseTrace() { State().file.reset(); }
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
