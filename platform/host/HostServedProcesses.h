#pragma once
// Processes the host serves itself, each answered with its trace line:
//   Client:CustomizeResources   ObjectKind=Panel|Action=Show|Hide|Id=<panel>:
//                               "panel show <Id>" / "panel hide <Id>"
//   HelpAdvisor:ShowDynamicHelp [ForceUpdate=True|]Address=<address>: the
//                               dynamic-help panel goes to the address:
//                               "dynamic-help "<address>"" (+ " forced"), or
//                               "dynamic-help unchanged "<address>"" when it
//                               shows it already and no update is forced
#include <cstdint>
#include <set>
#include <string>
#include "HostBase.h"

struct THostPanels {
  std::string dynamicHelpAddress;
  std::set<std::string> shown;  // the panels shown, by id in capitals
};
THostPanels& HostPanels();

// Runs the process when the host serves it: true, with its result code;
// false when the host serves no process of that name.
bool RunServedProcess(const std::string& process, const std::string& parameters, HRESULT& result);
