#pragma once
// The simulation model (SIM implementation) of a schematic component or of a
// library model while it is edited or reported: kind, model name and file,
// port map, netlist template, SPICE prefix, excluded parts, user parameters
// and pins. Nothing reaches the host before Save.
#include <memory>
#include <string>
#include "HostLibraryModels.h"
#include "HostSch.h"
#include "HostServer.h"
#include "ModelFile.h"
#include "ParameterData.h"
#include "SchPinList.h"

class TImplementationData {
public:
  // Takes the document of the host's current view.
  TImplementationData();
  virtual ~TImplementationData() = default;
  virtual void Load() = 0;
  virtual void Save() = 0;

  // A new list of copies the caller owns.
  std::unique_ptr<TParameterDataList> GetParametersCopy() const;
  TSchPinList& GetPins() { return Pins; }
  void SetKind(const std::string& v) { Kind = v; }
  void SetSubKind(const std::string& v) { SubKind = v; }
  void SetModelName(const std::string& v) { ModelName = v; }
  void SetModelLocation(const std::string& v) { ModelLocation = v; }
  void SetDescription(const std::string& v) { Description = v; }
  void SetPortMap(const std::string& v) { PortMap = v; }
  void SetNetlist(const std::string& v) { Netlist = v; }
  void SetSpicePrefix(const std::string& v) { SpicePrefix = v; }
  void SetEditedParameters(const TParameterDataList& list);
  bool IsPartExcluded(int partId) const;
  void SetPartExcluded(int partId, bool excluded);
  void UpdateModelFile(bool useLibrary, const std::string& modelName, bool libraryContext, bool force,
                       bool isSubcircuit, const std::string& location);

  TIntf<IServerDocument> Document;
  bool InLibraryEditor = false;
  std::string LibraryItemId, SourceLibraryName;
  uint8_t LibraryIdKind = 0;
  std::string LibraryId, Kind, SubKind, Description;
  bool UseComponentLibrary = false;
  std::string ModelName, ModelLocation, PortMap, Netlist, SpicePrefix, ExcludedParts;
  TParameterDataList Parameters;
  std::unique_ptr<TParameterDataList> EditedParameters;
  int32_t PartCount = 0;
  std::string Designator;
  TSchPinList Pins;
  std::unique_ptr<ImplementationData::TModelFile> ModelFile;
};

// The names stored on the implementation in their own fields.
bool IsReservedImplementationParameter(const std::string& name);

// Over a component on a sheet or in a schematic library.
class TImplementationData_Sch : public TImplementationData {
public:
  TImplementationData_Sch(ISch_Implementation* implementation, ISch_Component* component)
      : implementation_(implementation), component_(component) {}
  void Load() override;
  // Raises EHostError, before any change, when the schematic server is
  // needed for the parameters and absent.
  void Save() override;
  ISch_Component* Component() const { return component_.Get(); }
  ISch_Implementation* Implementation() const { return implementation_.Get(); }

private:
  void LoadParameters();
  void SaveParameters(ISch_ServerInterface* server);
  TIntf<ISch_Implementation> implementation_;
  TIntf<ISch_Component> component_;
};

// Over a library model: its implementation, library component and document.
class TImplementationData_Model : public TImplementationData {
public:
  TImplementationData_Model(IModelImplementation* model, ILibraryComponent* component, ILibraryDocument* document)
      : model_(model), component_(component), document_(document) {}
  void Load() override;
  void Save() override;
  IModelImplementation* ModelImplementation() const { return model_.Get(); }
  ILibraryComponent* LibraryComponent() const { return component_.Get(); }
  ILibraryDocument* LibraryDocument() const { return document_.Get(); }

private:
  void LoadLibraryPins();
  TIntf<IModelImplementation> model_;
  TIntf<ILibraryComponent> component_;
  TIntf<ILibraryDocument> document_;
};
