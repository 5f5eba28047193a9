/*
 * Sets device parameters by keyword. A type index is resolved through the current simulator, the
 * type's parameter rows are scanned for the keyword, and the id found goes to the circuit's setter
 * with the value. Nothing is cached, so each call repeats the scan.
 */
#include "Device.h"

#include <utility>

#include "EngineReferences.h"
#include "ResultCodes.h"
#include "TAbstractSimulator.h"

void TDeviceInfo::GetTerminalName(int32_t index, std::string& name) const {
  // Bounded by TerminalNameCount, not TerminalCount. With three names, index 3 or -1 gives an
  // empty string, as does a null entry.
  name = index >= 0 && index < TerminalNameCount && TerminalNames[index] ? TerminalNames[index] : "";
}

TUnavailableDeviceInfo::TUnavailableDeviceInfo(std::string name, std::string description) {
  Name = std::move(name);
  Description = std::move(description);
}

TDeviceModel::TDeviceModel(int32_t lineNumber)
    : Instances(std::make_unique<TDeviceInstanceList>()), LineNumber(lineNumber) {}

namespace {
// Id of the first row with that keyword, or 0 with found false.
template <class GetRow>
bool FindRowId(const char* keyword, int32_t count, GetRow getRow, int32_t& id) {
  if (!keyword) return false;
  TParameterDescriptor row;
  for (int32_t i = 0; i < count; ++i) {
    getRow(i, row);
    // A row without a keyword is skipped, so it can't be set by name.
    if (row.Keyword && CiEqual(row.Keyword, keyword)) {
      id = row.Id;
      return true;
    }
  }
  return false;
}

TAbstractDeviceInfo* DeviceType(int32_t type) {
  TAbstractSimulator* simulator = CurrentSimulator();
  // Null without a current simulator; both setters below then answer rcBadParameter.
  return simulator ? simulator->GetDeviceInfo(type) : nullptr;
}
}  // namespace

int32_t CktSetModelParamByName(const char* keyword, TAbstractValue* value, TAbstractCircuit* circuit,
                               TAbstractDeviceModel* model, int32_t type) {
  TAbstractDeviceInfo* info = DeviceType(type);
  int32_t id = 0;
  // The order matters: info is tested before its row count is asked for, and id is used only after
  // a match.
  if (!info || !circuit ||
      !FindRowId(
          keyword, info->GetModelParamCount(),
          [info](int32_t i, TParameterDescriptor& row) { info->GetModelParam(i, row); }, id))
    return rcBadParameter;
  return circuit->SetModelParam(model, id, value);
}

int32_t CktSetParamByName(const char* keyword, TAbstractValue* value, TAbstractCircuit* circuit,
                          TAbstractDeviceInstance* instance, int32_t type) {
  TAbstractDeviceInfo* info = DeviceType(type);
  int32_t id = 0;
  if (!info || !circuit ||
      !FindRowId(
          keyword, info->GetInstanceParamCount(),
          [info](int32_t i, TParameterDescriptor& row) { info->GetInstanceParam(i, row); }, id))
    return rcBadParameter;
  return circuit->SetInstanceParam(instance, id, value, 0);
}
