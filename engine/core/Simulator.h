#pragma once
// The simulator descriptor: the engine's name and version, the table of the
// 101 device types in their fixed order, the node parameters and the special
// signals. Created when a simulation begins its run, freed when it ends.
#include <cstdint>
#include <memory>
#include <string>

#include "Device.h"
#include "TAbstractSimulator.h"

class TSimulator : public TAbstractSimulator {
public:
  TSimulator();
  ~TSimulator() override;
  const char* ClassName() const override { return "TSimulator"; }

  std::u16string GetName() const override;
  std::u16string GetDescription() const override;
  std::u16string GetVersion() const override;
  int32_t GetDeviceTypeCount() const override { return DeviceTypes->Count(); }
  TAbstractDeviceInfoList* GetDeviceInfoList() const override { return DeviceTypes.get(); }
  int32_t GetNodeParamCount() const override;
  void GetNodeParam(int32_t index, TParameterDescriptor& row) const override;
  int32_t GetSpecialSignalCount() const override;
  std::u16string GetSpecialSignal(int32_t index) const override;

  void RegisterDeviceTypes();

private:
  std::string Name, Description, Version;
  std::unique_ptr<TDeviceInfoList> DeviceTypes;
};

constexpr int32_t DeviceTypeCount = 101;

// One row of the registry: the factory of a built type's descriptor, which
// names itself; or, for a type not part of this build, its name, its info
// class and its description.
struct TDeviceTypeEntry {
  const char* Name = nullptr;
  const char* InfoClass = nullptr;
  const char* Description = "";
  std::unique_ptr<TAbstractDeviceInfo> (*Create)() = nullptr;
};
