#pragma once
// "mutual": the coupling coefficient between two inductors of either kind.
// It has no terminals; it names its inductors, adds the mutual fluxes inside
// the inductors' load and stamps its own AC and pole-zero terms.
#include <cstdint>
#include <memory>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "Device_IND.h"

class TMUTinstance : public TDeviceInstance {
public:
  TMUTinstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TMUTinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;
  // k·sqrt(L1·L2) from the inductors' present inductances.
  double UpdateMutualInductance();
  // False when Setup did not find both inductors: the coupling then stays
  // out of every load.
  bool IsBound() const { return Inductor1 && Inductor2 && Element12 && Element21; }

  std::unique_ptr<TAbstractValue> Coefficient;
  double MutualInductance = 0;
  const char* Inductor1Name = nullptr;
  const char* Inductor2Name = nullptr;
  TINDinstance* Inductor1 = nullptr;
  TINDinstance* Inductor2 = nullptr;
  TMatrixElement* Element12 = nullptr;
  TMatrixElement* Element21 = nullptr;
  uint8_t CoefficientGiven = 0;
  int32_t SenParamNumber = 0;
};

class TMUTmodel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  const char* ClassName() const override { return "TMUTmodel"; }
};

class TMUTinfo : public TDeviceInfoOf<TMUTmodel, TMUTinstance, TPzSetupIsSetupInfo> {
public:
  TMUTinfo();
  const char* ClassName() const override { return "TMUTinfo"; }
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;
};
