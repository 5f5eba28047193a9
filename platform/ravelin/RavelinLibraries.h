#pragma once
// The integrated-library server stand-in: an integrated library (.IntLib) is
// a text file listing its components, one "Component=<SchLib>|<LibRef>" a
// line (the .SchLib relative to the library's folder); a component's models
// of type "SIM" are its SIM implementations in that .SchLib, read through
// the schematic server.
#include <string>
#include <vector>
#include "HostClient.h"
#include "HostSim.h"

class TModelTypeManager : public TInterfacedObject<IModelTypeManager> {
public:
  HRESULT FindModelType(const WideString& name, IModelType** out) override;
};

class TLibraryManager : public TInterfacedObject<ILibraryManager> {
public:
  // The client gives the schematic server ("SCH"); without one no models are found.
  explicit TLibraryManager(IClient* client) : client_(client) {}
  HRESULT GetComponentCount(const WideString& library, int32_t& count) override;
  HRESULT GetComponentName(const WideString& library, int32_t index, WideString& name) override;
  HRESULT GetComponentSource(const WideString& library, int32_t index, WideString& schLib, WideString& libRef) override;
  HRESULT GetModelCount(const WideString& library, int32_t index, const WideString& modelType, int32_t& count) override;
  HRESULT GetModelName(const WideString& library, int32_t index, const WideString& modelType, int32_t model,
                       WideString& name) override;
  HRESULT LocateModelFile(const WideString& library, const WideString& modelName, const WideString& kind,
                          WideString& location) override;
  // Model locations (RavelinModelLocations.cpp): relative names are taken
  // against the folder of the host's current document; a library's models
  // lie in its folder or the "SIM" folder beside it, named model + "." +
  // file kind in lower case.
  HRESULT FindComponentLibrary(uint8_t kind, const WideString& libraryId, const WideString& itemId,
                               WideString& path) override;
  HRESULT GetModelFileFromComponentLibrary(uint8_t kind, const WideString& libraryId, const WideString& itemId,
                                           const WideString& modelName, const WideString& modelType,
                                           WideString& path) override;
  HRESULT LocateModelFoundIn(uint8_t kind, const WideString& location, const WideString& modelName,
                             const WideString& fileKind, bool libraryContext, WideString& foundIn) override;
  HRESULT LocateModelPath(uint8_t kind, const WideString& location, const WideString& modelName,
                          const WideString& fileKind, bool libraryContext, WideString& path) override;
  HRESULT FindLibraryFile(uint8_t kind, const WideString& name, const WideString& item, WideString& path) override;
  // Answered by the host's common-dialog provider ("Dialog:ModelBrowser").
  HRESULT BrowseModel(uint8_t kind, const WideString& libraryId, const WideString& modelName,
                      const WideString& fileKinds, int32_t flag, bool& accepted, WideString& name,
                      WideString& path) override;

private:
  struct TEntry {
    std::string schLib, libRef;
  };
  struct TModel {
    std::string name, location;  // location: link 0, resolved against the .SchLib's folder
  };
  std::vector<TEntry> Components(const std::string& library) const;
  std::vector<TModel> Models(const TEntry& entry, const std::string& modelType) const;
  std::string BaseFolder() const;
  std::string ModelPath(uint8_t kind, const std::string& location, const std::string& modelName,
                        const std::string& fileKind, bool libraryContext) const;
  TIntf<IClient> client_;
};
