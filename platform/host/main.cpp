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
//                          exits once the user has closed the last of them
//
// Script grammar, one command per line ("#" starts a comment line; paths are
// relative to the script's folder):
//   load PATH                  load a plug-in (ServerFactory)
//   run PROCESS [PARAMS]       run "Server:Process" with a parameter string
//   queue PROCESS [PARAMS]     queue it to run at the next message pump
//   queue close PATH           queue the closing of a document
//   pump                       dispatch the waiting messages
//   open KIND PATH             open a document of a kind ("SimData", "NSX", "Text")
//   close PATH                 close a document (modules get notification 8 first)
//   modify PATH                mark an open document as modified (unsaved)
//   answer PROCESS PARAMS      scripted answer of a "Client:*" process
//   regkey ROOT KEY            create a registry key (ROOT: HKLM, HKCU, HKCR)
//   echo TEXT                  write TEXT to stdout and the trace
//   read-models FILE           ask SIM for the model names FILE defines; one a line on stdout
//   report-info SCHLIB LIBREF MODEL  ask SIM for the library-report fields of
//                              the component's model; "Caption=Value" a line on stdout,
//                              then "Circuit=NAME" for each fitting characteristic circuit
//   netlist-check PRJ          ask SIM to check every SIM implementation of the compiled
//                              project for the netlister; a line each, then "message KIND TEXT"
//   port-names PRJ DESIGNATOR  ask SIM for the model pins of the component's template; one a line
//   expect-pane N TEXT         fail unless status-bar pane N shows TEXT
//   expect-answer NAME VALUE   fail unless the last run answered NAME=VALUE
// The exit code is 0 only when every action succeeded.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include "HalvardHost.h"
#include "HostParameters.h"
#include "HostRunReport.h"
#include "HostTrace.h"
#include "SysUtils.h"
#include "WinModules.h"
#include "WinRegistry.h"
#include "WinSystem.h"
#include "WinX11.h"

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: halvard [--run-dir DIR] [--answer PROCESS:PARAMS] [--confirm yes|no] [--plugin PATH] "
               "[--verbose] [--show] (run DECK | --script FILE)\n");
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

std::string Word(std::string& rest) {
  rest = TrimLeft(rest);
  size_t sp = rest.find_first_of(" \t");
  std::string w = rest.substr(0, sp);
  rest = sp == std::string::npos ? std::string() : Trim(rest.substr(sp));
  return w;
}

std::string Resolve(const std::string& base, const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : ExpandFileName(base + path);
}

bool RunScript(const std::string& file) {
  std::ifstream is(file);
  if (!is) {
    TraceFailure("cannot read script " + file);
    return false;
  }
  std::string folder = ExtractFilePath(ExpandFileName(file));
  std::string line, lastAnswer;
  int number = 0;
  bool ok = true;
  while (std::getline(is, line)) {
    ++number;
    std::string rest = Trim(line);
    if (rest.empty() || rest[0] == '#') continue;
    std::string cmd = Word(rest);
    bool step = true;
    if (cmd == "load") step = Host().LoadPlugin(Resolve(folder, rest));
    else if (cmd == "run") {
      std::string p = Word(rest);
      step = Host().RunProcess(p, rest, &lastAnswer);
    } else if (cmd == "queue") {
      std::string p = Word(rest);
      Host().QueueProcess(p, p == "close" ? Resolve(folder, rest) : rest);
    } else if (cmd == "pump") Host().Pump();
    else if (cmd == "open") {
      std::string k = Word(rest);
      step = Host().OpenDocument(k, Resolve(folder, rest));
    } else if (cmd == "close") step = Host().CloseDocument(Resolve(folder, rest));
    else if (cmd == "modify") step = Host().MarkModified(Resolve(folder, rest));
    else if (cmd == "answer") {
      std::string p = Word(rest);
      Host().SetAnswer(p, rest);
    } else if (cmd == "regkey") {
      std::string root = UpperCase(Word(rest));
      HKEY r = root == "HKLM"   ? HKEY_LOCAL_MACHINE
               : root == "HKCU" ? HKEY_CURRENT_USER
               : root == "HKCR" ? HKEY_CLASSES_ROOT
                                : 0;
      HKEY k = 0;
      step = r && RegCreateKeyExA(r, rest.c_str(), &k) == ERROR_SUCCESS;
      if (k) RegCloseKey(k);
      Trace("regkey " + root + " " + Quote(rest));
    } else if (cmd == "echo") {
      std::printf("%s\n", rest.c_str());
      Trace("echo " + rest);
    } else if (cmd == "read-models" || cmd == "report-info" || cmd == "netlist-check" || cmd == "port-names") {
      std::vector<std::string> lines;
      if (cmd == "read-models") step = Host().ReadModels(Resolve(folder, rest), lines);
      else if (cmd == "netlist-check") step = Host().NetlistCheck(Resolve(folder, rest), lines);
      else if (cmd == "port-names") {
        std::string project = Resolve(folder, Word(rest));
        step = Host().PortNames(project, rest, lines);
      } else {
        std::string lib = Resolve(folder, Word(rest)), ref = Word(rest);
        step = Host().ReportInfo(lib, ref, rest, lines);
      }
      for (auto& l : lines) std::printf("%s\n", l.c_str());
    } else if (cmd == "expect-pane") {
      int pane = StrToIntDef(Word(rest), 0);
      std::string shown = WideToUtf8(Host().StatusPane(pane));
      step = shown == rest;
      if (!step)
        TraceFailure(
            Format("line %d: pane %d shows %s, expected %s", number, pane, Quote(shown).c_str(), Quote(rest).c_str()));
    } else if (cmd == "expect-answer") {
      std::string name = Word(rest), value;
      step = THostParameters(lastAnswer).Find(name, value) && value == rest;
      if (!step)
        TraceFailure(Format("line %d: answer %s is %s, expected %s", number, name.c_str(), Quote(value).c_str(),
                            Quote(rest).c_str()));
    } else {
      TraceFailure(Format("line %d: unknown command %s", number, cmd.c_str()));
      step = false;
    }
    if (!step) ok = false;
  }
  return ok;
}
}  // namespace

int main(int argc, char** argv) {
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
    else if (a == "run") deck = next();
    else return Usage();
  }
  if (deck.empty() == script.empty()) return Usage();
  if (!deck.empty()) deck = ExpandFileName(deck);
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
  const bool shown = show && ShowOnDisplay(&displayError);
  if (show && !shown) std::fprintf(stderr, "halvard: --show: %s; the windows stay headless\n", displayError.c_str());

  bool ok = true;
  Host().LoadPeers();
  if (shown) Host().ShowViewerWindows();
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
    ok = Host().RunProcess("SIM:RunSimulator", "File1=" + deck);
  }
  if (!script.empty()) ok = RunScript(script) && ok;
  Host().Pump();
  if (shown) Host().WaitForViewerWindows();

  // The viewer writes its charts as the host goes; then the run's files are all there.
  DestroyHost();
  if (report) {
    report->CollectResults();
    std::printf("%s\n", report->Summary().c_str());
    Trace("summary " + Quote(report->Summary()));
    if (report->Failed()) ok = false;
  }
  int failures = TraceFailureCount();
  Trace(ok && failures == 0 ? "exit 0" : "exit 1");
  CloseTrace();
  return ok && failures == 0 ? 0 : 1;
}
