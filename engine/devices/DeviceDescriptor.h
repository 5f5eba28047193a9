#pragma once
// The factories every device type writes the same way: a descriptor that
// makes its own model and instance classes and nothing else.
#include <cstdint>
#include <memory>

#include "Device.h"

template <class TModel, class TInstance, class TBase = TDeviceInfo>
class TDeviceInfoOf : public TBase {
public:
  using TBase::TBase;

  std::unique_ptr<TAbstractDeviceInstance> NewInstance(TAbstractDeviceModel* model, int32_t lineNumber) override {
    return std::make_unique<TInstance>(model, lineNumber);
  }
  std::unique_ptr<TAbstractDeviceModel> NewModel(int32_t lineNumber) override {
    return std::make_unique<TModel>(lineNumber);
  }
};
