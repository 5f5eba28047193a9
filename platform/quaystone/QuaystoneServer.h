#pragma once
// The workspace manager's host processes: "Quaystone:GenerateReport" (the
// project netlist for a simulation run) and "Quaystone:OpenProject".
#include "HostModule.h"

class TQuaystoneServerModule : public THostModule {
public:
  explicit TQuaystoneServerModule(IClient* client);
  ~TQuaystoneServerModule() override;
};

// The netlist of a project is its first .nsx source document; empty if none.
std::string ProjectNetlist(const class TProject& project);
// GenerateReport: with DoGenerate=True and Action=Run the project's netlist is
// run through the client's "SIM:RunSimulator" with File1 and ProjectFullPath.
void GenerateReport(IServerView* view, const char* parameters, IClient* client = nullptr);
