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
#include "Stamps.h"

class TRESBaseInstance : public TDeviceInstance {
public:
  TRESBaseInstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TRESBaseInstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;
  // The resistance to use now: an expression is evaluated, and a zero
  // expression counts as 1 kOhm for this computation.
  double CurrentResistance();

  double Conductance = 0;
  std::unique_ptr<TAbstractValue> Resistance;
  TConductanceStamp Stamp;
  uint8_t ResistanceGiven = 0;
  int32_t SenParamNumber = 0;
  // Last log density, integrated output and input noise.
  double NoiseHistory[3] = {};
};

class TRESinstance : public TRESBaseInstance {
public:
  TRESinstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TRESinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  std::unique_ptr<TAbstractValue> Temperature, Width, Length;
  uint8_t TemperatureGiven = 0, WidthGiven = 0, LengthGiven = 0;
};

class TPSpiceRESInstance : public TRESBaseInstance {
public:
  TPSpiceRESInstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TPSpiceRESInstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  std::unique_ptr<TAbstractValue> Tc1, Tc2;
  uint8_t Tc1Given = 255, Tc2Given = 255;
};

class TRESBaseModel : public TDeviceModel {
public:
  explicit TRESBaseModel(int32_t lineNumber);
  const char* ClassName() const override { return "TRESBaseModel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  std::unique_ptr<TAbstractValue> Tc1, Tc2;
  uint8_t Tc1Given = 0, Tc2Given = 0;
};

class TRESmodel : public TRESBaseModel {
public:
  explicit TRESmodel(int32_t lineNumber);
  const char* ClassName() const override { return "TRESmodel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  std::unique_ptr<TAbstractValue> Tnom, Rsh, Defw, Narrow;
  uint8_t TnomGiven = 0, RshGiven = 0, DefwGiven = 0, NarrowGiven = 0;
};

class TPSpiceRESmodel : public TRESBaseModel {
public:
  explicit TPSpiceRESmodel(int32_t lineNumber);
  const char* ClassName() const override { return "TPSpiceRESmodel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  std::unique_ptr<TAbstractValue> R, Tce;
  uint8_t RGiven = 0, TceGiven = 0;
};

class TRESBaseInfo : public TPzSetupIsSetupInfo {
public:
  const char* ClassName() const override { return "TRESBaseInfo"; }
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;
  int32_t Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                TNoiseData* data, double& density) override;
  // Turns the instance's parameters into its conductance.
  virtual void UpdateResistance(TAbstractDeviceModel* model, TRESBaseInstance* instance,
                                TAbstractCircuit* circuit) = 0;

protected:
  TRESBaseInfo();
};

class TRESinfo : public TDeviceInfoOf<TRESmodel, TRESinstance, TRESBaseInfo> {
public:
  TRESinfo();
  const char* ClassName() const override { return "TRESinfo"; }
  void UpdateResistance(TAbstractDeviceModel* model, TRESBaseInstance* instance, TAbstractCircuit* circuit) override;
};

class TPSpiceRESinfo : public TDeviceInfoOf<TPSpiceRESmodel, TPSpiceRESInstance, TRESBaseInfo> {
public:
  TPSpiceRESinfo();
  const char* ClassName() const override { return "TPSpiceRESinfo"; }
  void UpdateResistance(TAbstractDeviceModel* model, TRESBaseInstance* instance, TAbstractCircuit* circuit) override;
};
