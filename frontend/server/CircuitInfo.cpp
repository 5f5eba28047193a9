/*
 * Holds edits to characteristic circuits in private copies until they are applied. In a row, reads
 * pass through Current, which picks the copy or the stored circuit, and writes pass through
 * Writable, which makes the copy on the first change. Apply then writes the copy back or hands it
 * to the store. A row may also hold the circuit's project open in the host, and that project is
 * released before its path changes. TCircuitInfoManager owns the rows and finds them by key; it
 * takes its list from the store once, at construction.
 */
#include "CircuitInfo.h"
#include <algorithm>
#include "CharacteristicCircuitRuns.h"
#include "ClientHolder.h"
#include "ParameterList.h"
#include "SysUtils.h"

namespace {
// Entries are found by using TCircuitField as an index, so the table below must keep the enum's
// order: cfTitle is 5, and entry 5 is Title. A new field needs its enum value and its entry at the
// same position.
struct TCircuitInfoField {
  std::string TCharacteristicCircuit::*member;  // null: the pin map's text
  bool ignoreCase;
};
// Paths and designators compare as the host's file system and netlist do.
const TCircuitInfoField kCircuitInfoFields[] = {{&TCharacteristicCircuit::DeviceFunction, true},
                                                {&TCharacteristicCircuit::ProjectFileName, true},
                                                {&TCharacteristicCircuit::NetlistFileName, true},
                                                {&TCharacteristicCircuit::SchFileName, true},
                                                {&TCharacteristicCircuit::ReplaceComponent, true},
                                                {&TCharacteristicCircuit::Title, false},
                                                {&TCharacteristicCircuit::ModelType, false},
                                                {&TCharacteristicCircuit::SpicePrefix, false},
                                                {nullptr, false},
                                                {&TCharacteristicCircuit::NetlistTemplate, false}};

std::string CircuitInfoRead(const TCharacteristicCircuit& c, TCircuitField field) {
  const auto& f = kCircuitInfoFields[field];
  return f.member ? c.*f.member : c.NetlistPinMap.GetText();
}
}  // namespace

// A new row has no circuit to fall back on, so copy_ and modified_ are set together; Current would
// otherwise dereference a null circuit_.
TCircuitInfo::TCircuitInfo(TCharacteristicCircuit* circuit) : circuit_(circuit) {
  if (!circuit_) {
    copy_ = std::make_unique<TCharacteristicCircuit>();
    modified_ = true;
  }
}

// CloseProject can throw when the host reports a failure, and an exception must not leave a
// destructor.
TCircuitInfo::~TCircuitInfo() {
  try {
    CloseProject();
  } catch (const std::exception&) {
    // The host refused to close it; the page is going away regardless.
  }
}

const TCharacteristicCircuit& TCircuitInfo::Current() const { return modified_ && copy_ ? *copy_ : *circuit_; }

std::string TCircuitInfo::Get(TCircuitField field) const { return CircuitInfoRead(Current(), field); }

// Only the first change clones; later ones reuse the copy, so earlier edits are kept. A new row
// already has its copy, so the null circuit_ is not touched.
TCharacteristicCircuit& TCircuitInfo::Writable() {
  if (!copy_) copy_ = circuit_->Clone();
  modified_ = true;
  return *copy_;
}

void TCircuitInfo::Set(TCircuitField field, const std::string& value) {
  const auto& f = kCircuitInfoFields[field];
  const std::string now = Get(field);
  // For fields that ignore case, a change of case alone is dropped: "Amp" to "AMP" leaves
  // ReplaceComponent as it was, but changes Title.
  if (f.ignoreCase ? SameText(now, value) : now == value) return;
  // GetProject returns its cached project without looking at the path, so the old project has to
  // go before the new path is stored. If closing throws, the old path stays.
  if (field == cfProjectFileName) CloseProject();
  TCharacteristicCircuit& c = Writable();
  if (f.member) c.*f.member = value;
  else c.NetlistPinMap.SetText(value);
}

std::string TCircuitInfo::Caption() const { return Current().RelativeProjectFileName() + (modified_ ? "*" : ""); }

// Returns the cached project if there is one, and an empty interface when the file does not exist
// or no workspace is available. Otherwise the project is shown in the host if it is not open yet,
// then fetched from the workspace.
TIntf<IProject> TCircuitInfo::GetProject() {
  if (project_) return project_;
  const std::string path = Get(cfProjectFileName);
  if (!FileExists(path)) return {};
  auto client = GetClient();
  const WideString wide = Utf8ToWide(path);
  bool open = false;
  // A project that was already open is not opened again; projectDocument_ then stays empty, which
  // tells CloseProject to leave it open.
  if (client) CheckHost(client->IsDocumentOpen(wide, open), "IsDocumentOpen");
  // A host that cannot show the project still lets the workspace compile it.
  if (client && !open &&
      !Succeeded(client->OpenDocument(Utf8ToWide(GetDocumentKindOf(path)), wide, true, projectDocument_.Put())))
    projectDocument_.Reset();
  TIntf<IWorkspace> workspace;
  if (!Succeeded(GetWorkspaceInterface(workspace)) || !workspace) return {};
  // A project the workspace already knows is used as it is; OpenProject is the fallback, and its
  // failure is reported.
  if (!Succeeded(workspace->GetProjectByPath(wide, project_.Put())) || !project_)
    CheckHost(workspace->OpenProject(wide, project_.Put()), "OpenProject");
  if (project_) {
    int32_t documents = 0;
    CheckHost(project_->GetLogicalDocumentCount(documents), "GetLogicalDocumentCount");  // compiles it
  }
  return project_;
}

