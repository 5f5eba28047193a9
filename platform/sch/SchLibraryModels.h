#pragma once
// A library model over the schematic server's own objects: a SIM
// implementation of a library component, the component and its library,
// as the host hands them to the model editor.
#include <string>
#include "HostLibraryModels.h"
#include "HostSch.h"

TIntf<IModelImplementation> NewSchModelImplementation(ISch_Implementation* implementation);
TIntf<ILibraryComponent> NewSchLibraryComponent(ISch_Component* component, const std::string& libraryPath);
// Its models of a type lie in the folder of that name beside the library.
TIntf<ILibraryDocument> NewSchLibraryDocument(ISch_Document* library);
