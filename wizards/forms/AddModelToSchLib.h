#pragma once
// A form wizard's model handed to the host's current schematic library, as
// its symbol table says: a new component drawn with its pins and symbol and
// carrying the SIM implementation, or the implementation added to the
// library's current component. Nothing changes without a schematic server,
// without a current library or when the host makes an object that does not
// answer to its interface; a host call that fails raises EHostError, with
// the library's edit bracket closed.
#include <string>

#include "FormWizardSymbols.h"
#include "HostSch.h"

// The SIM implementation with its parameters, not yet added anywhere; null
// when it stopped early.
TIntf<ISch_Implementation> AddModelImplementation(const TWizardSymbol& symbol, const std::string& portMap,
                                                  const std::string& modelName, const std::string& description,
                                                  const std::string& filePath);
// componentDescription: "Custom " and the wizard's description. True when the
// component was added.
bool CreateComponentWithModel(const TWizardSymbol& symbol, const std::string& componentDescription,
                              const std::string& modelName, const std::string& description,
                              const std::string& filePath);
// True when the implementation was added; false without a current component.
bool AddModelToCurrentComponent(const TWizardSymbol& symbol, const std::string& modelName,
                                const std::string& description, const std::string& filePath);
