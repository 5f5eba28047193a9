#pragma once
// The linear resistor in its two forms: "Resistor" (a resistance given or
// computed from sheet resistance and geometry) and "PSpice Resistor" (a model
// multiplier with linear, quadratic or exponential temperature rules). One
// base holds the conductance, the stamps and the noise; each form turns its
// parameters into the conductance through UpdateResistance.
#include <cstdint>
#include <memory>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "DeviceKit.h"
#include "Stamps.h"

// Instance parameters by id. The forms share 1 to 8 and the sensitivity
// rows; 9 is the second name of the resistance in "Resistor" and the "tc"
// vector in "PSpice Resistor".
enum TRESinstanceParam : int32_t {
  resResistance = 1,
  resWidth,
  resLength,
  resConductance,
  resSensResist,
  resCurrent,
  resPower,
  resTemp,
  resR,
  presTc = 9,
  presTc1,
  presTc2
};

// Model parameters by id; 106 and 108 are the two forms' flag rows.
enum TRESmodelParam : int32_t {
  resTc1 = 101,
  resTc2,
  resRsh,
  resDefw,
  resNarrow,
  resModelFlag,
  resTnom,
  presModelFlag,
  presR,
  presTce
};

class TRESBaseInstance : public TDeviceInstance {
public:
  using TDeviceInstance::TDeviceInstance;
  const char* ClassName() const override { return "TRESBaseInstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;
  // The resistance to use now: an expression is evaluated, and a zero
  // expression counts as 1 kOhm for this computation.
  double CurrentResistance();
  // The form's own held values by id, nullptr for any other id.
  virtual devkit::TGivenValue* Param(int32_t id) = 0;

  double Conductance = 0;
  // Set by the temperature pass when no value the conductance follows is an
  // expression: the loads then stamp it as it stands, as long as the
  // circuit's temperatures are the ones it was computed at.
  bool ConductanceFixed = false;
  double FixedTemp = 0, FixedNomTemp = 0;
  devkit::TGivenValue Resistance;
  TConductanceStamp Stamp;
  int32_t SenParamNumber = 0;
  // Last log density, integrated output and input noise; made by the first
  // noise analysis, so that the many resistors of a run without one do not
  // carry it.
  std::unique_ptr<double[]> NoiseHistory;
};

class TRESinstance : public TRESBaseInstance {
public:
  using TRESBaseInstance::TRESBaseInstance;
  const char* ClassName() const override { return "TRESinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  devkit::TGivenValue* Param(int32_t id) override;

  devkit::TGivenValue Temperature, Width, Length;
};

class TPSpiceRESInstance : public TRESBaseInstance {
public:
  TPSpiceRESInstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TPSpiceRESInstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  devkit::TGivenValue* Param(int32_t id) override;

  devkit::TGivenValue Tc1, Tc2;
};

class TRESBaseModel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  const char* ClassName() const override { return "TRESBaseModel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
  // The form's held values by id, nullptr for any other id.
  virtual devkit::TGivenValue* Param(int32_t id) = 0;

  devkit::TGivenValue Tc1, Tc2;
};

class TRESmodel : public TRESBaseModel {
public:
  explicit TRESmodel(int32_t lineNumber);
  const char* ClassName() const override { return "TRESmodel"; }
  devkit::TGivenValue* Param(int32_t id) override;

  devkit::TGivenValue Tnom{27.0}, Rsh, Defw{1e-5}, Narrow;
};

class TPSpiceRESmodel : public TRESBaseModel {
public:
  using TRESBaseModel::TRESBaseModel;
  const char* ClassName() const override { return "TPSpiceRESmodel"; }
  devkit::TGivenValue* Param(int32_t id) override;

  devkit::TGivenValue R{1.0}, Tce;
};

class TRESBaseInfo : public TPzSetupIsSetupInfo {
public:
  const char* ClassName() const override { return "TRESBaseInfo"; }
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  bool SplitsConstantStamps() const override { return true; }
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;
  int32_t Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                TNoiseData* data, double& density) override;
  // Turns the instance's parameters into its conductance.
  virtual void UpdateResistance(TAbstractDeviceModel* model, TRESBaseInstance* instance, TAbstractCircuit* circuit) = 0;
  // Whether every value UpdateResistance reads is a plain number.
  virtual bool PlainValues(TAbstractDeviceModel* model, TRESBaseInstance* instance) = 0;

protected:
  TRESBaseInfo();
};

class TRESinfo : public TDeviceInfoOf<TRESmodel, TRESinstance, TRESBaseInfo> {
public:
  TRESinfo();
  const char* ClassName() const override { return "TRESinfo"; }
  void UpdateResistance(TAbstractDeviceModel* model, TRESBaseInstance* instance, TAbstractCircuit* circuit) override;
  bool PlainValues(TAbstractDeviceModel* model, TRESBaseInstance* instance) override;
};

class TPSpiceRESinfo : public TDeviceInfoOf<TPSpiceRESmodel, TPSpiceRESInstance, TRESBaseInfo> {
public:
  TPSpiceRESinfo();
  const char* ClassName() const override { return "TPSpiceRESinfo"; }
  void UpdateResistance(TAbstractDeviceModel* model, TRESBaseInstance* instance, TAbstractCircuit* circuit) override;
  bool PlainValues(TAbstractDeviceModel* model, TRESBaseInstance* instance) override;
};
