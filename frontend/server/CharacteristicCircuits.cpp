/*
 * Keeps a list of characteristic circuits in an ini file and decides which of them fit a placed
 * component, a library model or a model file. Each circuit comes from its own numbered section,
 * with file paths made absolute on reading and relative again on writing. Matching takes a device
 * function, a model type and a netlist template from the schematic objects or the SPICE file and
 * compares them with the circuit's key, template pin count and pin map. The manager owns the
 * circuits; its searches hand out bare pointers, which Remove and Load make invalid.
 */
#include "CharacteristicCircuits.h"
#include <algorithm>
#include <set>
#include "ClientApi.h"
#include "ClientHolder.h"
#include "HostSim.h"
#include "IniFiles.h"
#include "SchObjects.h"
#include "ServerText.h"
#include "SettingsPaths.h"
#include "SimLookups.h"
#include "SpiceText.h"
#include "WinFileWriter.h"

namespace {
using server_text::W;

std::string SectionName(int index) { return "CharacteristicCircuit" + std::to_string(index); }

// Stored paths may carry the other system's separator.
std::string FullPath(const std::string& base, std::string path) {
  // Slashes are unified first, because the test for an absolute path looks for '/' alone. An empty
  // path stays empty, so an unset file name does not turn into the base folder.
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || path[0] == '/') return path;
  std::string full = VFS_ExpandRelativePath(base, path);
  return full.empty() ? ExpandFileName(base + path) : full;  // the host's file system, else the plain one
}

// Undoes FullPath for storage: with base "/lib/Oculon/", "/lib/Oculon/amp/amp.nsx" becomes
// "amp/amp.nsx". A path outside the base that the host cannot make relative is kept whole.
std::string RelativePath(const std::string& base, const std::string& path) {
  if (path.empty()) return path;
  std::string relative = VFS_ExtractRelativePath(base, path);
  if (!relative.empty()) return relative;
  return StartsText(base, path) ? path.substr(base.size()) : path;
}

using server_text::UsesModel;

// Takes the line by value because NextSpiceToken removes each token it returns from the text it is
// given.
std::string FirstToken(std::string line) {
  std::string token;
  NextSpiceToken(line, true, token);
  return token;
}

// Ties an ini key to the member it fills. ReadFromIni, WriteToIni and SameAs all walk the table,
// so a new row is stored, restored and compared at once. The two file names and the pin map are
// handled apart because they need converting.
struct TTextField {
  const char* key;
  std::string TCharacteristicCircuit::*field;
};
// The keys are part of the stored format: after a rename, the value under the old key would no
// longer be found and the field would read as empty.
const TTextField kTextFields[] = {{"DeviceFunction", &TCharacteristicCircuit::DeviceFunction},
                                  {"SpicePrefix", &TCharacteristicCircuit::SpicePrefix},
                                  {"ModelType", &TCharacteristicCircuit::ModelType},
                                  {"Title", &TCharacteristicCircuit::Title},
                                  {"SchFileName", &TCharacteristicCircuit::SchFileName},
                                  {"NetlistTemplate", &TCharacteristicCircuit::NetlistTemplate},
                                  {"ReplaceComponent", &TCharacteristicCircuit::ReplaceComponent}};
}  // namespace

// --- pin map ---

void TNetlistPinMapInfo::SetText(const std::string& text) {
  // Entries are parted by '|', each with a number, any names and a net, split by colons.
  // "1:A:ANODE:IN|2::NC" gives pin 1 with the names A and ANODE on net IN, and pin 2 without names
  // on net NC.
  Pins.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t bar = text.find('|', start);
    std::string entry = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    start = bar == std::string::npos ? text.size() : bar + 1;
    size_t colon = entry.find(':'), last = entry.rfind(':');
    // An entry needs a colon, a number before it and a net after the last one. The first entry
    // that breaks this ends the parsing, and the pins read before it stay.
    if (colon == std::string::npos || colon == 0 || last + 1 >= entry.size()) return;
    TNetlistPin pin{entry.substr(0, colon), {}, entry.substr(last + 1)};
    // Names lie between the first and the last colon. The last colon closes the final name, so the
    // search for the next colon cannot fail inside this loop. Empty names are dropped: "1:A::B:N"
    // gives A and B.
    for (size_t p = colon + 1; p < last;) {
      size_t next = entry.find(':', p);
      if (next > p) pin.Names.push_back(entry.substr(p, next - p));
      p = next + 1;
    }
    Pins.push_back(std::move(pin));
  }
}

