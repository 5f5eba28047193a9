#pragma once
// Characteristic circuits: small test designs whose netlist takes a model in
// place of one placeholder component, to show how the model behaves. The
// records, their store Oculon.ini, the SPICE texts they edit and the rules
// that say which circuits fit a model. Builds and runs: CharacteristicCircuitRuns.
#include <memory>
#include <string>
#include <vector>
#include "Classes.h"
#include "HostSch.h"

class TCustomIniFile;
class TParameterDataList;

// A placeholder pin: its number, the names it is found by on another symbol,
// and the circuit's net it connects to ("NC": none).
struct TNetlistPin {
  std::string Number;
  std::vector<std::string> Names;
  std::string NetName;
};

class TNetlistPinMapInfo {
public:
  // "1:A:ANODE:N001|2::0"; reading stops at the first malformed entry.
  void SetText(const std::string& text);
  std::string GetText() const;
  std::vector<TNetlistPin> Pins;
};

// A SPICE text read trimmed, ";" comments cut and "+" lines joined.
class TSpiceFile : public TStringList {
public:
  explicit TSpiceFile(std::string fileName) : FileName(std::move(fileName)) {}
  bool Load();
  bool FindModel(const std::string& name, int& startLine, std::string& error, std::string& modelType,
                 int& endLine) const;
  int FindInstanceLine(const std::string& name) const;
  int FindModelsSectionLine() const;
  // Saved under another name, the data file (.sdf) goes along.
  bool SaveAs(const std::string& fileName = {});
  std::string FileName;
};
using TNetlistFile = TSpiceFile;
using TModelFile = TSpiceFile;

void GetModelTypeFromFile(const std::string& modelName, const std::string& fileName, std::string& modelType);
int CountTemplatePins(const std::string& netlistTemplate);
int CountSubcircuitPins(const std::string& modelName, const std::string& fileName);
bool FindPinsByName(ISch_Component* component, const std::vector<std::string>& names, TStringList& designators);

// A model of a schematic library: the library component and the model name.
struct TLibraryModel {
  std::string SchLibrary, LibReference, ModelName, SourceLibrary;
};

class TCharacteristicCircuit {
public:
  TCharacteristicCircuit();
  void ReadFromIni(const TCustomIniFile& ini, int index, const std::string& baseFolder);
  void WriteToIni(TCustomIniFile& ini, int index, const std::string& baseFolder) const;
  std::unique_ptr<TCharacteristicCircuit> Clone() const;
  bool SameAs(const TCharacteristicCircuit& other) const;
  std::string Key() const;

  bool MatchesModel(const TLibraryModel& model) const;
  bool MatchesComponent(ISch_Component* component, ISch_Implementation* implementation) const;
  bool MatchesModelFile(const std::string& modelName, const std::string& modelFile) const;
  // With a library model, its model file is looked up as the library's (GetModelFileLocation).
  void GetComponentModelInfo(ISch_Component* component, ISch_Implementation* implementation, std::string& modelType,
                             std::string& deviceFunction, bool& usesModel, const TLibraryModel* model = nullptr) const;
  std::string GetComponentModelFileLocation(ISch_Component* component, ISch_Implementation* implementation) const;
  std::string GetModelFileLocation(const TLibraryModel& model, ISch_Implementation* implementation) const;
  static TIntf<ISch_Implementation> FindSimImplementation(const std::string& modelName, ISch_Component* component);
  static TIntf<ISch_Component> LoadLibraryComponent(const TLibraryModel& model);
  std::string TempNetlistFileName() const;
  // The project relative to the base folder; the netlist relative to the project's folder.
  std::string RelativeProjectFileName() const;
  std::string RelativeNetlistFileName() const;
  // The netlist and its data file (.sdf) copied to the temporary names, each
  // when it exists; false when a copy that was due failed.
  bool CopyToTempFiles() const;

  std::string DeviceFunction, ProjectFileName, NetlistFileName, SpicePrefix, ModelType, Title, SchFileName,
      NetlistTemplate, ReplaceComponent;
  TNetlistPinMapInfo NetlistPinMap;
  std::string BaseFolder;

private:
  bool Matches(ISch_Component* component, ISch_Implementation* implementation, const TLibraryModel* model) const;
  // The first link, relative to the folder; else the integrated library's
  // answer; else a file named after the model in the folder.
  std::string ModelFileLocation(ISch_Implementation* implementation, const std::string& folder,
                                const std::string& sourceLibrary) const;
};

class TCharacteristicCircuitManager {
public:
  explicit TCharacteristicCircuitManager(std::string storeFileName);
  void Load();
  // Every "CharacteristicCircuit<n>" section goes, then the circuits are written 0, 1, ...
  bool Save() const;
  const std::string& StoreFileName() const { return storeFileName_; }
  int Count() const { return int(items_.size()); }
  TCharacteristicCircuit* Items(int index) const { return items_.at(size_t(index)).get(); }
  void Add(std::unique_ptr<TCharacteristicCircuit> circuit) { items_.push_back(std::move(circuit)); }
  int IndexOf(const TCharacteristicCircuit* circuit) const;
  // Removes and frees the circuit; false when it is not held here.
  bool Remove(const TCharacteristicCircuit* circuit);
  void FindForModel(const TLibraryModel& model, std::vector<TCharacteristicCircuit*>& list) const;
  void FindForComponent(ISch_Component* component, ISch_Implementation* implementation,
                        std::vector<TCharacteristicCircuit*>& list) const;
  void FindForModelFile(const std::string& modelName, const std::string& modelFile,
                        std::vector<TCharacteristicCircuit*>& list) const;
  // Opens the host's preference dialog at the circuit page, the circuit
  // selected and the model (or component) as the page's subject.
  void ShowPreferencesForModel(TCharacteristicCircuit* circuit, const std::string& text, const TLibraryModel& model);
  void ShowPreferencesForComponent(TCharacteristicCircuit* circuit, const std::string& text, ISch_Component* component,
                                   ISch_Implementation* implementation);
  // The library test report: every fitting circuit run for every SIM model
  // of the integrated library; only the text report (kind 0) is made.
  void BatchReport(const std::string& libraryFileName, int reportKind, const TParameterDataList* parameters);

private:
  std::string storeFileName_;
  std::vector<std::unique_ptr<TCharacteristicCircuit>> items_;
};

// What the circuit page starts on while the preference dialog it was opened
// for runs: a circuit, and a library model or a component with its SIM
// implementation (all may be empty).
struct TCharacteristicCircuitSubject {
  TCharacteristicCircuit* Circuit = nullptr;
  bool HasModel = false;
  TLibraryModel Model;
  TIntf<ISch_Component> Component;
  TIntf<ISch_Implementation> Implementation;
};
TCharacteristicCircuitSubject& CharacteristicCircuitSubject();

// The host library folder + "Sim/Oculon/".
std::string GetOculonFolder();
// The process's manager over the store there, loaded on first use.
TCharacteristicCircuitManager& GetCharacteristicCircuitManager();
