#pragma once
// Lookups on the compiled project's objects (components, implementations,
// pins, nets) and the net name of a schematic pin. Each answers empty or nil
// for a nil object.
#include <string>
#include "HostProject.h"
#include "HostSch.h"

class TParameterDataList;

TIntf<IParameter> FindImplementationParameter(IComponentImplementation* implementation, const std::string& name);
std::string GetImplementationParameterValue(IComponentImplementation* implementation, const std::string& name);
// The implementation or its component has it, or it is one the netlister knows.
bool ImplementationHasParameter(IComponentImplementation* implementation, const std::string& name);
std::string GetImplementationDeviceFunction(IComponentImplementation* implementation);
TIntf<IComponentImplementation> FindCurrentSimImplementation(IComponent* component);
std::string GetComponentSpicePrefix(IComponentImplementation* implementation);
std::string GetComponentCurrentSpicePrefix(IComponent* component);
std::string GetImplementationNetlistTemplate(IComponentImplementation* implementation);
void GetComponentSpiceDesignator(IComponent* component, std::string& error, std::string& designator);
std::string GetComponentSpiceDesignatorText(IComponent* component);
void GetImplementationSpiceDesignator(IComponentImplementation* implementation, std::string& error,
                                      std::string& designator);
// Kind "LB" for SIMetrix_/SIMPLIS_ models, else the kind given.
std::string GetModelFileLocation(IComponentImplementation* implementation, const std::string& kind);
bool IsImplementationPartExcluded(IComponentImplementation* implementation, int part);
TIntf<IPin> FindPinByDesignator(IComponent* component, const std::string& designator);
TIntf<IPin> FindProjectPinByPortMap(IComponentImplementation* implementation, const std::string& pinId,
                                    const TParameterDataList* parameters = nullptr);

// The net name of a compiled pin (a net item).
std::string GetNetItemName(IPin* item);
// The net of the schematic pin in the focused project, matched only on the
// pin's own sheet; "<designator>" and HasNet false when it has none.
void GetSchPinNetName(ISch_Pin* pin, bool& hasNet, std::string& name);
