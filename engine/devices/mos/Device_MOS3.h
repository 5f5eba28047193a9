#pragma once
// The level-3 MOSFET: the semi-empirical short-channel drain current over
// the common MOSFET instance and load frame.
#include <cstdint>
#include <memory>

#include "DeviceDescriptor.h"
#include "Device_MOS3Load.h"
#include "MOSCommon.h"
#include "ResultCodes.h"

// Model parameters by id; 145 to 157 are keywords only the PSpice models
// carry: accepted, warned about, not held.
enum TMOS3modelParam : int32_t {
  mos3Vto = 101,
  mos3Kp,
  mos3Gamma,
  mos3Phi,
  mos3Rd,
  mos3Rs,
  mos3Cbd,
  mos3Cbs,
  mos3Is,
  mos3Pb,
  mos3Cgso,
  mos3Cgdo,
  mos3Cgbo,
  mos3Rsh,
  mos3Cj,
  mos3Mj,
  mos3Cjsw,
  mos3Mjsw,
  mos3Js,
  mos3Tox,
  mos3Ld,
  mos3U0,
  mos3Fc,
  mos3Nsub,
  mos3Tpg,
  mos3Nss,
  mos3Eta,
  mos3Delta,
  mos3Nfs,
  mos3Theta,
  mos3Vmax,
  mos3Kappa,
  mos3Nmos,
  mos3Pmos,
  mos3Xj,
  mos3Xd = 138,
  mos3Alpha,
  mos3InputDelta,
  mos3Tnom,
  mos3Kf,
  mos3Af,
  mos3Type,
  mos3Gdsnoi,
  mos3Jssw,
  mos3L,
  mos3N,
  mos3Nlev,
  mos3Pbsw,
  mos3Rb,
  mos3Rds,
  mos3Rg,
  mos3Tt,
  mos3W,
  mos3Wd,
  mos3Xqc,
  mos3FirstPSpice = mos3Gdsnoi,
  mos3LastPSpice = mos3Xqc
};
static_assert(mos3Xj == 135 && mos3Type == 144 && mos3Xqc == 157);

class TMOS3model : public TMOSmodel {
public:
  explicit TMOS3model(int32_t lineNumber);
  const char* ClassName() const override { return "TMOS3model"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  // The held real parameter of an id, nullptr for the others.
  devkit::TGivenValue* Param(int32_t id);

  devkit::TGivenValue kp{2e-5}, eta, delta, nfs, theta, vmax, kappa{0.2}, xj;
  // Written by the temperature step.
  double narrowFactor = 0, alpha = 0, xd = 0;
};

class TMOS3instance : public TMOSinstance {
public:
  using TMOSinstance::TMOSinstance;
  const char* ClassName() const override { return "TMOS3instance"; }
  const char* AskRoutineName() const override { return "MOS3ask"; }
  // Level 3 has no first pair of gate capacitance rows.
  int32_t CommonId(int32_t id) const override { return id == 20 || id == 21 ? 0 : mos::CommonIdOfLevel23(id, true); }

  // What the drain current reads of the geometry, the temperature and the
  // model, held by the temperature step; a load adds the bias.
  TMos3DrainInputs held;
};

class TMOS3info : public TDeviceInfoOf<TMOS3model, TMOS3instance, TMOSinfo> {
public:
  TMOS3info();
  const char* ClassName() const override { return "TMOS3info"; }
  // Distortion analysis is not supported.
  int32_t Disto(int32_t, TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcBadParameter; }

  void DeriveGainDefaults(TMOSmodel* model) override;
  double GainParameter(TMOSmodel* model) override;
  void DrainCurrent(TMOSmodel* model, TMOSinstance* instance, const TMOSbias& bias, TMOSchannel& channel) override;
  const char* InternalNodeSuffix(bool drain) const override { return drain ? "internal#drain" : "internal#source"; }
  bool RequiresOxide() const override { return true; }
  const char* LowDopingMessage() const override { return "%s: Nsub < Ni "; }
  void DeriveModelValues(TMOSmodel* model) override;
  const char* LengthWarningName(TMOSmodel*, TMOSinstance* instance) const override { return instance->GetName(); }
  void FinishInstanceTemperature(TMOSmodel* model, TMOSinstance* instance) override;
  void HoldLevelValues(TMOSmodel* model, TMOSinstance* instance) override;
  bool IntegratesJunctionsAtTransientStart() const override { return false; }
};
