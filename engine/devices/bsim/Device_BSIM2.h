#pragma once
// The second short-channel MOSFET: parameter families combined once per
// exact drawn (l, w) of a model into a shared size record at temperature
// time, a gate drive joined from subthreshold to strong inversion by a
// cubic, and a tanh mobility in vds, over the shared instance, load frame
// and stamps.
#include <cstdint>
#include <memory>
#include <vector>

#include "BSIMCommon.h"
#include "DeviceDescriptor.h"

// Model parameters by id. Most come in families of three: P, lP, wP.
enum TB2modelParam : int32_t {
  b2Vfb = 101,
  b2Phi = 104,
  b2K1 = 107,
  b2K2 = 110,
  b2Eta0 = 113,
  b2EtaB = 116,
  b2Dl = 119,
  b2Dw,
  b2Mu0,
  b2Mu0B,
  b2Mus0 = 125,
  b2MusB = 128,
  b2Mu20 = 131,
  b2Mu2B = 134,
  b2Mu2G = 137,
  b2Mu30 = 140,
  b2Mu3B = 143,
  b2Mu3G = 146,
  b2Mu40 = 149,
  b2Mu4B = 152,
  b2Mu4G = 155,
  b2Ua0 = 158,
  b2UaB = 161,
  b2Ub0 = 164,
  b2UbB = 167,
  b2U10 = 170,
  b2U1B = 173,
  b2U1D = 176,
  b2N0 = 179,
  b2NB = 182,
  b2ND = 185,
  b2Vof0 = 188,
  b2VofB = 191,
  b2VofD = 194,
  b2Ai0 = 197,
  b2AiB = 200,
  b2Bi0 = 203,
  b2BiB = 206,
  b2Vghigh = 209,
  b2Vglow = 212,
  b2Tox = 215,
  b2Temp,
  b2Vdd,
  b2Vgg,
  b2Vbb,
  b2Cgso,
  b2Cgdo,
  b2Cgbo,
  b2Xpart,
  b2Rsh,
  b2Js,
  b2Pb,
  b2Mj,
  b2Pbsw,
  b2Mjsw,
  b2Cj,
  b2Cjsw,
  b2Wdf,
  b2Dell,
  b2Nmos,
  b2Pmos,
  // Keywords only the PSpice models carry: warned about, not held.
  b2Gdsnoi,
  b2Jssw,
  b2L,
  b2N,
  b2Nlev,
  b2Rb,
  b2Rds,
  b2Rg,
  b2Tt,
  b2W,
  b2FirstReal = b2Vfb,
  b2LastReal = b2Dell,
  b2FirstPSpice = b2Gdsnoi,
  b2LastPSpice = b2W
};
static_assert(b2Dell == 233 && b2W == 245);
// The shared rows stand at consecutive ids from cgso on.
static_assert(b2W - b2Cgso + 1 == kBSIMsharedModelRowCount);

// The ids the shared model frame reads, in the order TBSIMmodelIds names them.
inline constexpr TBSIMmodelIds kB2modelIds = {
    b2FirstReal, b2LastReal, b2Nmos, b2Pmos, b2FirstPSpice, b2LastPSpice, b2Dl,   b2Rsh,  b2Js,      b2Cj,
    b2Cjsw,      b2Pb,       b2Pbsw, b2Mj,   b2Mjsw,        b2Cgso,       b2Cgdo, b2Cgbo, "BSIM2ask"};

// The size-adjusted values of one drawn (l, w) of a model, shared by every
// instance of that model with exactly that size.
struct TB2SizeDependParam {
  double width = 0, length = 0;
  double vfb = 0, phi = 0, k1 = 0, k2 = 0, eta0 = 0, etaB = 0;
  double beta0 = 0, beta0B = 0, betas0 = 0, betasB = 0;
  double beta20 = 0, beta2B = 0, beta2G = 0, beta30 = 0, beta3B = 0, beta3G = 0, beta40 = 0, beta4B = 0, beta4G = 0;
  double ua0 = 0, uaB = 0, ub0 = 0, ubB = 0, u10 = 0, u1B = 0, u1D = 0;
  double n0 = 0, nB = 0, nD = 0, vof0 = 0, vofB = 0, vofD = 0;
  double ai0 = 0, aiB = 0, bi0 = 0, biB = 0, vghigh = 0, vglow = 0;
  double gdOverlapCap = 0, gsOverlapCap = 0, gbOverlapCap = 0;
  double sqrtPhi = 0, phis3 = 0, coxLW = 0, oneThirdCoxLW = 0, twoThirdCoxLW = 0, betaArg = 0, vt0 = 0;
};

class TB2model : public TBSIMmodelOf<kB2modelIds> {
public:
  explicit TB2model(int32_t lineNumber);
  const char* ClassName() const override { return "TB2model"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  uint8_t chargePartition = 0;
  // Derived at temperature time: the oxide capacitance per area (F/cm²),
  // the bias limits and the thermal voltage of the model's temperature.
  double cox = 0, vdd2 = 0, vgg2 = 0, vbb2 = 0, vtm = 0;
  // One record per distinct (l, w), in the order the instances met them.
  std::vector<std::unique_ptr<TB2SizeDependParam>> sizeParamList;
};

class TB2instance : public TBSIMinstance {
public:
  using TBSIMinstance::TBSIMinstance;
  const char* ClassName() const override { return "TB2instance"; }
  const char* AskRoutineName() const override { return "BSIM2ask"; }
  int32_t FirstOutputId() const override { return 241; }
  int32_t OutputGap() const override { return 0; }
  double ZeroBiasThreshold() const override { return sizeParams ? sizeParams->vt0 : 0.0; }

  TB2SizeDependParam* sizeParams = nullptr;
};

// The size records of one model and its instances; 7 with a fatal message
// for an effective length or width that is not positive.
int32_t B2Temperature(TB2model& model);

// The device at (vds ≥ 0, vbs, vgs), polarity applied; out.vdsat comes in
// as the previous saturation voltage, kept where no channel forms. The
// charges and capacitances only when asked for, else 0.
void EvaluateB2Device(double vds, double vbs, double vgs, const TB2SizeDependParam& p, const TB2model& model,
                      bool charges, TBSIMdeviceOutputs& out);

class TBSIM2info : public TDeviceInfoOf<TB2model, TB2instance, TBSIMinfo> {
public:
  TBSIM2info();
  const char* ClassName() const override { return "TBSIM2info"; }
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  void Evaluate(TBSIMmodel* model, TBSIMinstance* instance, double vds, double vbs, double vgs,
                TAbstractCircuit* circuit, TBSIMdeviceOutputs& out) override;
};
