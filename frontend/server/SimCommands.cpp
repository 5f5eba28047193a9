/*
 * Carries out the simulator's host commands by turning parameter strings into calls on the
 * simulator, the client and the workspace. A run takes its netlist from the File1 parameter or
 * from the view's document, and otherwise goes to the report process with a request to generate
 * and run. RunFlags, shared by all calls, turns away a second run and is reset when the first one
 * ends. The document checks build on each other: a netlist must have a file on disk before its
 * lines are scanned for an analysis.
 */
#include "SimCommands.h"
#include <fstream>
#include <vector>
#include "ClientApi.h"
#include "ClientHolder.h"
#include "MessageBoxes.h"
#include "ParameterList.h"
#include "PellarWizards.h"
#include "SettingsPaths.h"
#include "Simulator.h"
#include "StringHelpers.h"

namespace {
constexpr const char* kGenerateAndRun =
    "ObjectKind=Simulator|Kind=KestraNetlist|DoEditProperties=False|DoGenerate=True|Action=Run";
constexpr const char* kAnalysesSetup = "ObjectKind=Simulator|Kind=KestraNetlist|DoEditProperties=True|DoGenerate=False";
constexpr const char* kAnalysisKeywords[] = {".OP", ".PZ", ".FOUR", ".NOISE",   ".TRAN",
                                             ".AC", ".DC", ".TF",   ".CONTROL", ".ENDC"};

// The workspace manager's report process, with the fixed text in a
// 257-byte buffer handed over with the size 255.
void RunGenerateReport(const char* text, IServerView* view) {
  char buffer[257] = {};
  std::snprintf(buffer, sizeof buffer, "%s", text);
  RunClientProcess("Quaystone:GenerateReport", buffer, 255, view);
}

struct TDocumentInfo {
  TIntf<IServerDocument> document;
  std::string owner, file;
};
// The walk stops at the first missing link. Without a view or document the texts stay empty; a
// document without a server module keeps an empty owner, which then fails the callers' test for
// "Scrivel".
TDocumentInfo DocumentOf(IServerView* view) {
  TDocumentInfo info;
  if (!view) return info;
  CheckHost(view->GetOwnerDocument(info.document.Put()), "GetOwnerDocument");
  if (!info.document) return info;
  TIntf<IServerModule> owner;
  CheckHost(info.document->GetServerModule(owner.Put()), "GetServerModule");
  WideString name, file;
  if (owner) CheckHost(owner->GetModuleName(name), "GetModuleName");
  CheckHost(info.document->GetFileName(file), "GetFileName");
  info.owner = WideToUtf8(name);
  info.file = WideToUtf8(file);
  return info;
}

void ShowHostDocument(IServerDocument* doc) {
  if (auto client = GetClient(); client && doc) CheckHost(client->ShowDocument(doc), "ShowDocument");
}
}  // namespace

TRunFlags& RunFlags() {
  static TRunFlags f;
  return f;
}

void RunSimulatorCommand(IServerView* view, const char* parameters) {
  auto& flags = RunFlags();
  if (flags.IsSimulationRunning) {
    ShowInfoBox("A simulation is currently in progress.\nStop the simulation and try again.");
    return;
  }
  TParameterList list;
  list.ParseParameterString(parameters);
  std::string file, value;
  // The netlist path is taken whole: a path cut at 255 characters would name another file.
  bool hasFile = list.FindValue("File1", file);
  // With File1 given the document is not looked at, which matters because
  // IsRunnableNetlistDocument may show a dialog and save. The hand-over returns before
  // IsSimulationRunning is set, so a run command arriving meanwhile is not turned away.
  if (!hasFile && !IsRunnableNetlistDocument(view)) {
    RunGenerateReport(kGenerateAndRun, view);
    return;
  }
  // Numbers always go out with '.' here: the class library formats in the C
  // locale and nothing calls setlocale, so there is no separator to switch.
  flags.IsSimulationRunning = true;
  flags.IsRegressionRun = false;
  // The destructor resets both flags on every way out, including the early returns below and an
  // exception; otherwise one failed start would block later runs.
  struct Cleanup {
    ~Cleanup() { RunFlags() = TRunFlags{}; }
  } cleanup;
  if (list.FindValue("RegressionTest", value) && SameTextNoCase(value, "True")) flags.IsRegressionRun = true;
  if (list.FindValue("ProjectFullPath", value) && !Simulator().FindProject(value)) return;
  if (hasFile) Simulator().NetlistFileName = file;
  else if (!Simulator().PrepareFromDocument(view)) return;
  Simulator().Run();
}

