#pragma once
// The two-terminal capacitor in its two forms: "Capacitor" (a capacitance
// given or computed from a junction-capacitance model and geometry) and
// "PSpice Capacitor" (a model multiplier with voltage and temperature
// coefficients). One base holds the charge state, integrates it and stamps
// the transient, AC and pole-zero contributions; each form turns its
// parameters into the capacitance through UpdateCapacitance.
#include <cstdint>
#include <memory>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "DeviceKit.h"
#include "PSpiceScaledModel.h"
#include "Stamps.h"

// Instance parameters by id; "PSpice Capacitor" has no geometry.
enum TCAPinstanceParam : int32_t { capCapacitance = 1, capIc, capWidth, capLength, capSensCap, capCurrent, capPower };

// Model parameters of "Capacitor" by id; 104 is the model's flag row.
enum TCAPmodelParam : int32_t { capCj = 101, capCjsw, capDefw, capModelFlag, capNarrow };

class TCapBaseInstance : public TDeviceInstance {
public:
  using TDeviceInstance::TDeviceInstance;
  const char* ClassName() const override { return "TCapBaseInstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;
  // The capacitance itself (a real or an expression value), not a copy.
  TAbstractValue* GetCapacitance() const { return Capacitance.Object(); }
  // The held values by id, nullptr for any other id.
  virtual devkit::TGivenValue* Param(int32_t id);

  // First, in the word the base class leaves half empty: a large deck's
  // capacitors are then a block size smaller.
  int32_t SenParamNumber = 0;
  devkit::TGivenValue Capacitance;
  devkit::TGivenValue InitialCondition;
  TConductanceStamp Stamp;
  double SmallSignalCapacitance = 0;
  // The plain capacitance the constant stamps took, for the rest of the
  // loads under the same inputs.
  double HeldCapacitance = 0;
};

class TCAPinstance : public TCapBaseInstance {
public:
  using TCapBaseInstance::TCapBaseInstance;
  const char* ClassName() const override { return "TCAPinstance"; }
  devkit::TGivenValue* Param(int32_t id) override;

  devkit::TGivenValue Width, Length;
};

class TPSpiceCAPinstance : public TCapBaseInstance {
public:
  TPSpiceCAPinstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TPSpiceCAPinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;

  // The value as set; the effective capacitance is derived from it anew at
  // every Temperature, so the coefficients never compound.
  std::unique_ptr<TAbstractValue> NominalCapacitance;
};

class TCAPmodel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  const char* ClassName() const override { return "TCAPmodel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
  devkit::TGivenValue* Param(int32_t id);

  devkit::TGivenValue Cj, Cjsw, Defw{1e-5}, Narrow;
};

// c, tc1, tc2, vc1, vc2; the flag row "cap".
class TPSpiceCAPmodel : public TPSpiceScaledModel {
public:
  using TPSpiceScaledModel::TPSpiceScaledModel;
  const char* ClassName() const override { return "TPSpiceCAPmodel"; }
};

class TCapBaseInfo : public TPzSetupIsSetupInfo {
public:
  const char* ClassName() const override { return "TCapBaseInfo"; }
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  bool SplitsConstantStamps() const override { return true; }
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Trunc(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, double& timeStep) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t SetIC(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;
  // Turns the instance's parameters into its capacitance.
  virtual void UpdateCapacitance(TAbstractDeviceModel* model, TCapBaseInstance* instance,
                                 TAbstractCircuit* circuit) = 0;

protected:
  TCapBaseInfo();
};

class TCAPinfo : public TDeviceInfoOf<TCAPmodel, TCAPinstance, TCapBaseInfo> {
public:
  TCAPinfo();
  const char* ClassName() const override { return "TCAPinfo"; }
  void UpdateCapacitance(TAbstractDeviceModel* model, TCapBaseInstance* instance, TAbstractCircuit* circuit) override;
};

class TPSpiceCAPinfo : public TDeviceInfoOf<TPSpiceCAPmodel, TPSpiceCAPinstance, TCapBaseInfo> {
public:
  TPSpiceCAPinfo();
  const char* ClassName() const override { return "TPSpiceCAPinfo"; }
  void UpdateCapacitance(TAbstractDeviceModel* model, TCapBaseInstance* instance, TAbstractCircuit* circuit) override;
};
