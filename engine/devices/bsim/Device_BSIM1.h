#pragma once
// The first short-channel MOSFET: length- and width-dependent parameter
// families combined per instance at temperature time, over the shared
// instance, load frame and stamps.
#include <cstdint>
#include <memory>

#include "BSIMCommon.h"
#include "DeviceDescriptor.h"

// Model parameters by id. Most come in families of three: P, lP, wP.
enum TB1modelParam : int32_t {
  b1Vfb = 101,
  b1Phi = 104,
  b1K1 = 107,
  b1K2 = 110,
  b1Eta = 113,
  b1X2e = 116,
  b1X3e = 119,
  b1Dl = 122,
  b1Dw,
  b1Muz,
  b1X2mz,
  b1Mus = 128,
  b1X2ms = 131,
  b1X3ms = 134,
  b1U0 = 137,
  b1X2u0 = 140,
  b1U1 = 143,
  b1X2u1 = 146,
  b1X3u1 = 149,
  b1N0 = 152,
  b1Nb = 155,
  b1Nd = 158,
  b1Tox = 161,
  b1Temp,
  b1Vdd,
  b1Cgso,
  b1Cgdo,
  b1Cgbo,
  b1Xpart,
  b1Rsh,
  b1Js,
  b1Pb,
  b1Mj,
  b1Pbsw,
  b1Mjsw,
  b1Cj,
  b1Cjsw,
  b1Wdf,
  b1Dell,
  b1Nmos,
  b1Pmos,
  // Keywords only the PSpice models carry: warned about, not held.
  b1Gdsnoi,
  b1Jssw,
  b1L,
  b1N,
  b1Nlev,
  b1Rb,
  b1Rds,
  b1Rg,
  b1Tt,
  b1W,
  b1FirstReal = b1Vfb,
  b1LastReal = b1Dell,
  b1FirstPSpice = b1Gdsnoi,
  b1LastPSpice = b1W
};
static_assert(b1Dell == 177 && b1W == 189);
// The shared rows stand at consecutive ids from cgso on.
static_assert(b1W - b1Cgso + 1 == kBSIMsharedModelRowCount);

// The ids the shared model frame reads, in the order TBSIMmodelIds names them.
inline constexpr TBSIMmodelIds kB1modelIds = {
    b1FirstReal, b1LastReal, b1Nmos, b1Pmos, b1FirstPSpice, b1LastPSpice, b1Dl,   b1Rsh,  b1Js,      b1Cj,
    b1Cjsw,      b1Pb,       b1Pbsw, b1Mj,   b1Mjsw,        b1Cgso,       b1Cgdo, b1Cgbo, "BSIM1ask"};

class TB1model : public TBSIMmodelOf<kB1modelIds> {
public:
  using TBSIMmodelOf::TBSIMmodelOf;
  const char* ClassName() const override { return "TB1model"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  // Oxide capacitance per area in F/cm², from tox at temperature time.
  double cox = 0;
};

class TB1instance : public TBSIMinstance {
public:
  using TBSIMinstance::TBSIMinstance;
  const char* ClassName() const override { return "TB1instance"; }
  const char* AskRoutineName() const override { return "BSIM1ask"; }
  int32_t FirstOutputId() const override { return 201; }
  int32_t OutputGap() const override { return 2; }
  double ZeroBiasThreshold() const override { return vt0; }

  TB1model* B1Model() const { return static_cast<TB1model*>(Model); }

  // The size-adjusted parameters (temperature time).
  double vfb = 0, phi = 0, k1 = 0, k2 = 0, eta = 0, etaB = 0, etaD = 0, betaZero = 0, betaZeroB = 0, betaVdd = 0,
         betaVddB = 0, betaVddD = 0, ugs = 0, ugsB = 0, uds = 0, udsB = 0, udsD = 0, subthSlope = 0, subthSlopeB = 0,
         subthSlopeD = 0;
  double vt0 = 0;
};

// The size adjustment of one model and of one of its instances; 7 with a
// fatal message for a card that cannot be computed.
int32_t B1ModelTemperature(TB1model& model);
int32_t B1InstanceTemperature(const TB1model& model, TB1instance& instance);

// The device at (vds ≥ 0, vbs, vgs), polarity applied; the charges and
// capacitances only when asked for, else 0.
void EvaluateB1Device(double vds, double vbs, double vgs, const TB1instance& here, const TB1model& model, bool charges,
                      TBSIMdeviceOutputs& out);

class TBSIM1info : public TDeviceInfoOf<TB1model, TB1instance, TBSIMinfo> {
public:
  TBSIM1info();
  const char* ClassName() const override { return "TBSIM1info"; }
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  void Evaluate(TBSIMmodel* model, TBSIMinstance* instance, double vds, double vbs, double vgs,
                TAbstractCircuit* circuit, TBSIMdeviceOutputs& out) override;
};
