#pragma once
// The bodies of the front end's host commands: running and stopping a
// simulation, viewing a document, the analysis setup, putting a netlist into
// a project, and the model-wizard chooser.
#include <string>
#include "HostServer.h"

// One simulation at a time; a nested request through the message pump is
// turned away while IsSimulationRunning is set.
struct TRunFlags {
  bool IsSimulationRunning = false;
  bool IsRegressionRun = false;
};
TRunFlags& RunFlags();

void RunSimulatorCommand(IServerView* view, const char* parameters);
void StopSimulatorCommand(IServerView* view, const char* parameters);
void ViewErrorCommand(IServerView* view, const char* parameters);
void AnalysesSetupCommand(IServerView* view, const char* parameters);
void AddNsxToNewProjectCommand(IServerView* view, const char* parameters);
void RunModelWizardCommand(IServerView* view, const char* parameters);

void IsNetlistDocumentFocused(IServerView* view, int32_t& enabled);
bool IsRunnableNetlistDocument(IServerView* view);
// True when a line of the netlist text before its ".END" begins with an
// analysis or control keyword.
bool HasAnalysisBeforeEnd(const std::string& fileName);
bool EnsureNetlistSaved(IServerDocument* document);
bool SaveNetlistAsDialog(std::string& path);
