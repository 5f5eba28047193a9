#include "QuaystoneServer.h"
#include <vector>
#include "ClientHolder.h"
#include "ParameterList.h"
#include "QuaystoneWorkspace.h"

namespace {
void Report(const std::string& kind, const std::string& text) {
  Workspace().Messages().AddMessage(Utf8ToWide(kind), Utf8ToWide(text), u"Quaystone", u"", u"", u"", 0, 0, 0, 0);
}

std::string DocumentOfView(IServerView* view) {
  if (!view) return {};
  TIntf<IServerDocument> doc;
  if (!Succeeded(view->GetOwnerDocument(doc.Put())) || !doc) return {};
  WideString file;
  doc->GetFileName(file);
  return WideToUtf8(file);
}

bool IsTrue(const TParameterList& list, const char* name) {
  std::string v;
  return list.FindValue(name, v) && SameText(v, "True");
}
}  // namespace

std::string ProjectNetlist(const TProject& project) {
  for (auto& d : project.Documents()) if (SameText(ExtractFileExt(d), ".nsx")) return d;
  return {};
}

void GenerateReport(IServerView* view, const char* parameters) {
  TParameterList list;
  list.ParseParameterString(parameters);
  std::string kind;
  list.FindValue("Kind", kind);
  if (!SameText(kind, "KestraNetlist")) { Report("Error", "Unknown output kind: " + kind); return; }
  if (IsTrue(list, "DoEditProperties")) Report("Info", "The simulation properties have no editor here");
  if (!IsTrue(list, "DoGenerate")) return;
  TProject* project = Workspace().ProjectOfDocument(DocumentOfView(view));
  if (!project) { Report("Error", "No project is open to generate a netlist from"); return; }
  std::string netlist = ProjectNetlist(*project);
  if (netlist.empty()) { Report("Error", "Project " + project->Path() + " holds no .nsx netlist"); return; }
  Report("Info", "Netlist " + netlist + " generated for project " + project->Path());
  std::string action;
  if (!list.FindValue("Action", action) || !SameText(action, "Run")) return;
  // The answer block of a process is the caller's; ours is big enough for
  // any two paths the host hands over.
  std::vector<char> block(65535, 0);
  if (!SetParameterValue(block.data(), block.size(), "File1", netlist) ||
      !SetParameterValue(block.data(), block.size(), "ProjectFullPath", project->Path())) {
    Report("Error", "Netlist path too long: " + netlist);
    return;
  }
  RunClientProcess("SIM:RunSimulator", block.data(), int32_t(block.size()), view);
}

TQuaystoneServerModule::~TQuaystoneServerModule() { Workspace().CloseAll(); }

void TQuaystoneServerModule::RegisterCommands() {
  auto& c = CommandLauncher();
  c.RegisterCommand("GenerateReport", GenerateReport);
  c.RegisterCommand("OpenProject", [](IServerView*, const char* parameters) {
    std::string path;
    if (!GetParameterValue(parameters, "Path", path) && !GetParameterValue(parameters, "FileName", path)) return;
    TIntf<IProject> project;
    CheckHost(Workspace().OpenProject(Utf8ToWide(path), project.Put()), "OpenProject");
    if (std::string add; GetParameterValue(parameters, "Add", add))
      CheckHost(project->AddSourceDocument(Utf8ToWide(add)), "AddSourceDocument");
  });
}
