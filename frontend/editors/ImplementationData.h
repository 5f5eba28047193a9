#pragma once
// The simulation model (SIM implementation) of a schematic component while
// it is edited or reported: kind, model name and file, port map, netlist
// template, SPICE prefix, excluded parts, user parameters and pins.
#include <memory>
#include <string>
#include "HostSch.h"
#include "HostServer.h"
#include "ParameterData.h"
#include "SchPinList.h"

class TImplementationData {
public:
  // Takes the document of the host's current view.
  TImplementationData();
  virtual ~TImplementationData() = default;
  virtual void Load() = 0;

  TIntf<IServerDocument> Document;
  bool InLibraryEditor = false;
  std::string LibraryItemId, SourceLibraryName;
  uint8_t LibraryIdKind = 0;
  std::string LibraryId, Kind, SubKind, Description;
  bool UseComponentLibrary = false;
  std::string ModelName, ModelLocation, PortMap, Netlist, SpicePrefix, ExcludedParts;
  TParameterDataList Parameters;
  int32_t PartCount = 0;
  std::string Designator;
  TSchPinList Pins;
};

// Over a component on a sheet or in a schematic library.
class TImplementationData_Sch : public TImplementationData {
public:
  TImplementationData_Sch(ISch_Implementation* implementation, ISch_Component* component)
      : implementation_(implementation), component_(component) {}
  void Load() override;
  ISch_Component* Component() const { return component_.Get(); }
  ISch_Implementation* Implementation() const { return implementation_.Get(); }

private:
  void LoadParameters();
  TIntf<ISch_Implementation> implementation_;
  TIntf<ISch_Component> component_;
};
