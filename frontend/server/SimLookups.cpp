/*
 * Finds SIM parameters, implementations and pins on schematic objects, comparing names through
 * SameText. The parameter getters come down to FindChildParameter, which returns the first child
 * of the wanted name. Pin lookups go through WalkPortMap, which parses a port map and hands
 * matching designators to a callback whose answer decides whether the walk ends. The model
 * functions at the end use the same helpers for a library component, but search its pins without
 * regard to part.
 */
#include "SimLookups.h"
#include <functional>
#include "ClientHolder.h"
#include "ParameterData.h"
#include "SchObjects.h"
#include "SchPinList.h"
#include "ServerText.h"
#include "SpiceText.h"

namespace {
using server_text::Text;

// Walks the "(S:M)" pairs; stops at the first S for which found answers true.
void WalkPortMap(std::string map, const std::string& pinId, const std::function<bool(const std::string&)>& found) {
  // For "(1:A),(2:B)" and pin id "B", the first round reads S "1" and M "A" and leaves ",(2:B)";
  // the second reads "2" and "B" and calls found("2"). Each round removes at least the opening
  // bracket, so the loop ends even on a malformed map.
  for (;;) {
    size_t open = map.find('(');
    if (open == std::string::npos) return;
    map.erase(0, open + 1);
    size_t colon = map.find(':');
    std::string s = Trim(map.substr(0, colon));
    map = colon == std::string::npos ? std::string() : map.substr(colon + 1);
    size_t close = map.find(')');
    std::string m = Trim(map.substr(0, close));
    map = close == std::string::npos ? std::string() : map.substr(close + 1);
    if (SameText(m, pinId) && found(s)) return;
  }
}

TIntf<ISch_Parameter> FindChildParameter(ISch_BasicContainer* object, const std::string& name) {
  for (auto& p : GetComponentParameters(object))
    if (SameText(Text([&](WideString& w) { return p->GetName(w); }, "GetName"), name)) return p;
  return {};
}
}  // namespace

TIntf<ISch_Parameter> FindSchImplementationParameter(ISch_Implementation* implementation, const std::string& name) {
  return FindChildParameter(implementation, name);
}

std::string GetSchParameterValue(ISch_Implementation* implementation, const std::string& name) {
  auto p = FindSchImplementationParameter(implementation, name);
  return p ? Text([&](WideString& w) { return p->GetText(w); }, "GetText") : std::string();
}

std::string GetSchDeviceFunction(ISch_Implementation* i) { return GetSchParameterValue(i, "DeviceFunction"); }
std::string GetSchSpicePrefix(ISch_Implementation* i) { return GetSchParameterValue(i, "Spice Prefix"); }
std::string GetComponentNetlistTemplate(ISch_Implementation* i) {
  return DecodeNetlistText(GetSchParameterValue(i, "Netlist"));
}

TIntf<ISch_Implementation> FindCurrentSchSimImplementation(ISch_Component* component) {
  for (auto& impl : GetComponentImplementations(component)) {
    bool current = false;
    CheckHost(impl->GetIsCurrent(current), "GetIsCurrent");
    // The model type is asked only of a current implementation; a current one of another type is
    // passed over and the loop goes on.
    if (current && SameText(Text([&](WideString& w) { return impl->GetModelType(w); }, "GetModelType"), "SIM"))
      return impl;
  }
  return {};
}

TIntf<ISch_Pin> FindSchPinOfPart(ISch_Component* component, int partId, const std::string& designator) {
  // Only the pins of the display mode the component shows; a host that keeps
  // no modes draws every pin in the one it has.
  int32_t mode = 0;
  const bool hasModes = component && Succeeded(component->GetDisplayMode(mode));
  for (auto& pin : GetComponentPins(component)) {
    int32_t part = 0, pinMode = 0;
    CheckHost(pin->GetOwnerPartId(part), "GetOwnerPartId");
    // Pins of part 0 are shared, so they pass for whatever part is asked.
    if (part != partId && part != 0) continue;
    // A pin whose own mode cannot be read is kept, not dropped.
    if (hasModes && Succeeded(pin->GetOwnerPartDisplayMode(pinMode)) && pinMode != mode) continue;
    if (SameText(Text([&](WideString& w) { return pin->GetDesignator(w); }, "GetDesignator"), designator)) return pin;
  }
  return {};
}

std::string GetPortMapDesignator(const std::string& portMap, const std::string& pinId) {
  std::string result;
  // Answering true at once takes the first matching pair, whether or not a pin with that
  // designator exists; without a match the result stays empty.
  WalkPortMap(portMap, pinId, [&](const std::string& s) {
    result = s;
    return true;
  });
  return result;
}

TIntf<ISch_Pin> FindSchPinByPortMap(ISch_Component* component, ISch_Implementation* implementation, int partId,
                                    const std::string& pinId, const TParameterDataList* parameters) {
  if (!component) return {};
  // A given parameter list wins over the implementation, even when its port map is empty. With
  // neither, the map is empty and the result nil.
  std::string map = parameters       ? GetParameterValueText(*parameters, "Port Map")
                    : implementation ? Text([&](WideString& w) { return implementation->GetPortMap(w); }, "GetPortMap")
                                     : std::string();
  TIntf<ISch_Pin> pin;
  // The lambda stores the pin and answers whether there is one, so a miss lets the walk try later
  // pairs. With "(1:A),(5:A)" and pin id "A", pin 5 is found when pin 1 belongs to another part.
  WalkPortMap(map, pinId, [&](const std::string& s) { return bool(pin = FindSchPinOfPart(component, partId, s)); });
  return pin;
}

bool IsSchPartExcluded(ISch_Implementation* implementation, int part) {
  // Part 0 is ruled out before the list is read, so it does not count as excluded even if the text
  // names it.
  return part > 0 && IsPartListed(GetSchParameterValue(implementation, "Excluded Parts"), part);
}

TIntf<ISch_Parameter> FindModelParameter(ISch_Implementation* model, const std::string& name) {
  return FindSchImplementationParameter(model, name);
}

TIntf<ISch_Parameter> FindModelOwnerParameter(ISch_Component* owner, const std::string& name) {
  return FindChildParameter(owner, name);
}

std::string GetModelSpicePrefix(ISch_Implementation* model) { return GetSchSpicePrefix(model); }

void GetModelSpiceDesignator(ISch_Implementation* model, std::string& error, std::string& designator) {
  designator = SpiceDesignator(GetModelSpicePrefix(model), kDesignatorPlaceholder, error);
}

bool IsModelPartExcluded(ISch_Implementation* model, int part) { return IsSchPartExcluded(model, part); }

TIntf<ISch_Pin> FindModelPinByPortMap(ISch_Component* owner, ISch_Implementation* model, const std::string& pinId,
                                      const TParameterDataList* parameters) {
  if (!owner) return {};
  std::string map = parameters ? GetParameterValueText(*parameters, "Port Map")
                    : model    ? Text([&](WideString& w) { return model->GetPortMap(w); }, "GetPortMap")
                               : std::string();
  TIntf<ISch_Pin> pin;
  WalkPortMap(map, pinId, [&](const std::string& s) {
    // Neither part nor display mode is checked here, unlike in FindSchPinOfPart. The pair order
    // decides first, then the pin order, and a designator without a pin moves on to the next
    // matching pair.
    for (auto& p : GetComponentPins(owner))
      if (SameText(Text([&](WideString& w) { return p->GetDesignator(w); }, "GetDesignator"), s)) return bool(pin = p);
    return false;
  });
  return pin;
}