void StopSimulatorCommand(IServerView*, const char*) { Simulator().Stop(); }

void ViewErrorCommand(IServerView*, const char* parameters) {
  TParameterList list;
  list.ParseParameterString(parameters);
  TIntf<IServerView> view;
  std::string path, process;
  auto client = GetClient();
  if (list.FindValue("FullDocumentPath", path)) {
    // Used parameters are taken out of the list, so that only the remaining ones reach the process
    // named by DoCommand.
    list.RemoveParameter("FullDocumentPath");
    if (client) {
      TIntf<IServerDocument> doc;
      CheckHost(client->OpenDocument(Utf8ToWide(GetDocumentKindOf(path)), Utf8ToWide(path), false, doc.Put()),
                "OpenDocument");
      if (doc) {
        ShowHostDocument(doc.Get());
        // The host's documents carry one view each; the current one is it now.
        view = GetCurrentView();
      }
    }
  }
  if (!view) view = GetCurrentView();
  if (list.FindValue("DoCommand", process)) {
    if (process.size() > 1023) process.resize(1023);
    list.RemoveParameter("DoCommand");
    char buffer[1024] = {};
    list.BuildParameterString(buffer, sizeof buffer);
    RunClientProcess(process, buffer, int32_t(sizeof buffer), view.Get());
  }
}

void AnalysesSetupCommand(IServerView* view, const char*) { RunGenerateReport(kAnalysesSetup, view); }

void AddNsxToNewProjectCommand(IServerView*, const char* parameters) {
  TParameterList list;
  list.ParseParameterString(parameters);
  std::string netlist;
  if (!list.FindValue("Filename", netlist)) return;
  std::string projectFile = ChangeFileExt(netlist, ".PrjPcb");
  auto client = GetClient();
  TIntf<IWorkspace> ws;
  GetWorkspaceInterface(ws);
  if (!ws || !client) return;
  TIntf<IProject> project;
  CheckHost(ws->GetProjectByPath(Utf8ToWide(projectFile), project.Put()), "GetProjectByPath");
  // A project the workspace does not know is opened and saved beside the netlist, "amp.nsx" giving
  // "amp.PrjPcb", and then looked up again, because adding the source needs its IProject.
  if (!project) {
    TIntf<IServerDocument> doc;
    CheckHost(client->OpenDocument(u"PrjPcb", Utf8ToWide(projectFile), false, doc.Put()), "OpenDocument");
    if (doc) CheckHost(doc->SaveAs(Utf8ToWide(projectFile), u"PrjPcb"), "SaveAs");
    CheckHost(ws->GetProjectByPath(Utf8ToWide(projectFile), project.Put()), "GetProjectByPath");
  }
  if (project) CheckHost(project->AddSourceDocument(Utf8ToWide(netlist)), "AddSourceDocument");
  TIntf<IServerDocument> doc;
  CheckHost(client->GetDocumentByPath(Utf8ToWide(netlist), doc.Put()), "GetDocumentByPath");
  // A netlist that is already open is reloaded to pick up the file's present text; otherwise it is
  // opened.
  if (doc) CheckHost(doc->Reload(), "Reload");
  else CheckHost(client->OpenDocument(u"NSX", Utf8ToWide(netlist), false, doc.Put()), "OpenDocument");
  ShowHostDocument(doc.Get());
}

// No wizard has an empty kind: the chooser lists them all. The result is not used.
void RunModelWizardCommand(IServerView*, const char*) {
  std::string result(kWizardResultSize, '\0');
  RunWizardDialog("", "", result.data());
}