void TCircuitInfo::CloseProject() {
  project_.Reset();
  if (!projectDocument_) return;
  TIntf<IServerDocument> document = std::move(projectDocument_);
  if (auto client = GetClient()) CheckHost(client->CloseDocument(document.Get()), "CloseDocument");
}

std::string TCircuitInfo::SpiceReferenceNode() {
  // Only an output set up one way names the node; with several the netlister's default stands.
  auto project = GetProject();
  int32_t sets = 0;
  // No project, a failed count, zero sets or two sets all give "GND"; so does a single set whose
  // option is missing or empty.
  if (!project || !Succeeded(project->GetOutputOptionSetCount(kKestraNetlistOutput, sets)) || sets != 1) return "GND";
  WideString parameters;
  CheckHost(project->GetOutputOptionSet(kKestraNetlistOutput, 0, parameters), "GetOutputOptionSet");
  std::string node;
  return GetParameterValue(WideToUtf8(parameters).c_str(), "OPTION_SpiceRefNode", node) && !node.empty() ? node : "GND";
}

// Compares contents, because Set marks the row modified even when edits cancel out. A Title
// changed from "A" to "B" and back to "A" leaves a copy equal to the circuit; it is dropped here
// and the mark goes. References obtained from Current may dangle afterwards.
void TCircuitInfo::UpdateModifiedState() {
  if (!circuit_) {
    modified_ = true;
    return;
  }
  if (copy_ && copy_->SameAs(*circuit_)) copy_.reset();
  modified_ = copy_ != nullptr;
}

// Works on Current, so a path edited but not yet applied is the one that counts.
bool TCircuitInfo::RegenerateNetlist() const { return ProjectNetlistExists(Current()); }

// An existing circuit is assigned in place, so pointers to it held elsewhere stay valid.
void TCircuitInfo::Apply(TCharacteristicCircuitManager& manager) {
  if (!modified_ || !copy_) return;
  if (circuit_) {
    *circuit_ = *copy_;
    copy_.reset();
  } else {
    // The pointer is taken before the move, which empties copy_. The store owns the circuit from
    // here on, and the row behaves like one built from an existing circuit.
    circuit_ = copy_.get();
    manager.Add(std::move(copy_));
  }
  modified_ = false;
}

// Rows keep plain pointers into the store, so a circuit must not be freed while its row is still
// in use.
TCircuitInfoManager::TCircuitInfoManager(const TCharacteristicCircuitManager& circuits) {
  for (int i = 0; i < circuits.Count(); ++i) rows_.push_back(std::make_unique<TCircuitInfo>(circuits.Items(i)));
}

TCircuitInfo* TCircuitInfoManager::Add(std::unique_ptr<TCircuitInfo> row) {
  rows_.push_back(std::move(row));
  return rows_.back().get();
}

std::unique_ptr<TCircuitInfo> TCircuitInfoManager::Extract(TCircuitInfo* row) {
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.get() == row; });
  if (it == rows_.end()) return {};
  // Ownership is moved out first, so erase removes an empty slot and does not destroy the row.
  auto taken = std::move(*it);
  rows_.erase(it);
  return taken;
}

bool TCircuitInfoManager::AnyModified() const {
  return std::any_of(rows_.begin(), rows_.end(), [](const auto& r) { return r->Modified(); });
}

std::vector<TCircuitInfo*> TCircuitInfoManager::FindByKey(const std::string& key) const {
  const std::string k = SameText(key, "Unknown") ? std::string() : key;
  std::vector<TCircuitInfo*> found;
  for (const auto& r : rows_) {
    // "Unknown" lists the rows without a key, not those keyed by their function alone.
    if (k.empty()) {
      if (r->Key().empty()) found.push_back(r.get());
      continue;
    }
    // The prefix counts only when the model type is empty: a row with type "NPN" and prefix "Q" is
    // found under "NPN" but not under "Q"; without the type it is found under "Q".
    const std::string function = r->Get(cfDeviceFunction), type = r->Get(cfModelType);
    if ((!function.empty() && SameText(function, k)) || (!type.empty() && SameText(type, k)) ||
        (type.empty() && SameText(r->Get(cfSpicePrefix), k)))
      found.push_back(r.get());
  }
  return found;
}

std::vector<std::string> TCircuitInfoManager::Keys() const {
  std::vector<std::string> keys;
  for (const auto& r : rows_) {
    const std::string key = r->Key();
    if (key.empty()) continue;
    // Keys that differ only in case are merged under the first row's spelling: "Diode" followed by
    // "DIODE" gives "Diode". FindByKey ignores case too, so that one key finds both rows.
    if (std::none_of(keys.begin(), keys.end(), [&](const std::string& k) { return SameText(k, key); }))
      keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  return keys;
}
