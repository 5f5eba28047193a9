#pragma once
// The workspace manager's host processes: "Quaystone:GenerateReport" (the
// project netlist for a simulation run) and "Quaystone:OpenProject".
#include "ServerModule.h"

class TQuaystoneServerModule : public TServerModule {
 public:
  explicit TQuaystoneServerModule(IClient* client) : TServerModule(client, "Quaystone") {}
  ~TQuaystoneServerModule() override;

 protected:
  TIntf<IServerDocument> NewDocument(const std::string&, const std::string&, bool) override { return {}; }
  void RegisterCommands() override;
};

// The netlist of a project is its first .nsx source document; empty if none.
std::string ProjectNetlist(const class TProject& project);
// GenerateReport: with DoGenerate=True and Action=Run the project's netlist is
// run through "SIM:RunSimulator" with File1 and ProjectFullPath.
void GenerateReport(IServerView* view, const char* parameters);
