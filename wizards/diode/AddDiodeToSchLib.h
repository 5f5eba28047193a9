#pragma once
// The diode model handed to the host's current schematic library: a new
// two-pin component drawn as a diode, or the model linked to the library's
// current component with a port map found from its pin names.
#include <string>
#include <vector>

#include "HostSch.h"
#include "PinMaps.h"

// Anode to model pin 1, cathode to 2; every other pin to "NC", since a
// diode model has no third pin. Empty when either is not found.
std::string BuildDiodePinMap(const std::vector<TComponentPin>& pins);
std::string BuildDiodePinMap(ISch_Component& component);

// The SIM implementation of the diode; null when it stopped early.
TIntf<ISch_Implementation> AddDiodeSimModel(const std::string& portMap, const std::string& modelName,
                                            const std::string& description, const std::string& filePath);
// True when the component, or the implementation, was added.
bool CreateDiodeComponent(const std::string& modelName, const std::string& description, const std::string& filePath);
bool LinkDiodeModelToCurrentComponent(const std::string& modelName, const std::string& description,
                                      const std::string& filePath);
