#pragma once
// The characteristic-circuit page's rows: each edits one circuit by copy on
// write, so that the store changes only when the preferences are applied.
#include <memory>
#include <string>
#include <vector>
#include "CharacteristicCircuits.h"
#include "HostWorkspace.h"

// The circuit fields a row reads and writes.
enum TCircuitField {
  cfDeviceFunction,
  cfProjectFileName,
  cfNetlistFileName,
  cfSchFileName,
  cfReplaceComponent,
  cfTitle,
  cfModelType,
  cfSpicePrefix,
  cfNetlistPinMap,
  cfNetlistTemplate
};

class TCircuitInfo {
public:
  // Without a circuit the row is new: modified, with an empty working copy.
  explicit TCircuitInfo(TCharacteristicCircuit* circuit);
  ~TCircuitInfo();
  TCircuitInfo(const TCircuitInfo&) = delete;
  TCircuitInfo& operator=(const TCircuitInfo&) = delete;

  TCharacteristicCircuit* Circuit() const { return circuit_; }
  bool Modified() const { return modified_; }
  // What the row shows: the working copy when modified, else the circuit.
  const TCharacteristicCircuit& Current() const;
  std::string Get(TCircuitField field) const;
  // A value equal to the current one changes nothing.
  void Set(TCircuitField field, const std::string& value);
  std::string Key() const { return Current().Key(); }
  std::string RelativeNetlistFileName() const { return Current().RelativeNetlistFileName(); }
  // The project relative to the store folder, "*" after it when modified.
  std::string Caption() const;

  TIntf<IProject> GetProject();
  void CloseProject();
  std::string SpiceReferenceNode();
  void UpdateModifiedState();
  bool RegenerateNetlist() const;

  // Applying: the copy goes into the circuit, or, for a new row, becomes the
  // circuit the store now holds.
  void Apply(TCharacteristicCircuitManager& manager);

private:
  TCharacteristicCircuit& Writable();
  TCharacteristicCircuit* circuit_;
  std::unique_ptr<TCharacteristicCircuit> copy_;
  bool modified_ = false;
  TIntf<IProject> project_;
  TIntf<IServerDocument> projectDocument_;  // set when the page opened it
};

class TCircuitInfoManager {
public:
  // One row per circuit of the manager, in store order.
  explicit TCircuitInfoManager(const TCharacteristicCircuitManager& circuits);
  int Count() const { return int(rows_.size()); }
  TCircuitInfo* Items(int index) const { return rows_.at(size_t(index)).get(); }
  TCircuitInfo* Add(std::unique_ptr<TCircuitInfo> row);
  // The row leaves the list; the caller owns it.
  std::unique_ptr<TCircuitInfo> Extract(TCircuitInfo* row);
  bool AnyModified() const;
  // "Unknown" stands for the empty key.
  std::vector<TCircuitInfo*> FindByKey(const std::string& key) const;
  // Sorted, without duplicates and empty keys.
  std::vector<std::string> Keys() const;

private:
  std::vector<std::unique_ptr<TCircuitInfo>> rows_;
};
