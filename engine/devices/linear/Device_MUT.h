#pragma once
// "mutual": the coupling coefficient between two inductors of either kind.
// It has no terminals; it names its inductors, adds the mutual fluxes inside
// the inductors' load and stamps its own AC and pole-zero terms.
#include <cstdint>
#include <memory>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "DeviceKit.h"
#include "Device_IND.h"

// Instance parameters by id; the sensitivity rows are 601 to 606.
enum TMUTinstanceParam : int32_t {
  mutCoefficient = 401,
  mutInductor1,
  mutInductor2,
  mutSensCoeff,
  mutSensReal = 601,
  mutSensImag,
  mutSensMag,
  mutSensPh,
  mutSensCplx,
  mutSensDc
};

class TMUTinstance : public TDeviceInstance {
public:
  using TDeviceInstance::TDeviceInstance;
  const char* ClassName() const override { return "TMUTinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;
  // k·sqrt(L1·L2) from the inductors' present inductances.
  double UpdateMutualInductance();
  // False when Setup did not find both inductors: the coupling then stays
  // out of every load.
  bool IsBound() const { return Inductor1 && Inductor2 && Element12 && Element21; }

  devkit::TGivenValue Coefficient;
  double MutualInductance = 0;
  const char* Inductor1Name = nullptr;
  const char* Inductor2Name = nullptr;
  TINDinstance* Inductor1 = nullptr;
  TINDinstance* Inductor2 = nullptr;
  TMatrixElement* Element12 = nullptr;
  TMatrixElement* Element21 = nullptr;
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
