#pragma once
// Lookups of SIM parameters, designators and pins on the host's schematic
// objects. Each does nothing and answers empty or nil for a nil object.
#include <string>
#include "HostSch.h"

class TParameterDataList;

TIntf<ISch_Parameter> FindSchImplementationParameter(ISch_Implementation* implementation, const std::string& name);
std::string GetSchParameterValue(ISch_Implementation* implementation, const std::string& name);
std::string GetSchDeviceFunction(ISch_Implementation* implementation);
std::string GetSchSpicePrefix(ISch_Implementation* implementation);
// "Netlist", its lone 0x8E bytes turned into "||".
std::string GetComponentNetlistTemplate(ISch_Implementation* implementation);
// The first current implementation of model type "SIM".
TIntf<ISch_Implementation> FindCurrentSchSimImplementation(ISch_Component* component);
// The first pin of the part (or of part 0), in the display mode the
// component shows, whose designator matches.
TIntf<ISch_Pin> FindSchPinOfPart(ISch_Component* component, int partId, const std::string& designator);
// The port-map walk: the first "(S:M)" pair whose M is the pin id.
std::string GetPortMapDesignator(const std::string& portMap, const std::string& pinId);
TIntf<ISch_Pin> FindSchPinByPortMap(ISch_Component* component, ISch_Implementation* implementation, int partId,
                                    const std::string& pinId, const TParameterDataList* parameters = nullptr);
// "Excluded Parts" lists the part (above 0).
bool IsSchPartExcluded(ISch_Implementation* implementation, int part);

// A library model is a SIM implementation of a component in a schematic
// library; its owner is that library component.
TIntf<ISch_Parameter> FindModelParameter(ISch_Implementation* model, const std::string& name);
TIntf<ISch_Parameter> FindModelOwnerParameter(ISch_Component* owner, const std::string& name);
std::string GetModelSpicePrefix(ISch_Implementation* model);
// The designator rule over the placeholder "<designation>".
void GetModelSpiceDesignator(ISch_Implementation* model, std::string& error, std::string& designator);
bool IsModelPartExcluded(ISch_Implementation* model, int part);
// The port-map walk over the owner's pins, of every part.
TIntf<ISch_Pin> FindModelPinByPortMap(ISch_Component* owner, ISch_Implementation* model, const std::string& pinId,
                                      const TParameterDataList* parameters = nullptr);
