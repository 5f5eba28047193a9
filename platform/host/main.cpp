// halvard: the host application stand-in. It loads the plug-ins and runs host
// commands from its command line or a script.
//
// Its usage, which `halvard --help` prints, is kHelp below.
//
// The script's grammar is at the top of HostScript.h: the host's commands, the
// form verbs (click, type, key, select, cell, menu, snap ...) and the checks.
// The exit code is 0 only when every action succeeded.
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include "HalvardHost.h"
#include "HostHeap.h"
#include "HostProgressLine.h"
#include "HostRunReport.h"
#include "HostScript.h"
#include "HostSignals.h"
#include "HostTrace.h"
#include "SanitizedBuild.h"
#include "SysUtils.h"
#include "WinLook.h"
#include "WinModules.h"
#include "WinShell.h"
#include "WinSystem.h"
#include "WinX11.h"

namespace {
constexpr const char* kUsage =
    "usage: halvard [--run-dir DIR] [--answer PROCESS:PARAMS] [--confirm yes|no] [--plugin PATH] "
    "[--no-front-end] [--verbose] [--quiet] [--show] [--look 0|1|2] (run DECK | --script FILE)\n";
constexpr const char* kHelp =
    "  run DECK               load the peers and the front end from the program folder\n"
    "                         and simulate DECK: the results land beside it, the\n"
    "                         panel's errors and warnings go to stderr, one summary\n"
    "                         line to stdout; exit 1 when the run failed\n"
    "  --script FILE          load the same and run the host commands of FILE (the\n"
    "                         grammar is at the top of platform/host/HostScript.h);\n"
    "                         exit 1 when a line failed, naming it\n"
    "Options:\n"
    "  --run-dir DIR          everything halvard writes goes there (default: beside\n"
    "                         the deck; for a script, the current folder)\n"
    "  --answer PROCESS:PARAMS  the answer of a \"Client:*\" process or a\n"
    "                         \"Dialog:Open|Save|Color|Font|Folder\" common dialog, e.g.\n"
    "                         --answer \"Client:RunCommonDialog:Result=True|Path=/x\"\n"
    "  --confirm yes|no       the answer to Yes/No message boxes\n"
    "  --plugin PATH          load an extra plug-in\n"
    "  --no-front-end         a script without the front end Kestra.so (a script that\n"
    "                         loads a Kestra.so of its own gets that one anyway)\n"
    "  --verbose              echo the trace on stdout\n"
    "  --quiet                no progress line: while `run` goes on a terminal,\n"
    "                         stderr shows the analysis, its percentage and the time\n"
    "                         so far on one line, cleared at the end\n"
    "  --show                 show the top-level windows on $DISPLAY and take their\n"
    "                         input there (headless without it); the viewer shows each\n"
    "                         chart in a window, its title with the run's progress, and\n"
    "                         halvard exits once the user has closed the last of them;\n"
    "                         the shell's \"open\" goes to xdg-open when installed\n"
    "  --look 0|1|2           the system the controls see: 0 classic (version 5.1,\n"
    "                         visual styles off; as without the option), 1 the\n"
    "                         library's own look (version 5.0, the host's look\n"
    "                         preference on), 2 visual styles on\n"
    "  --help                 this text\n"
    "Exit status: 0 success, 1 a failed run or script line, 2 a usage error;\n"
    "130 or 143 when SIGINT or SIGTERM stopped a run.\n";

constexpr const char* kViewErrorsQuestion = "Errors occured during simulation. Do you want to view the errors now?";
constexpr int kAnswerYes = 6, kAnswerNo = 7;  // IDYES, IDNO

int Usage() {
  std::fputs(kUsage, stderr);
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

// The terminal's width for the progress line (0: unknown).
int TerminalColumns() {
  winsize size{};
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? int(size.ws_col) : 0;
}
}  // namespace

int main(int argc, char** argv) {
  THostOptions options;
  std::string runDir, deck, script;
  std::vector<std::string> plugins;
  bool show = false, quiet = false, frontEnd = true;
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
      options.confirm = v == "yes" ? kAnswerYes : kAnswerNo;
    } else if (a == "--plugin") plugins.push_back(ExpandFileName(next()));
    else if (a == "--verbose") options.verbose = true;
    else if (a == "--quiet") quiet = true;
    else if (a == "--no-front-end") frontEnd = false;
    else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--script") script = next();
    else if (a == "--show") show = true;
    else if (a == "--look") {
      const std::string level = next();
      if (level.size() != 1 || !SetSystemLook(level[0] - '0')) return Usage();
    } else if (a == "run") deck = next();
    else return Usage();
  }
  if (deck.empty() == script.empty()) return Usage();
  if (!deck.empty()) {
    // The errors are on the terminal already: the front end's offer to show them is declined.
    options.ownAnswers[kViewErrorsQuestion] = kAnswerNo;
    deck = ExpandFileName(deck);
    // Nothing to run: no run folder, trace or preferences appear beside a deck that is not there.
    if (!FileExists(deck)) {
      std::fprintf(stderr, "halvard: error: the deck %s does not exist\n", deck.c_str());
      std::printf("%s: failed: no deck %s\n", ChangeFileExt(ExtractFileName(deck), "").c_str(), deck.c_str());
      return 1;
    }
  }
  if (LargePagesPay(deck)) PlaceHeapInLargePages();
  else PopulateHeapStart();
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

  if (showing) {
    CatchStopSignals();
    CloseWindowsOnStop();
  }
  bool ok = true;
  Host().LoadPeers();
  if (showing) Host().ShowViewerWindows();
  // A run has no script to answer its boxes: the person at the display does.
  if (showing && script.empty()) Host().SetPersonAtDisplay(true);
  // A script gets the front end as a run does, unless it loads one of its own or wants none.
  const bool scriptFrontEnd = !script.empty() && frontEnd && !THostScript::LoadsFrontEnd(script) &&
                              std::none_of(plugins.begin(), plugins.end(), IsFrontEndFile);
  if (!deck.empty() || scriptFrontEnd) {
    std::string kestra = options.exeFolder + kFrontEndFile;
    if (!FileExists(kestra)) {
      if (deck.empty()) TraceWarning("the front end Kestra.so is missing from " + options.exeFolder);
      else {
        TraceFailure("the front end Kestra.so is missing from " + options.exeFolder + "; cannot run " + deck);
        ok = false;
      }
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
    // The trace echoed on the terminal says how far the run is already.
    const bool terminal = !quiet && !options.verbose && isatty(STDERR_FILENO);
    HostProgress().Start(terminal, terminal ? TerminalColumns() : 0);
    SetRunInProgress(true);
    if (deck.find('|') == std::string::npos) ok = Host().RunProcess("SIM:RunSimulator", "File1=" + deck);
    else ok = Host().OpenDocument("NSX", deck) && Host().RunProcess("SIM:RunSimulator", "");
    SetRunInProgress(false);
    HostProgress().Stop();
  }
  if (!script.empty()) ok = THostScript(script, showing).Run() && ok;
  Host().Pump();
  if (showing) Host().WaitForViewerWindows();
  // Nothing the plug-ins changed is dropped without asking.
  ok = Host().SaveOrDropChanges() && ok;

  // The viewer writes its charts as the host goes; then the run's files are all there.
  // A run ends with its files written, its settings and trace closed: the
  // libraries' teardown would only give back memory and handles the system
  // takes back with the process anyway. A sanitized run ends the long way:
  // the leak check wants every library's teardown before it looks; so does a
  // run given an extra plug-in, whose library may do work of its own there.
  const bool quickExit = !kSanitized && !deck.empty() && script.empty() && !showing && plugins.empty();
  // The process ends right after the host without any library's teardown
  // (_exit): the modules are still released, writing their settings then,
  // but their libraries stay open, those the plug-ins load themselves (the
  // engine) too, and the system takes their mappings with the process
  // instead of one library at a time. Only for such an end: a library's
  // statics hold references into the host, gone by then.
  if (quickExit) KeepModulesToExit();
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
  if (quickExit) {
    std::fflush(nullptr);
    _exit(code);
  }
  return code;
}
