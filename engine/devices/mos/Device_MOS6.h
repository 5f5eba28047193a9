#pragma once
// The level-6 MOSFET: the n-th power law drain current over the common
// MOSFET instance model and load frame.
#include <cstdint>
#include <memory>

#include "DeviceDescriptor.h"
#include "MOS6Load.h"
#include "MOSCommon.h"

// Model parameters by id.
enum TMOS6modelParam : int32_t {
  mos6Vto = 101,
  mos6Kv,
  mos6Nv,
  mos6Kc,
  mos6Nc,
  mos6Nvth,
  mos6Ps,
  mos6Gamma,
  mos6Gamma1,
  mos6Sigma,
  mos6Phi,
  mos6Lambda,
  mos6Lambda0,
  mos6Lambda1,
  mos6Rd,
  mos6Rs,
  mos6Cbd,
  mos6Cbs,
  mos6Is,
  mos6Pb,
  mos6Cgso,
  mos6Cgdo,
  mos6Cgbo,
  mos6Cj,
  mos6Mj,
  mos6Cjsw,
  mos6Mjsw,
  mos6Js,
  mos6Tox,
  mos6Ld,
  mos6Rsh,
  mos6U0,
  mos6Fc,
  mos6Nsub,
  mos6Tpg,
  mos6Nss,
  mos6Nmos,
  mos6Pmos,
  mos6Tnom,
  mos6Type,
  // Keywords only the PSpice models carry: accepted, warned about, not held.
  mos6Gdsnoi = 141,
  mos6Jssw,
  mos6L,
  mos6N,
  mos6Nlev,
  mos6Pbsw,
  mos6Rb,
  mos6Rds,
  mos6Rg,
  mos6Tt,
  mos6W,
  mos6FirstPSpice = mos6Gdsnoi,
  mos6LastPSpice = mos6W
};
static_assert(mos6Type == 140 && mos6W == 151);

class TMOS6model : public TMOSmodel {
public:
  explicit TMOS6model(int32_t lineNumber);
  const char* ClassName() const override { return "TMOS6model"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  // The held value of a real parameter id (nullptr for the others).
  devkit::TGivenValue* Param(int32_t id);

  devkit::TGivenValue kv{2.0}, nv{0.5}, kc{5e-5}, nc{1.0}, nvth{0.5}, ps, gamma1, sigma, lambda, lambda0, lambda1;
};

class TMOS6instance : public TMOSinstance {
public:
  using TMOSinstance::TMOSinstance;
  const char* ClassName() const override { return "TMOS6instance"; }
  const char* AskRoutineName() const override { return "MOS6ask"; }

  // What the drain current reads of the temperature and the model, held by
  // the temperature step; a load adds the bias and the gain factor.
  TMos6DrainInputs held;
};

// Level 6 takes the common small-signal, pole-zero and noise routines, and
// its pole-zero setup is its setup. It has no distortion routine.
class TMOS6info : public TDeviceInfoOf<TMOS6model, TMOS6instance, TMOSinfo> {
public:
  TMOS6info();
  const char* ClassName() const override { return "TMOS6info"; }

  void SetupModel(TMOSmodel* model) override;
  void DeriveGainDefaults(TMOSmodel* model) override;
  void DeriveBodyDefaults(TMOSmodel* model) override;
  double GainParameter(TMOSmodel* model) override;
  void SeriesConductances(TMOSmodel* model, TMOSinstance* instance) override;
  void DrainCurrent(TMOSmodel* model, TMOSinstance* instance, const TMOSbias& bias, TMOSchannel& channel) override;
  void HoldLevelValues(TMOSmodel* model, TMOSinstance* instance) override;
  bool ReportsConvergenceProblems() const override { return false; }
};
