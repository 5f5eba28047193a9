/*
 * Builds a model implementation for the library's current component and adds it there, inside one
 * edit bracket that is opened before the component is asked for.
 */
#include "LinkModelToCurrentComponent.h"

#include "SchLibAccess.h"

bool LinkModelToCurrentComponent(const TPortMapBuilder& portMap, const TSimModelBuilder& simModel) {
  TIntf<ISch_ServerInterface> server;
  TIntf<ISch_Lib> library = CurrentSchLibrary(server);
  if (!library) return false;
  TSchLibEditBracket bracket(library.Get());
  TIntf<ISch_Component> component;
  CheckHost(library->GetCurrentSchComponent(component.Put()), "GetCurrentSchComponent");
  if (!component) return false;
  // Without a pin-map builder the implementation is made with an empty port map.
  TIntf<ISch_Implementation> implementation = simModel(portMap ? portMap(*component.Get()) : std::string());
  if (!implementation) return false;
  CheckHost(component->AddChild(implementation.Get()), "AddChild");
  bracket.Close();
  return true;
}
