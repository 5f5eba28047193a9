#pragma once
// The level-1 MOSFET: the square law with body effect and channel-length
// modulation, over the common MOSFET instance and load frame.
#include <cstdint>
#include <memory>

#include "DeviceDescriptor.h"
#include "MOSCommon.h"
#include "ResultCodes.h"

// Model parameters by id; 134 to 146 are keywords only the PSpice models
// carry: accepted, warned about, not held.
enum TMOS1modelParam : int32_t {
  mos1Vto = 101,
  mos1Kp,
  mos1Gamma,
  mos1Phi,
  mos1Lambda,
  mos1Rd,
  mos1Rs,
  mos1Cbd,
  mos1Cbs,
  mos1Is,
  mos1Pb,
  mos1Cgso,
  mos1Cgdo,
  mos1Cgbo,
  mos1Cj,
  mos1Mj,
  mos1Cjsw,
  mos1Mjsw,
  mos1Js,
  mos1Tox,
  mos1Ld,
  mos1Rsh,
  mos1U0,
  mos1Fc,
  mos1Nsub,
  mos1Tpg,
  mos1Nss,
  mos1Nmos,
  mos1Pmos,
  mos1Tnom,
  mos1Kf,
  mos1Af,
  mos1Type,
  mos1Gdsnoi,
  mos1Jssw,
  mos1L,
  mos1N,
  mos1Nlev,
  mos1Pbsw,
  mos1Rb,
  mos1Rds,
  mos1Rg,
  mos1Tt,
  mos1W,
  mos1Wd,
  mos1Xqc,
  mos1FirstPSpice = mos1Gdsnoi,
  mos1LastPSpice = mos1Xqc
};
static_assert(mos1Type == 133 && mos1Xqc == 146);

class TMOS1model : public TMOSmodel {
public:
  explicit TMOS1model(int32_t lineNumber);
  const char* ClassName() const override { return "TMOS1model"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  // The held real parameter of an id, nullptr for the others.
  devkit::TGivenValue* Param(int32_t id);

  devkit::TGivenValue kp{2e-5}, lambda;
  // gamma and lambda as the drain current reads them
  double heldGamma = 0, heldLambda = 0;
  void HoldLoadValues() override {
    TMOSmodel::HoldLoadValues();
    heldGamma = gamma.Real();
    heldLambda = lambda.Real();
  }
};

class TMOS1instance : public TMOSinstance {
public:
  using TMOSinstance::TMOSinstance;
  const char* ClassName() const override { return "TMOS1instance"; }
  const char* AskRoutineName() const override { return "MOS1ask"; }
};

class TMOS1info : public TDeviceInfoOf<TMOS1model, TMOS1instance, TMOSinfo> {
public:
  TMOS1info();
  const char* ClassName() const override { return "TMOS1info"; }
  // Distortion analysis is not supported.
  int32_t Disto(int32_t, TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcBadParameter; }

  void DeriveGainDefaults(TMOSmodel* model) override;
  double GainParameter(TMOSmodel* model) override;
  void DrainCurrent(TMOSmodel* model, TMOSinstance* instance, const TMOSbias& bias, TMOSchannel& channel) override;
};
