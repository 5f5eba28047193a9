#pragma once
// The engine's description of itself: name, version, the device-type table
// (index = device type number for the whole run), the node parameters and
// the special signals that expressions may read.
#include <cstdint>
#include <string>

#include "TAbstractDeviceInfo.h"
#include "TParameterDescriptor.h"
#include "TPellarObject.h"

class TAbstractSimulator : public TPellarObject {
public:
  const char* ClassName() const override { return "TAbstractSimulator"; }
  virtual std::u16string GetName() const = 0;
  virtual std::u16string GetDescription() const = 0;
  virtual std::u16string GetVersion() const = 0;
  virtual int32_t GetDeviceTypeCount() const = 0;
  virtual TAbstractDeviceInfoList* GetDeviceInfoList() const = 0;
  virtual int32_t GetNodeParamCount() const = 0;
  virtual void GetNodeParam(int32_t index, TParameterDescriptor& row) const = 0;
  virtual int32_t GetSpecialSignalCount() const = 0;
  virtual std::u16string GetSpecialSignal(int32_t index) const = 0;

  // The type of that number, nil outside the table.
  TAbstractDeviceInfo* GetDeviceInfo(int32_t type) const { return GetDeviceInfoList()->Get(type); }
  // Number of the type registered under exactly that name, -1 when none.
  // (The list's Find ignores case, and "capacitor" would find "Capacitor".)
  int32_t FindDeviceType(std::string_view name) const {
    TAbstractDeviceInfoList* list = GetDeviceInfoList();
    for (int32_t i = 0; i < list->Count(); ++i)
      if (list->Get(i)->NameText() == name) return i;
    return -1;
  }
};

// The text a card gets when it selects a type that is not part of this build.
inline std::string UnavailableDeviceTypeText(const std::string& typeName) {
  return "Error: device type \"" + typeName + "\" is not available in this build";
}
