#pragma once
// The host's schematic server and the child objects of schematic objects.
#include <vector>
#include "HostSch.h"

// The host server module "SCH" as the schematic server; none when the
// schematic editor does not run or there is no client. Never fails.
TIntf<ISch_ServerInterface> GetSchServer();

// New lists of the object's children of one kind, in the object's order;
// empty for no object.
std::vector<TIntf<ISch_Parameter>> GetComponentParameters(ISch_BasicContainer* object);
std::vector<TIntf<ISch_Pin>> GetComponentPins(ISch_BasicContainer* object);
std::vector<TIntf<ISch_Implementation>> GetComponentImplementations(ISch_BasicContainer* component);
