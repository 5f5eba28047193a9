#pragma once
// The junction FET with the parameters PSpice JFET models carry: emission
// and grading coefficients of the gate junctions, a recombination current
// with its generation factor, drain-gate impact ionisation, and PSpice
// temperature rules for the threshold, beta, the saturation currents, the
// gate potential and the capacitances. The model table, the temperature
// pass and the JFET's hooks change; every other pass is the JFET's own.
#include <cstdint>
#include <memory>

#include "Device_JFET.h"

// The model parameters only this variant has, by id.
enum TPSpiceJFETmodelParam : int32_t {
  pjfetAlpha = 117,
  pjfetBetatce,
  pjfetIsr,
  pjfetM,
  pjfetN,
  pjfetNr,
  pjfetVk,
  pjfetVtotc,
  pjfetXti
};

class TPSpiceJFETmodel : public TJFETmodel {
public:
  explicit TPSpiceJFETmodel(int32_t lineNumber);
  const char* ClassName() const override { return "TPSpiceJFETmodel"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  // The held value of one of the added parameters (nullptr for other ids).
  devkit::TGivenValue* PSpiceParam(int32_t id);
  double PSpiceValue(int32_t id) { return PSpiceParam(id)->Real(); }

  devkit::TGivenValue PSpiceValues[pjfetXti - pjfetAlpha + 1];  // by id - 117
};

class TPSpiceJFETinstance : public TJFETinstance {
public:
  using TJFETinstance::TJFETinstance;
  const char* ClassName() const override { return "TPSpiceJFETinstance"; }

  double tempThreshold = 0, tempBeta = 0, tempRecombinationCurrent = 0;
};

class TPSpiceJFETinfo : public TDeviceInfoOf<TPSpiceJFETmodel, TPSpiceJFETinstance, TJFETinfo> {
public:
  TPSpiceJFETinfo();
  const char* ClassName() const override { return "TPSpiceJFETinfo"; }
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;

  // Each gate current's conductance is its derivative by its own voltage;
  // there is no gmin across the junctions.
  TGateCurrents GateJunctionCurrents(TAbstractCircuit* circuit, TFETinstance* instance, TFETmodel* model,
                                     const TFETbias& bias, double vgd, double vgs, const TDrainCurrent& drain) override;
  // Above the corner fc·VJ the charge goes on from the depletion charge
  // there, with the linearised capacitance as its derivative.
  void GateJunctionCharges(TFETmodel* model, TFETinstance* instance, TAbstractCircuit* circuit, double vgd, double vgs,
                           double& capgd, double& capgs) override;
  double GetThresholdVoltage(TJFETmodel* model, TJFETinstance* instance) override;
  double GetBeta(TJFETmodel* model, TJFETinstance* instance) override;
};
