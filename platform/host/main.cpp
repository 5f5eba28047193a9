// halvard: the host application stand-in. It loads the plug-ins and runs host
// commands from its command line or a script.
//
//   halvard [options] run DECK      load the peers and the front end from the
//                                   program folder, run "SIM:RunSimulator"
//                                   with "File1=<absolute DECK>"; the panel's
//                                   errors and warnings go to stderr, one
//                                   summary line to stdout, and the exit code
//                                   is 1 when the run failed
//   halvard [options] --script FILE run the host commands of FILE
// Options:
//   --run-dir DIR          everything halvard writes goes there (default:
//                          beside the deck; for a script, the current folder)
//   --answer PROCESS:PARAMS  scripted answer of a "Client:*" process or a
//                          "Dialog:Open|Save|Color|Font|Folder" common dialog, e.g.
//                          --answer "Client:RunCommonDialog:Result=True|Path=/x"
//   --confirm yes|no       the answer to Yes/No message boxes
//   --plugin PATH          load an extra plug-in
//   --verbose              echo the trace on stdout
//   --show                 show the top-level windows on $DISPLAY and take
//                          their input there (headless without it); the
//                          viewer shows each chart in a window, and halvard
//                          exits once the user has closed the last of them;
//                          the shell's "open" goes to xdg-open when installed
//   --look 0|1|2           the system the controls see: 0 classic (version
//                          5.1, visual styles off; as without the option),
//                          1 the library's own look (version 5.0, the
//                          host's look preference on), 2 visual styles on
//
// The script's grammar is at the top of HostScript.h: the host's commands, the
// form verbs (click, type, key, select, cell, menu, snap ...) and the checks.
// The exit code is 0 only when every action succeeded.
#include <cstdio>
#include <memory>
#include <string>
#include "HalvardHost.h"
#include "HostHeap.h"
#include "HostRunReport.h"
#include "HostScript.h"
#include "HostSignals.h"
#include "HostTrace.h"
#include "SysUtils.h"
#include "WinLook.h"
#include "WinModules.h"
#include "WinShell.h"
#include "WinSystem.h"
#include "WinX11.h"

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: halvard [--run-dir DIR] [--answer PROCESS:PARAMS] [--confirm yes|no] [--plugin PATH] "
               "[--verbose] [--show] [--look 0|1|2] (run DECK | --script FILE)\n");
  return 2;
}

// "Client:RunCommonDialog:Result=True" -> process, parameters.
bool SplitAnswer(const std::string& text, std::string& process, std::string& params) {
  size_t first = text.find(':');
  size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) return false;
  process = text.substr(0, second);
  params = text.substr(second + 1);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  PlaceHeapInLargePages();
  THostOptions options;
  std::string runDir, deck, script;
  std::vector<std::string> plugins;
  bool show = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--run-dir") runDir = next();
    else if (a == "--answer") {
      std::string p, v;
      if (!SplitAnswer(next(), p, v)) return Usage();
      options.answers[p] = v;
    } else if (a == "--confirm") {
      std::string v = LowerCase(next());
      if (v != "yes" && v != "no") return Usage();
      options.confirm = v == "yes" ? 6 : 7;
    } else if (a == "--plugin") plugins.push_back(ExpandFileName(next()));
    else if (a == "--verbose") options.verbose = true;
    else if (a == "--script") script = next();
    else if (a == "--show") show = true;
    else if (a == "--look") {
      const std::string level = next();
      if (level.size() != 1 || !SetSystemLook(level[0] - '0')) return Usage();
    } else if (a == "run") deck = next();
    else return Usage();
  }
  if (deck.empty() == script.empty()) return Usage();
  if (!deck.empty()) {
    deck = ExpandFileName(deck);
    // Nothing to run: no run folder, trace or preferences appear beside a deck that is not there.
    if (!FileExists(deck)) {
      std::fprintf(stderr, "halvard: error: the deck %s does not exist\n", deck.c_str());
      std::printf("%s: failed: no deck %s\n", ChangeFileExt(ExtractFileName(deck), "").c_str(), deck.c_str());
      return 1;
    }
  }
  if (runDir.empty()) runDir = deck.empty() ? std::string(".") : ExtractFileDir(deck);
  runDir = ExpandFileName(runDir);
  if (!ForceDirectories(runDir)) {
    std::fprintf(stderr, "halvard: cannot create run folder %s\n", runDir.c_str());
    return 2;
  }
  options.runFolder = runDir;
  options.exeFolder = ExtractFilePath(GetModuleFileNameStr(nullptr));
  SetRunFolder(runDir);
  OpenTrace(runDir, options.verbose);
  CreateHost(options);
  std::string displayError;
  const bool showing = show && ShowOnDisplay(&displayError);
  SetShellLaunches(showing);
  if (show && !showing) std::fprintf(stderr, "halvard: --show: %s; the windows stay headless\n", displayError.c_str());

  bool ok = true;
  Host().LoadPeers();
  if (showing) Host().ShowViewerWindows();
  // A run has no script to answer its boxes: the person at the display does.
  if (showing && script.empty()) Host().SetPersonAtDisplay(true);
  if (!deck.empty()) {
    std::string kestra = options.exeFolder + "Kestra.so";
    if (!FileExists(kestra)) {
      TraceFailure("the front end Kestra.so is missing from " + options.exeFolder + "; cannot run " + deck);
      ok = false;
    } else ok = Host().LoadPlugin(kestra);
  }
  for (auto& p : plugins) ok = Host().LoadPlugin(p) && ok;
  std::unique_ptr<THostRunReport> report;
  if (ok && !deck.empty()) {
    report = std::make_unique<THostRunReport>(deck);
    Host().SetRunReport(report.get());
    // A host parameter string has no escape for its "|": a deck whose name
    // holds one is run as the current netlist document instead.
    CatchStopSignals();
    SetRunInProgress(true);
    if (deck.find('|') == std::string::npos) ok = Host().RunProcess("SIM:RunSimulator", "File1=" + deck);
    else ok = Host().OpenDocument("NSX", deck) && Host().RunProcess("SIM:RunSimulator", "");
    SetRunInProgress(false);
  }
  if (!script.empty()) ok = THostScript(script, showing).Run() && ok;
  Host().Pump();
  if (showing) Host().WaitForViewerWindows();
  // Nothing the plug-ins changed is dropped without asking.
  ok = Host().SaveOrDropChanges() && ok;

  // The viewer writes its charts as the host goes; then the run's files are all there.
  DestroyHost();
  if (report) {
    report->CollectResults();
    for (const auto& line : report->ErrorFileLines()) std::fprintf(stderr, "%s\n", line.c_str());
    std::printf("%s\n", report->Summary().c_str());
    Trace("summary " + Quote(report->Summary()));
    if (report->Failed()) ok = false;
  }
  int failures = TraceFailureCount();
  int code = ok && failures == 0 ? 0 : 1;
  if (int signalCode = StopSignalExitCode()) code = signalCode;
  Trace("exit " + std::to_string(code));
  CloseTrace();
  return code;
}
