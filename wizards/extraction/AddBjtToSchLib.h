#pragma once
// The transistor model handed to the host's current schematic library: a new
// three-pin component drawn with its symbol and carrying the SIM model, or
// the model added to the library's current component with a pin map found
// from that component's pin names. Nothing changes without a schematic
// server, without a current library, or when the host makes an object that
// does not answer to its interface; a failing host call raises EHostError
// with the library's edit bracket closed.
#include <string>

#include "HostSch.h"
#include "PinMaps.h"
#include "SchObjects.h"

// "(C:1),(B:2),(E:3)" from the designators of the pins named like the
// collector, base and emitter, with ",(i:3)" for each further pin number i
// that is none of the three designators (compared as text); empty when one
// of the three is not found.
void BuildBjtPinMap(ISch_Component* component, std::string& portMap);
std::string BuildBjtPinMap(const std::vector<TComponentPin>& pins);

// The SIM implementation with its nine parameters, not yet added anywhere;
// null when it stopped early.
TIntf<ISch_Implementation> AddBjtSimModel(const std::string& portMap, const std::string& modelName,
                                          const std::string& description, const std::string& filePath);
// True when the component was added to the library.
bool CreateBjtComponent(const std::string& modelName, const std::string& description, const std::string& filePath);
// True when the model was added to the library's current component.
bool LinkBjtToCurrentComponent(const std::string& modelName, const std::string& description,
                               const std::string& filePath);
