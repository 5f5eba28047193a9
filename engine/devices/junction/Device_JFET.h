#pragma once
// The junction field-effect transistor: a square-law drain current with a
// doping-tail correction and channel-length modulation, two gate junction
// diodes with depletion charges, and ohmic drain and source resistances.
// The hooks of the shared frame are the places the PSpice form replaces.
#include <cstdint>
#include <memory>

#include "DeviceDescriptor.h"
#include "DeviceKit.h"
#include "FETCommon.h"

// Instance parameters by id.
enum TJFETinstanceParam : int32_t {
  jfetArea = fetArea,
  jfetIcVds = fetIcVds,
  jfetIcVgs = fetIcVgs,
  jfetIc = fetIc,
  jfetOff = fetOff,
  jfetTemp,
  jfetDrainNode = 301,
  jfetGateNode,
  jfetSourceNode,
  jfetDrainPrimeNode,
  jfetSourcePrimeNode,
  jfetVgs,
  jfetVgd,
  jfetIg,
  jfetId,
  jfetIgd,
  jfetGm,
  jfetGds,
  jfetGgs,
  jfetGgd,
  jfetQgs,
  jfetCqgs,
  jfetQgd,
  jfetCqgd,
  jfetIs,
  jfetP
};

// Model parameters by id; 101 to 116 other than 111 and 112 are held.
enum TJFETmodelParam : int32_t {
  jfetVt0 = fetFirstHeld,
  jfetBeta,
  jfetLambda,
  jfetRd,
  jfetRs,
  jfetCgs,
  jfetCgd,
  jfetPb,
  jfetIsat,
  jfetFc,
  jfetNjf,
  jfetPjf,
  jfetTnom,
  jfetKf,
  jfetAf,
  jfetB,
  jfetGd = fetModelGd,
  jfetGs = fetModelGs,
  jfetType = fetModelType
};

class TJFETmodel : public TFETheldModel<jfetB, jfetNjf, jfetPjf> {
public:
  explicit TJFETmodel(int32_t lineNumber);
  const char* ClassName() const override { return "TJFETmodel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  double DrainResistance() override { return Value(jfetRd); }
  double SourceResistance() override { return Value(jfetRs); }
  double FlickerCoefficient() override { return Value(jfetKf); }
  double FlickerExponent() override { return Value(jfetAf); }

  double f2 = 0, f3 = 0, bFactor = 0;
};

class TJFETinstance : public TFETinstance {
public:
  using TFETinstance::TFETinstance;
  const char* ClassName() const override { return "TJFETinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  devkit::TGivenValue temp;
  double tempSatCurrent = 0, tempGatePotential = 0, tempCgs = 0, tempCgd = 0, tempDepletionCap = 0,
         tempCriticalVoltage = 0, tempF1 = 0;
};

class TJFETinfo : public TDeviceInfoOf<TJFETmodel, TJFETinstance, TFETinfo> {
public:
  TJFETinfo();
  const char* ClassName() const override { return "TJFETinfo"; }
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;

  TFETbias Bias(TFETmodel* model, TFETinstance* instance) override;
  TDrainCurrent DrainCurrent(TFETmodel* model, const TFETbias& bias, double vgs, double vgd) override;
  void GateJunctionCharges(TFETmodel* model, TFETinstance* instance, TAbstractCircuit* circuit, double vgd, double vgs,
                           double& capgd, double& capgs) override;
  uint32_t ChargeModes() const override { return MODETRAN | MODEAC | MODEINITSMSIG; }

  // The threshold and the transconductance parameter the load uses.
  virtual double GetThresholdVoltage(TJFETmodel* model, TJFETinstance* instance);
  virtual double GetBeta(TJFETmodel* model, TJFETinstance* instance);

protected:
  // The doping-tail factor (1 - b) / (pb - vt0): 0 without a tail (b = 1);
  // a tail with pb = vt0 is refused (7).
  static int32_t DopingTail(TJFETmodel* model);
};
