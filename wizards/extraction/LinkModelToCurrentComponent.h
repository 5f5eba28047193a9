#pragma once
// Finish with "existing component": the model's SIM implementation added to
// the current schematic library's current component, with a port map found
// from that component's pins. The wizard hands in its pin-map builder and
// its implementation builder.
#include <functional>
#include <string>

#include "HostSch.h"

using TPortMapBuilder = std::function<std::string(ISch_Component& component)>;
// The implementation with its parameters, not yet added anywhere; null when
// it stopped early.
using TSimModelBuilder = std::function<TIntf<ISch_Implementation>(const std::string& portMap)>;

// Inside the library's edit bracket. False, with nothing added, without a
// schematic server, a current library or a current component, or when the
// implementation could not be made; a failing host call raises EHostError.
bool LinkModelToCurrentComponent(const TPortMapBuilder& portMap, const TSimModelBuilder& simModel);