// Writes the form SetText reads. SameAs also compares these texts, so a change of format affects
// both the store and the comparison.
std::string TNetlistPinMapInfo::GetText() const {
  std::string text;
  for (const auto& pin : Pins) {
    if (!text.empty()) text += '|';
    text += pin.Number + ":";
    // A pin without names gets a second colon, as in "2::NC"; otherwise each name brings its own.
    if (pin.Names.empty()) text += ":";
    for (const auto& name : pin.Names) text += name + ":";
    text += pin.NetName;
  }
  return text;
}

// --- SPICE texts ---

bool TSpiceFile::Load() {
  // Turns the file into logical lines: trimmed, without semicolon comments, and with continuation
  // lines joined to their start. Line indexes from the Find methods refer to this list, not to the
  // lines on disk. A missing file leaves the list empty.
  Clear();
  if (!FileExists(FileName) || !LoadFromFile(FileName)) return false;
  // Trimming has to come before the joining below, which recognises a continuation only by '+' as
  // the very first character.
  for (int i = 0; i < Count(); ++i) {
    std::string line = Trim(Strings(i));
    StripSemicolonComment(line);
    SetString(i, line);
  }
  for (int i = Count() - 1; i >= 1; --i)
    if (!Strings(i).empty() && Strings(i)[0] == '+') {
      SetString(i - 1, Strings(i - 1) + " " + Strings(i).substr(1));
      Delete(i);
    }
  return true;
}

// Finds a definition and its first and last line. Callers must go by the result, not the outputs:
// a subcircuit that matches but is never closed returns false with startLine and modelType already
// set.
bool TSpiceFile::FindModel(const std::string& name, int& startLine, std::string& error, std::string& modelType,
                           int& endLine) const {
  modelType = "Unknown";
  startLine = endLine = -1;
  // Counts open subcircuits. Names are compared only at depth 0, so a model defined inside another
  // subcircuit is not found, and a nested .Ends does not close the outer one: .Subckt A, .Subckt
  // B, .Ends, .Ends goes 1, 2, 1, 0, and A ends at the last line.
  int depth = 0;
  for (int i = 0; i < Count(); ++i) {
    std::string rest = Strings(i), first, second;
    NextSpiceToken(rest, true, first);
    if (depth == 0) {
      if (StartsText(".Subckt", Strings(i))) {
        NextSpiceToken(rest, true, second);
        if (SameText(second, name)) {
          startLine = i;
          modelType = "Subckt";
        }
        ++depth;
      } else if (StartsText(".Model", Strings(i))) {
        NextSpiceToken(rest, true, second);
        if (SameText(second, name)) {
          // A .Model counts as one line, since Load has already joined its continuations. Its type
          // is the token after the name: ".Model D1 D" gives "D".
          startLine = endLine = i;
          NextSpiceToken(rest, true, modelType);
          return true;
        }
      }
    } else if (StartsText(".Ends", Strings(i))) {
      // With startLine still -1, the block just closed had another name, and the search goes on
      // after it.
      if (--depth == 0 && startLine >= 0) {
        endLine = i;
        return true;
      }
    } else if (StartsText(".Subckt", Strings(i))) ++depth;
  }
  error = "Failed to find model";
  return false;
}

int TSpiceFile::FindInstanceLine(const std::string& name) const {
  // Starts at 1 because the first line of a SPICE netlist is its title, which could begin with the
  // same word as an instance.
  for (int i = 1; i < Count(); ++i)
    if (SameText(FirstToken(Strings(i)), name)) return i;
  return -1;
}

// Returns the index at which model text can be inserted: just after the section's heading or,
// without one, at the .End line, so that the text lands before it. The result is -1 if neither is
// there.
int TSpiceFile::FindModelsSectionLine() const {
  for (int i = 1; i < Count(); ++i)
    if (StartsText("*Models and Subcircuits:", Strings(i))) return i + 1;
  // ".Ends" also begins with ".End" and must be ruled out, or the text would land inside a
  // subcircuit.
  for (int i = 1; i < Count(); ++i)
    if (StartsText(".End", Strings(i)) && !StartsText(".Ends", Strings(i))) return i;
  return -1;
}

