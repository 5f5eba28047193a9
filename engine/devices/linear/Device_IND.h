#pragma once
// The inductor in its two forms, "Inductor" and "PSpice Inductor" (a model
// multiplier with current and temperature coefficients). An inductor owns
// a branch equation (its current) and two states (flux and voltage). The
// couplings of "mutual" add their fluxes inside the inductors' load.
#include <cstdint>
#include <memory>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "DeviceKit.h"
#include "PSpiceScaledModel.h"
#include "Stamps.h"

// Instance parameters by id, the same for both kinds.
enum TINDinstanceParam : int32_t { indInductance = 1, indIc, indFlux, indVoltage, indSensInd, indCurrent, indPower };

class TINDinstance : public TDeviceInstance {
public:
  TINDinstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TINDinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;
  // The inductance itself, not a copy.
  TAbstractValue* GetInductance() const { return Inductance.Object(); }

  int32_t Branch = 0;
  devkit::TGivenValue Inductance;
  std::unique_ptr<TAbstractValue> NominalInductance;
  devkit::TGivenValue InitialCurrent;
  // The branch's incidence (the current leaves L+ and enters L-, the branch
  // row reads V(L+) - V(L-)) and its diagonal, where the integration goes.
  TBranchStamp Stamp;
  int32_t SenParamNumber = 0;
};

class TINDmodel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  const char* ClassName() const override { return "TINDmodel"; }
};

// l, tc1, tc2, il1, il2; the flag row "ind".
class TPSpiceINDmodel : public TPSpiceScaledModel {
public:
  using TPSpiceScaledModel::TPSpiceScaledModel;
  const char* ClassName() const override { return "TPSpiceINDmodel"; }
};

class TIndBaseInfo : public TPzSetupIsSetupInfo {
public:
  const char* ClassName() const override { return "TIndBaseInfo"; }
  // One call per circuit load handles both inductor kinds and every
  // coupling: the first inductor type with models does it all.
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;
  // The default rule: an inductor without value gets 10 mH, once, with a
  // warning.
  virtual void UpdateInductance(TAbstractDeviceModel* model, TINDinstance* instance, TAbstractCircuit* circuit);

protected:
  TIndBaseInfo();

private:
  // The types that take part in one inductor load, in table order, looked
  // up in the registry at the first load.
  struct TLoadTypes {
    bool Resolved = false;
    int32_t Kinds[2] = {-1, -1};
    int32_t Mutual = -1;
  };
  const TLoadTypes& LoadTypes();
  TLoadTypes Types;
};

class TINDinfo : public TDeviceInfoOf<TINDmodel, TINDinstance, TIndBaseInfo> {
public:
  TINDinfo();
  const char* ClassName() const override { return "TINDinfo"; }
};

class TPSpiceINDinfo : public TDeviceInfoOf<TPSpiceINDmodel, TINDinstance, TIndBaseInfo> {
public:
  TPSpiceINDinfo();
  const char* ClassName() const override { return "TPSpiceINDinfo"; }
  void UpdateInductance(TAbstractDeviceModel* model, TINDinstance* instance, TAbstractCircuit* circuit) override;
};

// Applies the hook of the instance's own kind.
void UpdateInductanceOf(TINDinstance* instance, TAbstractCircuit* circuit);
