#pragma once
// "URC", the uniform RC line of U cards: at the first setup every line is
// expanded into a chain of resistors and capacitors (or junction diodes)
// whose values grow by the factor k from both ends toward the middle. The
// elements are ordinary instances of their types from then on; the line
// itself stamps nothing.
#include <cstdint>
#include <memory>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "DeviceKit.h"

enum TURCinstanceParam : int32_t { urcLength = 1, urcLumps, urcPosNode, urcNegNode, urcGndNode };
enum TURCmodelParam : int32_t { urcK = 101, urcFmax, urcRperl, urcCperl, urcIsperl, urcRsperl, urcModelFlag };

class TURCinstance : public TDeviceInstance {
public:
  using TDeviceInstance::TDeviceInstance;
  const char* ClassName() const override { return "TURCinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  devkit::TGivenValue Length;
  int32_t Lumps = 0;
  uint8_t LumpsGiven = 0;
  bool Expanded = false;  // its elements exist; a later setup leaves them
};

class TURCmodel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  const char* ClassName() const override { return "TURCmodel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  devkit::TGivenValue K{1.5}, Fmax{1e9}, Rperl{1000.0}, Cperl{1e-12}, Isperl, Rsperl;
};

class TURCinfo : public TDeviceInfoOf<TURCmodel, TURCinstance> {
public:
  TURCinfo();
  const char* ClassName() const override { return "TURCinfo"; }
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
};
