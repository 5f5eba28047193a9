#pragma once
// The port map of a component the wizard did not draw: each model pin is
// found among the component's pins by name, first by exact names, then by
// wildcard patterns (letter case ignored everywhere).
#include <string>
#include <vector>

#include "HostSch.h"

struct TComponentPin {
  std::string Name, Designator;
};

// One model pin and how its schematic pin is named.
struct TPinRole {
  int ModelPin;
  std::vector<const char*> Names;     // tried in order
  std::vector<const char*> Patterns;  // then these, in order ("*", "?")
};

// The component's pins in its own order.
std::vector<TComponentPin> ComponentPins(ISch_Component& component);

// "(designator:model pin)" for each role in order, joined by ","; then for
// each number i from 1 to the pin count that is no role's designator
// (compared as text, so a designator that is no number matches none)
// ",(i:extra)". Empty when a role finds no pin, which the host reads as the
// default map.
std::string BuildPinMap(const std::vector<TComponentPin>& pins, const std::vector<TPinRole>& roles,
                        const std::string& extra);
