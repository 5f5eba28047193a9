/*
 * Answers a fixed table of process names inside the host and keeps the panel state they change.
 * RunServedProcess matches the name ignoring case, parses the parameter string and hands it to the
 * matching function. Each function checks its parameters before it touches the shared HostPanels()
 * record, so a refused call leaves that record as it was.
 */
#include "HostServedProcesses.h"
#include "HostParameters.h"
#include "HostTrace.h"
#include "SysUtils.h"

namespace {
HRESULT ServedCustomizeResources(const THostParameters& p) {
  std::string kind, action, id;
  p.Find("ObjectKind", kind);
  p.Find("Action", action);
  p.Find("Id", id);
  const bool show = SameText(action, "Show"), hide = SameText(action, "Hide");
  if (!SameText(kind, "Panel") || (!show && !hide) || id.empty()) {
    TraceFailure("Client:CustomizeResources serves ObjectKind=Panel with Action=Show or Hide and an Id, not " +
                 Quote(kind + " " + action + " " + id));
    return E_FAIL;
  }
  // Ids go in and out in capitals, so "Sim" and "SIM" are one panel; showing a panel twice keeps
  // one entry, and hiding one not shown still succeeds.
  if (show) HostPanels().shown.insert(UpperCase(id));
  else HostPanels().shown.erase(UpperCase(id));
  Trace(std::string("panel ") + (show ? "show " : "hide ") + id);
  return S_OK;
}

HRESULT ServedShowDynamicHelp(const THostParameters& p) {
  std::string address, force;
  if (!p.Find("Address", address)) {
    TraceFailure("HelpAdvisor:ShowDynamicHelp without an Address");
    return E_FAIL;
  }
  const bool forced = p.Find("ForceUpdate", force) && SameText(force, "True");
  std::string& shown = HostPanels().dynamicHelpAddress;
  if (!forced && SameText(shown, address)) {
    Trace("dynamic-help unchanged " + Quote(address));
    return S_OK;
  }
  shown = address;
  Trace("dynamic-help " + Quote(address) + (forced ? " forced" : ""));
  return S_OK;
}

struct ServedProcess {
  const char* name;
  HRESULT (*run)(const THostParameters&);
};
constexpr ServedProcess kServedProcesses[] = {
    {"Client:CustomizeResources", ServedCustomizeResources},
    {"HelpAdvisor:ShowDynamicHelp", ServedShowDynamicHelp},
};
}  // namespace

THostPanels& HostPanels() {
  static THostPanels p;
  return p;
}

bool RunServedProcess(const std::string& process, const std::string& parameters, HRESULT& result) {
  for (const ServedProcess& s : kServedProcesses)
    if (SameText(process, s.name)) {
      // A process that fails still counts as served: the caller gets true and finds E_FAIL in
      // result, which stays unwritten when no name matches.
      result = s.run(THostParameters(parameters));
      return true;
    }
  return false;
}