bool TSpiceFile::SaveAs(const std::string& fileName) {
  // An empty name means saving under the file's own name, where the .sdf file already lies beside
  // it.
  if (fileName.empty()) return SaveToFile(FileName);
  if (!SaveToFile(fileName)) return false;
  // The .sdf file of the same base name goes along to the new place. The result speaks for the
  // netlist alone.
  std::string from = ChangeFileExt(FileName, ".sdf"), to = ChangeFileExt(fileName, ".sdf");
  if (FileExists(from)) CopyReplacingFile(from, to);
  return true;
}

// Leaves modelType untouched when the file or the model is not found, so callers set the value
// they want for that case beforehand.
void GetModelTypeFromFile(const std::string& modelName, const std::string& fileName, std::string& modelType) {
  TModelFile file(fileName);
  if (fileName.empty() || !file.Load()) return;
  int start = 0, end = 0;
  // FindModel writes "Unknown" even when it fails, so the type goes into a local first and reaches
  // the caller only on success.
  std::string error, type;
  if (file.FindModel(modelName, start, error, type, end)) modelType = type;
}

// Counts the different numbered placeholders, not their uses or the highest number: "%1 %2 %1"
// gives 2, and so does "%1 %3".
int CountTemplatePins(const std::string& netlistTemplate) {
  std::set<std::string> pins;
  for (size_t i = 0; i < netlistTemplate.size(); ++i) {
    if (netlistTemplate[i] != '%') continue;
    // "%%" is skipped as a pair, so the 3 in "%%3" is not taken for a pin.
    if (i + 1 < netlistTemplate.size() && netlistTemplate[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < netlistTemplate.size() && std::isdigit((unsigned char)netlistTemplate[end])) ++end;
    // A '%' without digits after it is not a pin. The digits are compared as text, so "%1" and
    // "%01" count as two.
    if (end > i + 1) pins.insert(netlistTemplate.substr(i + 1, end - i - 1));
  }
  return int(pins.size());
}

// Counts the tokens between a subcircuit's name and its parameters: ".SUBCKT AMP 1 2 3 PARAMS:
// G=10" gives 3. Pins on continuation lines count too, as Load has joined them. The result is 0 if
// the file or the model is missing.
int CountSubcircuitPins(const std::string& modelName, const std::string& fileName) {
  TModelFile file(fileName);
  int start = 0, end = 0;
  std::string error, type;
  if (!file.Load() || !file.FindModel(modelName, start, error, type, end)) return 0;
  std::string line = file.Strings(start);
  // The upper-case copy serves only to find the keyword; the cut is made in the original line.
  // Without it, "PARAMS:" and the assignments after it would count as pins.
  size_t params = UpperCase(line).find("PARAMS:");
  if (params != std::string::npos) line.erase(params);
  std::string token;
  NextSpiceToken(line, true, token);
  // FindModel also finds .Model lines, which have no pin list, so those give 0.
  if (!SameText(token, ".subckt")) return 0;
  NextSpiceToken(line, true, token);  // the name
  int count = 0;
  for (NextSpiceToken(line, true, token); !token.empty(); NextSpiceToken(line, true, token)) ++count;
  return count;
}

// Collects the designators of the pins whose name is in the list, ignoring case, in the
// component's pin order. True means at least one was found, not that each name was.
bool FindPinsByName(ISch_Component* component, const std::vector<std::string>& names, TStringList& designators) {
  designators.Clear();
  for (auto& pin : GetComponentPins(component)) {
    WideString name, designator;
    CheckHost(pin->GetName(name), "GetName");
    for (const auto& n : names)
      if (SameText(W(name), n)) {
        CheckHost(pin->GetDesignator(designator), "GetDesignator");
        designators.Add(W(designator));
      }
  }
  return designators.Count() > 0;
}

// --- circuit ---

TCharacteristicCircuit::TCharacteristicCircuit() : BaseFolder(GetOculonFolder()) {}

// Missing keys read as empty. Both file names are resolved against baseFolder, which is kept for
// RelativeProjectFileName.
void TCharacteristicCircuit::ReadFromIni(const TCustomIniFile& ini, int index, const std::string& baseFolder) {
  const std::string section = SectionName(index);
  BaseFolder = baseFolder;
  for (const auto& f : kTextFields) this->*f.field = ini.ReadString(section, f.key, "");
  ProjectFileName = FullPath(baseFolder, ini.ReadString(section, "ProjectFileName", ""));
  NetlistFileName = FullPath(baseFolder, ini.ReadString(section, "NetlistFileName", ""));
  NetlistPinMap.SetText(ini.ReadString(section, "NetlistPinMap", ""));
}

// Paths are made relative to the folder passed in, not to the BaseFolder member; Load must later
// resolve them against the same folder.
void TCharacteristicCircuit::WriteToIni(TCustomIniFile& ini, int index, const std::string& baseFolder) const {
  const std::string section = SectionName(index);
  for (const auto& f : kTextFields) ini.WriteString(section, f.key, this->*f.field);
  ini.WriteString(section, "ProjectFileName", RelativePath(baseFolder, ProjectFileName));
  ini.WriteString(section, "NetlistFileName", RelativePath(baseFolder, NetlistFileName));
  ini.WriteString(section, "NetlistPinMap", NetlistPinMap.GetText());
}

std::unique_ptr<TCharacteristicCircuit> TCharacteristicCircuit::Clone() const {
  return std::make_unique<TCharacteristicCircuit>(*this);
}

// Compares without regard to case and leaves BaseFolder out. The pin maps are compared as text, so
// the same pins in another order count as a difference.
bool TCharacteristicCircuit::SameAs(const TCharacteristicCircuit& other) const {
  for (const auto& f : kTextFields)
    if (!SameText(this->*f.field, other.*f.field)) return false;
  return SameText(ProjectFileName, other.ProjectFileName) && SameText(NetlistFileName, other.NetlistFileName) &&
         SameText(NetlistPinMap.GetText(), other.NetlistPinMap.GetText());
}

// The most specific text that is set wins: with no function, type "NPN" and prefix "Q", the key is
// "NPN". Matches compares it with the component's function, type or prefix.
std::string TCharacteristicCircuit::Key() const {
  return !DeviceFunction.empty() ? DeviceFunction : !ModelType.empty() ? ModelType : SpicePrefix;
}

// "amp.nsx" becomes "amp_tmp.nsx" in the same folder. An empty name would give "_tmp.nsx", which
// is why CopyToTempFiles tests NetlistFileName itself.
std::string TCharacteristicCircuit::TempNetlistFileName() const {
  return ChangeFileExt(NetlistFileName, "") + "_tmp.nsx";
}

std::string TCharacteristicCircuit::RelativeProjectFileName() const {
  return RelativePath(BaseFolder, ProjectFileName);
}

// Relative to the project's folder, unlike the ini entry, which is relative to the store's folder.
std::string TCharacteristicCircuit::RelativeNetlistFileName() const {
  return RelativePath(ExtractFilePath(ProjectFileName), NetlistFileName);
}

bool TCharacteristicCircuit::CopyToTempFiles() const {
  const std::string temp = TempNetlistFileName();
  bool ok = true;
  for (const auto& [from, to] : {std::pair{NetlistFileName, temp},
                                 std::pair{ChangeFileExt(NetlistFileName, ".sdf"), ChangeFileExt(temp, ".sdf")}}) {
    // A source that does not exist is skipped and does not count as a failure, so true can also
    // mean that nothing was copied.
    if (NetlistFileName.empty() || !FileExists(from)) continue;
    // The copy stands before "&& ok" so that the second file is still tried after the first one
    // fails.
    ok = CopyReplacingFile(from, to) && ok;
  }
  return ok;
}

// Gives the first simulation model of that name, ignoring case, or an empty interface if there is
// none.
TIntf<ISch_Implementation> TCharacteristicCircuit::FindSimImplementation(const std::string& modelName,
                                                                         ISch_Component* component) {
  for (auto& impl : GetComponentImplementations(component)) {
    WideString type, name;
    CheckHost(impl->GetModelType(type), "GetModelType");
    CheckHost(impl->GetModelName(name), "GetModelName");
    if (SameText(W(type), "SIM") && SameText(W(name), modelName)) return impl;
  }
  return {};
}

// Gives an empty interface without a schematic server. A loaded component has to be handed back
// through DestroySchObject, as MatchesModel does.
TIntf<ISch_Component> TCharacteristicCircuit::LoadLibraryComponent(const TLibraryModel& model) {
  TIntf<ISch_Component> component;
  if (auto server = GetSchServer())
    server->LoadLibraryComponent(Utf8ToWide(model.SchLibrary), Utf8ToWide(model.LibReference), component.Put());
  return component;
}

// Tries the first linked file, then the integrated library, then a file named after the model in
// the given folder. If none of them is found, the link's path comes back as it is, so the result
// may be empty or name a file that does not exist.
std::string TCharacteristicCircuit::ModelFileLocation(ISch_Implementation* implementation, const std::string& folder,
                                                      const std::string& sourceLibrary) const {
  int32_t links = 0;
  CheckHost(implementation->GetDatafileLinkCount(links), "GetDatafileLinkCount");
  std::string location;
  if (links > 0) {
    WideString entity, file, kind;
    CheckHost(implementation->GetDatafileLink(0, entity, file, kind), "GetDatafileLink");
    location = W(file);
  }
  // A relative link lies beside the sheet or library of the component.
  if (!location.empty() && location[0] != '/' && !folder.empty()) location = FullPath(folder, location);
  if (!location.empty() && FileExists(location)) return location;
  WideString name;
  CheckHost(implementation->GetModelName(name), "GetModelName");
  const std::string model = W(name);
  // The extension follows this circuit's ModelType, because the model's own type is known only
  // once its file is read. For model "LM324" and type "Subckt", the file looked for in the folder
  // is "LM324.ckt".
  const std::string ext = StartsText("SIMetrix_", model) || StartsText("SIMPLIS_", model) ? "lb"
                          : SameText(ModelType, "Subckt")                                 ? "ckt"
                                                                                          : "mdl";
  // An integrated library knows where its models are.
  if (IsIntLibraryFile(sourceLibrary))
    if (auto manager = GetLibraryManager().As<ILibraryManager>()) {
      WideString found;
      CheckHost(manager->LocateModelFile(Utf8ToWide(sourceLibrary), name, Utf8ToWide(UpperCase(ext)), found),
                "LocateModelFile");
      if (!found.empty()) return W(found);
    }
  const std::string beside = folder + model + "." + ext;
  return !folder.empty() && FileExists(beside) ? beside : location;
}

// Without a component, or when a host call fails, the folder or library stays empty and the lookup
// steps that need it are skipped.
std::string TCharacteristicCircuit::GetComponentModelFileLocation(ISch_Component* component,
                                                                  ISch_Implementation* implementation) const {
  WideString document, library;
  std::string folder;
  if (component && Succeeded(component->GetOwnerDocumentPath(document))) folder = ExtractFilePath(W(document));
  if (component && !Succeeded(component->GetSourceLibraryName(library))) library.clear();
  return ModelFileLocation(implementation, folder, W(library));
}

std::string TCharacteristicCircuit::GetModelFileLocation(const TLibraryModel& model,
                                                         ISch_Implementation* implementation) const {
  return ModelFileLocation(implementation, ExtractFilePath(model.SchLibrary), model.SourceLibrary);
}

// The type tells two cases apart: "Unknown" when the template uses no model, and empty when it
// uses one whose type could not be found. Matches falls back to the SPICE prefix only for the
// empty one.
void TCharacteristicCircuit::GetComponentModelInfo(ISch_Component* component, ISch_Implementation* implementation,
                                                   std::string& modelType, std::string& deviceFunction, bool& usesModel,
                                                   const TLibraryModel* model) const {
  modelType = "Unknown";
  deviceFunction = GetSchDeviceFunction(implementation);
  usesModel = UsesModel(GetComponentNetlistTemplate(implementation));
  if (!usesModel) return;
  WideString name;
  CheckHost(implementation->GetModelName(name), "GetModelName");
  modelType.clear();
  GetModelTypeFromFile(
      W(name),
      model ? GetModelFileLocation(*model, implementation) : GetComponentModelFileLocation(component, implementation),
      modelType);
}

bool TCharacteristicCircuit::MatchesComponent(ISch_Component* component, ISch_Implementation* implementation) const {
  return Matches(component, implementation, nullptr);
}

// The model pointer only selects where the model file is looked for: through the library model if
// given, else through the component's document. A circuit without a key fits nothing.
bool TCharacteristicCircuit::Matches(ISch_Component* component, ISch_Implementation* implementation,
                                     const TLibraryModel* model) const {
  const std::string key = Key();
  if (key.empty() || !component || !implementation) return false;
  std::string modelType, deviceFunction;
  bool usesModel = false;
  GetComponentModelInfo(component, implementation, modelType, deviceFunction, usesModel, model);
  const bool byFunction = !deviceFunction.empty();
  // A device function on the component outranks its model type. Without one, the type must equal
  // the key, or the SPICE prefix if the type is empty. A subcircuit skips the key test, as
  // "Subckt" says nothing about the device; its pins decide below.
  if (byFunction) {
    if (!SameText(key, deviceFunction)) return false;
  } else if (!SameText(modelType, "Subckt")) {
    if (!SameText(key, modelType.empty() ? GetSchSpicePrefix(implementation) : modelType)) return false;
  }
  // The pin counts must agree even when the function matches: a template with %1 to %3 does not
  // fit one with %1 and %2.
  if (CountTemplatePins(NetlistTemplate) != CountTemplatePins(GetComponentNetlistTemplate(implementation)))
    return false;
  if (byFunction) return true;
  // Without a function, each mapped pin must be found on the component under at least one of its
  // names. Pins on net NC and pins without names are not required.
  TStringList designators;
  for (const auto& pin : NetlistPinMap.Pins)
    if (!SameText(pin.NetName, "NC") && !pin.Names.empty() && !FindPinsByName(component, pin.Names, designators))
      return false;
  return true;
}

// Loads the component from its library just for this comparison, so the answer is taken before
// DestroySchObject ends it.
bool TCharacteristicCircuit::MatchesModel(const TLibraryModel& model) const {
  auto component = LoadLibraryComponent(model);
  auto implementation = component ? FindSimImplementation(model.ModelName, component.Get()) : nullptr;
  bool fits = implementation && Matches(component.Get(), implementation.Get(), &model);
  if (component)
    if (auto server = GetSchServer()) server->DestroySchObject(component.Get());
  return fits;
}

bool TCharacteristicCircuit::MatchesModelFile(const std::string& modelName, const std::string& modelFile) const {
  // A model the file does not hold has no type, and fits no circuit.
  std::string type;
  GetModelTypeFromFile(modelName, modelFile, type);
  if (type.empty() || !SameText(type, ModelType)) return false;
  // For types other than a subcircuit the type alone decides. A subcircuit must also have as many
  // pins in the file as the template has placeholders.
  return !SameText(type, "Subckt") || CountSubcircuitPins(modelName, modelFile) == CountTemplatePins(NetlistTemplate);
}

// --- manager ---

std::string GetOculonFolder() { return GetLibraryFolder() + "Sim/Oculon/"; }

// The static pointer's initialiser loads the store on the first call only. Should Load throw, the
// pointer stays unset and the next call tries again.
TCharacteristicCircuitManager& GetCharacteristicCircuitManager() {
  static TCharacteristicCircuitManager* manager = [] {
    static TCharacteristicCircuitManager m(GetOculonFolder() + "Oculon.ini");
    m.Load();
    return &m;
  }();
  return *manager;
}

TCharacteristicCircuitSubject& CharacteristicCircuitSubject() {
  static TCharacteristicCircuitSubject subject;
  return subject;
}

namespace {
// The subject lives while the dialog runs, and goes on every path out.
void CharacteristicCircuitsShowPage() {
  struct TCleared {
    ~TCleared() { CharacteristicCircuitSubject() = {}; }
  } cleared;
  // Has to stay an array: sizeof passes the whole buffer of 1024 bytes, where a pointer would give
  // only its own size.
  char parameters[1024] = "Server=Sim|PageName=CharCircuits";
  RunClientProcess("Client:SetupPreferences", parameters, int32_t(sizeof parameters));
}
}  // namespace

void TCharacteristicCircuitManager::ShowPreferencesForModel(TCharacteristicCircuit* circuit, const std::string&,
                                                            const TLibraryModel& model) {
  auto& subject = CharacteristicCircuitSubject();
  // Resetting first keeps a component from an earlier call from standing beside the new model.
  subject = {};
  subject.Circuit = circuit;
  subject.HasModel = true;
  subject.Model = model;
  CharacteristicCircuitsShowPage();
}

void TCharacteristicCircuitManager::ShowPreferencesForComponent(TCharacteristicCircuit* circuit, const std::string&,
                                                                ISch_Component* component,
                                                                ISch_Implementation* implementation) {
  auto& subject = CharacteristicCircuitSubject();
  subject = {};
  subject.Circuit = circuit;
  subject.Component = TIntf<ISch_Component>(component);
  subject.Implementation = TIntf<ISch_Implementation>(implementation);
  CharacteristicCircuitsShowPage();
}

// Looks for this very object, not an equal one, so two circuits with the same contents stay
// distinct.
int TCharacteristicCircuitManager::IndexOf(const TCharacteristicCircuit* circuit) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == circuit) return int(i);
  return -1;
}

