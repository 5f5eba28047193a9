/*
 * Implements the module's two commands and the netlist lookup that TProject::GenerateOutput shares
 * with them. No netlist is computed here: GenerateReport picks a project through the view's
 * document, finds the .nsx file already listed in it and, if asked to run, hands both paths to a
 * process of the client. Its own outcomes, good or bad, go to the message panel, as the function
 * returns nothing.
 */
#include "QuaystoneServer.h"
#include <vector>
#include "HostParameters.h"
#include "QuaystoneWorkspace.h"

namespace {
void Report(const std::string& kind, const std::string& text) {
  Workspace().Messages().AddMessage(Utf8ToWide(kind), Utf8ToWide(text), u"Quaystone", u"", u"", u"", 0, 0, 0, 0);
}

// Each way of failing gives an empty name, for which ProjectOfDocument falls back to the focused
// project.
std::string DocumentOfView(IServerView* view) {
  if (!view) return {};
  TIntf<IServerDocument> doc;
  if (!Succeeded(view->GetOwnerDocument(doc.Put())) || !doc) return {};
  WideString file;
  doc->GetFileName(file);
  return WideToUtf8(file);
}

bool IsTrue(const THostParameters& list, const char* name) {
  std::string v;
  return list.Find(name, v) && SameText(v, "True");
}
}  // namespace

std::string ProjectNetlist(const TProject& project) {
  for (auto& d : project.Documents())
    if (SameText(ExtractFileExt(d), ".nsx")) return d;
  return {};
}

HRESULT TProject::GenerateOutput(const WideString& kind, bool& success, WideString& files) {
  files.clear();
  success = false;
  // An unknown kind fails the call, while a project without a netlist returns S_OK with success
  // false, so callers have to check both.
  if (!SameText(WideToUtf8(kind), "KestraNetlist")) return E_FAIL;
  files = Utf8ToWide(ProjectNetlist(*this));
  success = !files.empty();
  return S_OK;
}

void GenerateReport(IServerView* view, const char* parameters, IClient* client) {
  THostParameters list(parameters ? parameters : "");
  std::string kind;
  list.Find("Kind", kind);
  if (!SameText(kind, "KestraNetlist")) {
    Report("Error", "Unknown output kind: " + kind);
    return;
  }
  // This only leaves a message; the same call can still go on to generate.
  if (IsTrue(list, "DoEditProperties")) Report("Info", "The simulation properties have no editor here");
  if (!IsTrue(list, "DoGenerate")) return;
  TProject* project = Workspace().ProjectOfDocument(DocumentOfView(view));
  if (!project) {
    Report("Error", "No project is open to generate a netlist from");
    return;
  }
  std::string netlist = ProjectNetlist(*project);
  if (netlist.empty()) {
    Report("Error", "Project " + project->Path() + " holds no .nsx netlist");
    return;
  }
  Report("Info", "Netlist " + netlist + " generated for project " + project->Path());
  std::string action;
  if (!list.Find("Action", action) || !SameText(action, "Run")) return;
  // The answer block of a process is the caller's; ours is big enough for
  // any two paths the host hands over.
  std::vector<char> block(65535, 0);
  // Both values have to fit in the one block; if either is refused, the simulator is not started.
  if (!SetHostParameter(block.data(), block.size(), "File1", netlist) ||
      !SetHostParameter(block.data(), block.size(), "ProjectFullPath", project->Path())) {
    Report("Error", "Netlist path too long: " + netlist);
    return;
  }
  RunHostProcess(client, "SIM:RunSimulator", block.data(), int32_t(block.size()), view);
}

TQuaystoneServerModule::TQuaystoneServerModule(IClient* client) : THostModule(client, "Quaystone") {
  RegisterCommand("GenerateReport",
                  [this](IServerView* view, const char* parameters) { GenerateReport(view, parameters, Client()); });
  RegisterCommand("OpenProject", [](IServerView*, const char* parameters) {
    THostParameters list(parameters);
    std::string path;
    // Path wins over FileName, and with neither the command does nothing.
    if (!list.Find("Path", path) && !list.Find("FileName", path)) return;
    TIntf<IProject> project;
    CheckHostCall(Workspace().OpenProject(Utf8ToWide(path), project.Put()), "OpenProject");
    if (std::string add; list.Find("Add", add))
      CheckHostCall(project->AddSourceDocument(Utf8ToWide(add)), "AddSourceDocument");
  });
}

// The workspace is a static object that outlives the module, so its projects are released here;
// the messages stay.
TQuaystoneServerModule::~TQuaystoneServerModule() { Workspace().CloseAll(); }
