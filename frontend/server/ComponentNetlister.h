#pragma once
// The component check the host's netlister asks for: the template of every
// component implementation is parsed, its syntax errors and missing
// parameters go to the host's messages, and its model-file link is set; and
// the model pins a template refers to.
#include <string>
#include "HostProject.h"
#include "ServerModels.h"

// Host message kinds of the check.
constexpr int32_t kMessageKindMissingTemplate = 46;
constexpr int32_t kMessageKindParameterError = 47;

bool NetlistComponent(IComponentImplementation* implementation);
// Null when the implementation has no "Netlist" parameter.
TIntf<TServerModel> GetModelPortNames(IComponentImplementation* implementation);
// "CKT" for a prefix beginning with X, "MDL" for any other, empty without one.
std::string GetDesignatorPrefix(IComponentImplementation* implementation);
