#pragma once
// The level-2 MOSFET: the bulk-charge drain current with short-channel,
// narrow-width, weak-inversion, mobility, velocity-saturation and
// punch-through terms, over the common MOSFET instance and load frame.
#include <cstdint>
#include <memory>

#include "DeviceDescriptor.h"
#include "Device_MOS2Load.h"
#include "MOSCommon.h"
#include "ResultCodes.h"

// Model parameters by id; 142 to 154 are keywords only the PSpice models
// carry: accepted, warned about, not held.
enum TMOS2modelParam : int32_t {
  mos2Vto = 101,
  mos2Kp,
  mos2Gamma,
  mos2Phi,
  mos2Lambda,
  mos2Rd,
  mos2Rs,
  mos2Cbd,
  mos2Cbs,
  mos2Is,
  mos2Pb,
  mos2Cgso,
  mos2Cgdo,
  mos2Cgbo,
  mos2Cj,
  mos2Mj,
  mos2Cjsw,
  mos2Mjsw,
  mos2Js,
  mos2Tox,
  mos2Ld,
  mos2Rsh,
  mos2U0,
  mos2Fc,
  mos2Nsub,
  mos2Tpg,
  mos2Nss,
  mos2Nfs,
  mos2Delta,
  mos2Uexp,
  mos2Vmax,
  mos2Xj,
  mos2Neff,
  mos2Ucrit,
  mos2Nmos,
  mos2Pmos,
  mos2Tnom,
  mos2Kf = 139,
  mos2Af,
  mos2Type,
  mos2Gdsnoi,
  mos2Jssw,
  mos2L,
  mos2N,
  mos2Nlev,
  mos2Pbsw,
  mos2Rb,
  mos2Rds,
  mos2Rg,
  mos2Tt,
  mos2W,
  mos2Wd,
  mos2Xqc,
  mos2FirstPSpice = mos2Gdsnoi,
  mos2LastPSpice = mos2Xqc
};
static_assert(mos2Tnom == 137 && mos2Type == 141 && mos2Xqc == 154);

class TMOS2model : public TMOSmodel {
public:
  explicit TMOS2model(int32_t lineNumber);
  const char* ClassName() const override { return "TMOS2model"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  // The held real parameter of an id, nullptr for the others.
  devkit::TGivenValue* Param(int32_t id);

  devkit::TGivenValue kp, lambda, delta, uexp, ucrit{1e4}, vmax, xj, neff{1.0}, nfs;
  double xd = 0;  // depletion-width coefficient, written by the temperature step
};

class TMOS2instance : public TMOSinstance {
public:
  using TMOSinstance::TMOSinstance;
  const char* ClassName() const override { return "TMOS2instance"; }
  const char* AskRoutineName() const override { return "MOS2ask"; }
  int32_t CommonId(int32_t id) const override { return mos::CommonIdOfLevel23(id, false); }

  // What the drain current reads of the geometry, the temperature and the
  // model, held by the temperature step; a load adds the bias.
  TMos2DrainInputs held;
};

class TMOS2info : public TDeviceInfoOf<TMOS2model, TMOS2instance, TMOSinfo> {
public:
  TMOS2info();
  const char* ClassName() const override { return "TMOS2info"; }
  // Distortion analysis is not supported.
  int32_t Disto(int32_t, TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcBadParameter; }

  void DeriveGainDefaults(TMOSmodel* model) override;
  double GainParameter(TMOSmodel* model) override;
  void DrainCurrent(TMOSmodel* model, TMOSinstance* instance, const TMOSbias& bias, TMOSchannel& channel) override;
  const char* InternalNodeSuffix(bool drain) const override { return drain ? "internal#drain" : "internal#source"; }
  bool RequiresOxide() const override { return true; }
  void DeriveModelValues(TMOSmodel* model) override;
  const char* LengthWarningName(TMOSmodel*, TMOSinstance* instance) const override { return instance->GetName(); }
  void FinishInstanceTemperature(TMOSmodel* model, TMOSinstance* instance) override;
  void HoldLevelValues(TMOSmodel* model, TMOSinstance* instance) override;
  bool IntegratesJunctionsAtTransientStart() const override { return false; }
};