// Erasing also destroys the circuit, so the caller's pointer is dead after a true result, and
// later circuits move down one index. The ini file changes only with Save.
bool TCharacteristicCircuitManager::Remove(const TCharacteristicCircuit* circuit) {
  const int index = IndexOf(circuit);
  if (index < 0) return false;
  items_.erase(items_.begin() + index);
  return true;
}

TCharacteristicCircuitManager::TCharacteristicCircuitManager(std::string storeFileName)
    : storeFileName_(std::move(storeFileName)) {}

// Destroys the circuits held so far, even when there is no file, so pointers from earlier searches
// must not be used afterwards.
void TCharacteristicCircuitManager::Load() {
  items_.clear();
  if (!FileExists(storeFileName_)) return;
  TMemIniFile ini(storeFileName_);
  const std::string base = ExtractFilePath(storeFileName_);
  // Reading stops at the first missing number: of sections 0, 1 and 3, only the first two are
  // loaded.
  for (int n = 0; ini.SectionExists(SectionName(n)); ++n) {
    auto circuit = std::make_unique<TCharacteristicCircuit>();
    circuit->ReadFromIni(ini, n, base);
    items_.push_back(std::move(circuit));
  }
}

bool TCharacteristicCircuitManager::Save() const {
  ForceDirectories(ExtractFilePath(storeFileName_));
  // Opening the existing file first keeps its unrelated sections, which UpdateFile then writes
  // back along with the circuits.
  TMemIniFile ini(storeFileName_);
  // Every numbered section goes: one left beyond a gap would come back as a
  // circuit once a later save fills the gap.
  TStringList sections;
  ini.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const std::string& s = sections.Strings(i);
    const std::string prefix = "CharacteristicCircuit";
    // Only the prefix followed by nothing but digits counts: "CharacteristicCircuit12" is erased,
    // while "CharacteristicCircuitView" and the bare prefix stay.
    if (s.size() > prefix.size() && StartsText(prefix, s) &&
        std::all_of(s.begin() + long(prefix.size()), s.end(), [](char c) { return std::isdigit((unsigned char)c); }))
      ini.EraseSection(s);
  }
  const std::string base = ExtractFilePath(storeFileName_);
  // Numbers the circuits afresh from 0 without gaps, which Load relies on. The changes reach the
  // disk only with UpdateFile, whose result is the answer.
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->WriteToIni(ini, int(i), base);
  return ini.UpdateFile();
}

// Each circuit tested loads the library component anew through MatchesModel, so the cost grows
// with the list. Results keep the store's order and still belong to the manager.
void TCharacteristicCircuitManager::FindForModel(const TLibraryModel& model,
                                                 std::vector<TCharacteristicCircuit*>& list) const {
  list.clear();
  for (auto& c : items_)
    if (c->MatchesModel(model)) list.push_back(c.get());
}

void TCharacteristicCircuitManager::FindForComponent(ISch_Component* component, ISch_Implementation* implementation,
                                                     std::vector<TCharacteristicCircuit*>& list) const {
  list.clear();
  for (auto& c : items_)
    if (c->MatchesComponent(component, implementation)) list.push_back(c.get());
}

// The model file is read again for each circuit, and once more for a subcircuit whose type fits,
// to count its pins.
void TCharacteristicCircuitManager::FindForModelFile(const std::string& modelName, const std::string& modelFile,
                                                     std::vector<TCharacteristicCircuit*>& list) const {
  list.clear();
  for (auto& c : items_)
    if (c->MatchesModelFile(modelName, modelFile)) list.push_back(c.get());
}
