#pragma once
// The GaAs MESFET: a drain current with a cubic approach to saturation, a
// doping-tail term and channel-length modulation, two gate Schottky
// diodes, a gate charge that moves smoothly between the two gate
// capacitances, and series drain and source resistances. No parameter
// depends on temperature: every exponential takes the thermal voltage at
// 27 degrees Celsius.
#include <cstdint>
#include <memory>

#include "DeviceDescriptor.h"
#include "DeviceKit.h"
#include "FETCommon.h"

// Instance parameters by id.
enum TMESinstanceParam : int32_t {
  mesArea = fetArea,
  mesIcVds = fetIcVds,
  mesIcVgs = fetIcVgs,
  mesIc = fetIc,
  mesOff = fetOff,
  mesIs,
  mesP,
  mesDrainNode = 201,
  mesGateNode,
  mesSourceNode,
  mesDrainPrimeNode,
  mesSourcePrimeNode,
  mesVgs,
  mesVgd,
  mesCg,
  mesCd,
  mesCgd,
  mesGm,
  mesGds,
  mesGgs,
  mesGgd,
  mesQgs,
  mesCqgs,
  mesQgd,
  mesCqgd
};

// Model parameters by id; 101 to 116 other than 113 and 114 are held.
enum TMESmodelParam : int32_t {
  mesVt0 = fetFirstHeld,
  mesAlpha,
  mesBeta,
  mesLambda,
  mesB,
  mesRd,
  mesRs,
  mesCgsZero,
  mesCgdZero,
  mesPb,
  mesIsat,
  mesFc,
  mesNmf,
  mesPmf,
  mesKf,
  mesAf,
  mesGd = fetModelGd,
  mesGs = fetModelGs,
  mesDeplCap,
  mesVcrit,
  mesType = fetModelType
};

class TMESmodel : public TFETheldModel<mesAf, mesNmf, mesPmf> {
public:
  explicit TMESmodel(int32_t lineNumber);
  const char* ClassName() const override { return "TMESmodel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  double DrainResistance() override { return Value(mesRd); }
  double SourceResistance() override { return Value(mesRs); }
  double FlickerCoefficient() override { return Value(mesKf); }
  double FlickerExponent() override { return Value(mesAf); }

  double depletionCap = 0, vcrit = 0;
};

class TMESinstance : public TFETinstance {
public:
  using TFETinstance::TFETinstance;
  const char* ClassName() const override { return "TMESinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;
};

// The gate charge at (vgs, vgd) and its derivatives by each voltage.
struct TMesGateCharge {
  double q = 0, cgs = 0, cgd = 0;
};
// Needs phib above 0.5 V, which the temperature pass makes sure of.
TMesGateCharge MesGateCharge(double vgs, double vgd, double phib, double vcap, double vto, double cgs0, double cgd0);

class TMESinfo : public TDeviceInfoOf<TMESmodel, TMESinstance, TFETinfo> {
public:
  TMESinfo();
  const char* ClassName() const override { return "TMESinfo"; }
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;

  TFETbias Bias(TFETmodel* model, TFETinstance* instance) override;
  TDrainCurrent DrainCurrent(TFETmodel* model, const TFETbias& bias, double vgs, double vgd) override;
  // The charge split into a gate-source and a gate-drain part by the change
  // of each branch voltage since the last time point.
  void GateJunctionCharges(TFETmodel* model, TFETinstance* instance, TAbstractCircuit* circuit, double vgd, double vgs,
                           double& capgd, double& capgs) override;
  uint32_t ChargeModes() const override { return MODETRAN | MODEINITSMSIG; }
};
