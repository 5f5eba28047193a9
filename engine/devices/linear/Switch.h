#pragma once
// What the four switches share: a two-terminal conductance stamped at every
// load, chosen from the control value by the type's SwitchConductance. The
// control kinds (a node pair, a source's branch) differ in their instances
// and tables; the forms differ in their models: the SPICE form keeps an
// open/closed state with a threshold and hysteresis band, the PSpice form
// changes the resistance smoothly between two control values.
#include <cstdint>
#include <memory>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "DeviceKit.h"
#include "Stamps.h"

// Model parameter ids, the same in all four tables; 104/105 belong to the
// SPICE form, 108/109 to the PSpice form.
enum TSwitchModelParam : int32_t {
  swModelFlag = 101,
  swRon,
  swRoff,
  swThreshold,
  swHysteresis,
  swGon,
  swGoff,
  swOnValue,
  swOffValue
};

class TSwitchModel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  const char* ClassName() const override { return "TSwitchModel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
  // The form's own held values by id, nullptr for any other id.
  virtual devkit::TGivenValue* Param(int32_t) { return nullptr; }
  // The defaults of setup: 1 ohm closed, gmin open.
  void InstallDefaults(double gmin);

  devkit::TGivenValue Ron{1.0}, Roff{1e12};
  double OnConductance = 1.0, OffConductance = 1e-12;
};

class TSpiceSwitchModel : public TSwitchModel {
public:
  using TSwitchModel::TSwitchModel;
  const char* ClassName() const override { return "TSpiceSwitchModel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  devkit::TGivenValue* Param(int32_t id) override;

  devkit::TGivenValue Threshold, Hysteresis;  // the hysteresis as its magnitude
};

class TPSpiceSwitchModel : public TSwitchModel {
public:
  TPSpiceSwitchModel(int32_t lineNumber, double onValue) : TSwitchModel(lineNumber), OnValue(onValue) {}
  const char* ClassName() const override { return "TPSpiceSwitchModel"; }
  devkit::TGivenValue* Param(int32_t id) override;

  devkit::TGivenValue OnValue, OffValue;
};

// The flags of the model tables' value rows.
constexpr uint32_t kSwitchRow = ptAsk | ptSet | ptReal | ptUninteresting;
constexpr uint32_t kSwitchAskRow = ptAsk | ptReal | ptUninteresting;

// The ids one control kind gives its instance rows; 0 where it has none.
struct TSwitchInstanceIds {
  int32_t Control = 0, On = 0, Off = 0, PosNode = 0, NegNode = 0, ContPosNode = 0, ContNegNode = 0, Current = 0,
          Power = 0;
  const char* AskRoutine = nullptr;  // named in the AC refusal of "i" and "p"
};

class TSwitchInstance : public TDeviceInstance {
public:
  // keepsState: the SPICE form, which takes "on" and "off".
  TSwitchInstance(TAbstractDeviceModel* model, int32_t lineNumber, const TSwitchInstanceIds& ids, bool keepsState)
      : TDeviceInstance(model, lineNumber), KeepsState(keepsState), Ids(ids) {}
  const char* ClassName() const override { return "TSwitchInstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  // The control value in a solution vector.
  virtual double ControlValue(const double* solution) const = 0;
  // What the control needs at setup; 0 or the code that ends it.
  virtual int32_t SetupControl(TAbstractCircuit*) { return rcOk; }

  TConductanceStamp Stamp;
  double Conductance = 0;  // kept by each load
  // Last log density, integrated output and input noise.
  double NoiseHistory[3] = {};
  const char* ControlName = nullptr;  // interned; current-controlled kinds only
  uint8_t InitiallyClosed = 0;
  const bool KeepsState;

private:
  const TSwitchInstanceIds& Ids;
};

class TSwitchInfo : public TPzSetupIsSetupInfo {
public:
  const char* ClassName() const override { return "TSwitchInfo"; }
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;
  int32_t Noise(int32_t mode, int32_t operation, TAbstractDeviceModelList* models, TAbstractCircuit* circuit,
                TNoiseData* data, double& density) override;
  // The conductance at control value x; state -1 lets a stateful form
  // determine (and keep) its state, any other value is the state to use.
  virtual double SwitchConductance(TAbstractDeviceModel* model, TAbstractCircuit* circuit, double x, double state,
                                   TSwitchInstance* instance) = 0;

protected:
  TSwitchInfo(const char* name, const char* description);
  // The conductance of the state kept at the present time point.
  double PresentConductance(TAbstractDeviceModel* model, TAbstractCircuit* circuit, TSwitchInstance* instance);
};

// The SPICE form: on or off conductance by the state, determined first
// when state is -1.
double SpiceSwitchConductance(const TSpiceSwitchModel& model, TAbstractCircuit* circuit, double x, double state,
                              TSwitchInstance* instance);
// The PSpice form's resistance: Ron at and beyond the on value, Roff at and
// beyond the off value, a cubic in log resistance between.
double PSpiceSwitchResistance(const TPSpiceSwitchModel& model, double x);

// A SPICE-form descriptor over a control kind's base.
template <class TModel, class TInstance, class TBase>
class TSpiceSwitchInfoOf : public TDeviceInfoOf<TModel, TInstance, TBase> {
public:
  using TDeviceInfoOf<TModel, TInstance, TBase>::TDeviceInfoOf;
  double SwitchConductance(TAbstractDeviceModel* model, TAbstractCircuit* circuit, double x, double state,
                           TSwitchInstance* instance) override {
    return SpiceSwitchConductance(*static_cast<TModel*>(model), circuit, x, state, instance);
  }
};

// A PSpice-form descriptor over a control kind's base; a model of another
// type conducts 1.
template <class TModel, class TInstance, class TBase>
class TPSpiceSwitchInfoOf : public TDeviceInfoOf<TModel, TInstance, TBase> {
public:
  using TDeviceInfoOf<TModel, TInstance, TBase>::TDeviceInfoOf;
  double SwitchConductance(TAbstractDeviceModel* model, TAbstractCircuit*, double x, double,
                           TSwitchInstance*) override {
    auto* own = dynamic_cast<TModel*>(model);
    return own ? 1.0 / PSpiceSwitchResistance(*own, x) : 1.0;
  }
};
