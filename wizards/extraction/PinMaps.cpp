/*
 * Reads a component's pins from the host and matches them against the wizard's roles to build the
 * port map text. ComponentPins supplies the list, PinMapFind looks up one role in it, and
 * BuildPinMap joins the pairs, then appends the pins left over.
 */
#include "PinMaps.h"

#include "Classes.h"
#include "ClientHolder.h"
#include "StringFunctions.h"
#include "SysUtils.h"

std::vector<TComponentPin> ComponentPins(ISch_Component& component) {
  std::vector<TComponentPin> pins;
  int32_t count = 0;
  CheckHost(component.GetChildCount(count), "GetChildCount");
  for (int32_t i = 0; i < count; ++i) {
    TIntf<ISch_BasicContainer> child;
    // Children that cannot be read or are not pins are skipped, while a pin whose name or
    // designator fails raises an error.
    if (!Succeeded(component.GetChild(i, child.Put())) || !child) continue;
    auto pin = child.As<ISch_Pin>();
    if (!pin) continue;
    WideString name, designator;
    CheckHost(pin->GetName(name), "GetName");
    CheckHost(pin->GetDesignator(designator), "GetDesignator");
    pins.push_back({WideToUtf8(name), WideToUtf8(designator)});
  }
  return pins;
}

namespace {
// The designator of the role's pin; false when none is named like it.
bool PinMapFind(const std::vector<TComponentPin>& pins, const TStringList& names, const TPinRole& role,
                std::string& designator) {
  // The wanted names form the outer loop, so an earlier name wins over a later one whatever the
  // pins' order.
  for (const char* wanted : role.Names)
    for (const TComponentPin& pin : pins)
      if (SameText(pin.Name, wanted)) {
        designator = pin.Designator;
        return true;
      }
  for (const char* pattern : role.Patterns)
    if (int i = FindWildcardIndex(names, pattern); i >= 0) {
      // The names were added in pin order, so the index found also picks the pin.
      designator = pins[size_t(i)].Designator;
      return true;
    }
  return false;
}
}  // namespace

std::string BuildPinMap(const std::vector<TComponentPin>& pins, const std::vector<TPinRole>& roles,
                        const std::string& extra) {
  TStringList names;
  for (const TComponentPin& pin : pins) names.Add(pin.Name);
  std::vector<std::string> found;
  std::string map;
  for (const TPinRole& role : roles) {
    std::string designator;
    if (!PinMapFind(pins, names, role, designator)) return "";
    if (!map.empty()) map += ",";
    map += "(" + designator + ":" + IntToStr(role.ModelPin) + ")";
    found.push_back(designator);
  }
  // With designators 1, 2, 3 and 4, roles found at 1, 2 and 3 for model pins 1, 2 and 3, and extra
  // "0", the map is "(1:1),(2:2),(3:3),(4:0)".
  for (size_t i = 1; i <= pins.size(); ++i) {
    const std::string number = IntToStr(int(i));
    bool used = false;
    for (const std::string& d : found) used = used || d == number;
    if (!used) map += ",(" + number + ":" + extra + ")";
  }
  return map;
}