void IsNetlistDocumentFocused(IServerView* view, int32_t& enabled) {
  // The answer is 0 or -1. Unlike IsRunnableNetlistDocument, this check only reads the document
  // and saves nothing.
  enabled = 0;
  TDocumentInfo info = DocumentOf(view);
  if (info.document && SameTextNoCase(info.owner, "Scrivel") && SameTextNoCase(ExtractFileExt(info.file), ".nsx"))
    enabled = -1;
}

bool HasAnalysisBeforeEnd(const std::string& fileName) {
  std::ifstream is(fileName);
  std::string line;
  while (std::getline(is, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string upper = UpperCase(line);
    // Keywords count only at the start of a line and are tested before the end mark. ".tran 1u 1m"
    // answers true; ".ENDC" is itself a keyword, so it is not taken for the end; ".ENDS" lets the
    // scan go on; ".END" stops it with false. A file that cannot be opened yields no lines and so
    // false.
    for (const char* keyword : kAnalysisKeywords)
      if (upper.rfind(keyword, 0) == 0) return true;
    if (upper.rfind(".END", 0) == 0 && upper.rfind(".ENDS", 0) != 0) return false;
  }
  return false;
}

bool IsRunnableNetlistDocument(IServerView* view) {
  TDocumentInfo info = DocumentOf(view);
  if (!info.document || !SameTextNoCase(info.owner, "Scrivel")) return false;
  // This comes first because it may save the document under a new path, which is why the name is
  // read again before its extension is tested.
  if (!EnsureNetlistSaved(info.document.Get())) return false;
  WideString file;
  CheckHost(info.document->GetFileName(file), "GetFileName");
  info.file = WideToUtf8(file);
  if (!SameTextNoCase(ExtractFileExt(info.file), ".nsx")) return false;
  bool modified = false;
  CheckHost(info.document->GetModified(modified), "GetModified");
  // The scan below reads the file on disk, so pending edits must be written before it.
  if (modified) CheckHost(info.document->SaveAs(u"", u"NSX"), "SaveAs");
  return HasAnalysisBeforeEnd(info.file);
}

bool EnsureNetlistSaved(IServerDocument* document) {
  WideString file;
  CheckHost(document->GetFileName(file), "GetFileName");
  std::string path = WideToUtf8(file);
  if (IsExistingFullPath(path)) return true;
  // A cancelled dialog answers false with nothing saved, and the caller then treats the document
  // as not runnable.
  if (!SaveNetlistAsDialog(path)) return false;
  CheckHost(document->SaveAs(Utf8ToWide(path), u"NSX"), "SaveAs");
  return true;
}

bool SaveNetlistAsDialog(std::string& path) {
  // One buffer carries the dialog's parameters out and its answers back, so Result and Path are
  // read from it after the process returns.
  std::vector<char> buffer(65535, 0);
  char* b = buffer.data();
  SetParameterValue(b, buffer.size(), "Dialog", "FileOpenSave");
  SetParameterValue(b, buffer.size(), "Mode", "1");
  SetParameterValue(b, buffer.size(), "Prompt", "Save [" + path + "] As...");
  SetParameterValue(b, buffer.size(), "DocumentType", "All");
  SetParameterValue(b, buffer.size(), "FileType1", "Veldmark Netlist files (*.nsx)|*.nsx");
  SetParameterValue(b, buffer.size(), "Path", path);
  RunClientProcess("Client:RunCommonDialog", b, int32_t(buffer.size()));
  std::string result, chosen;
  bool accepted = GetParameterValue(b, "Result", result) && result == "True";
  if (!accepted) return false;
  GetParameterValue(b, "Path", chosen);
  std::string name =
      chosen.substr(chosen.find_last_of("/\\") == std::string::npos ? 0 : chosen.find_last_of("/\\") + 1);
  // Only the name after the last separator is searched for a dot, so a dotted folder does not
  // count: "C:/v1.2/amp" becomes "C:/v1.2/amp.nsx", while "C:/v1.2/amp.txt" stays as chosen.
  path = name.find('.') == std::string::npos ? chosen + ".nsx" : chosen;
  return true;
}
