#pragma once
// The level-6 MOSFET: the n-th power law drain current over the common
// MOSFET instance model and load frame.
#include <cstdint>
#include <memory>

#include "Device.h"
#include "DeviceKit.h"

// Model parameters by id.
enum TMOS6modelParam : int32_t {
  mos6Vto = 101, mos6Kv, mos6Nv, mos6Kc, mos6Nc, mos6Nvth, mos6Ps, mos6Gamma, mos6Gamma1, mos6Sigma, mos6Phi,
  mos6Lambda, mos6Lambda0, mos6Lambda1, mos6Rd, mos6Rs, mos6Cbd, mos6Cbs, mos6Is, mos6Pb, mos6Cgso, mos6Cgdo,
  mos6Cgbo, mos6Cj, mos6Mj, mos6Cjsw, mos6Mjsw, mos6Js, mos6Tox, mos6Ld, mos6Rsh, mos6U0, mos6Fc, mos6Nsub,
  mos6Tpg, mos6Nss, mos6Nmos, mos6Pmos, mos6Tnom, mos6Type,
  // Keywords only the PSpice models carry: accepted, warned about, not held.
  mos6FirstPSpice = 141, mos6LastPSpice = 151
};

class TMOS6model : public TDeviceModel {
public:
  explicit TMOS6model(int32_t lineNumber);
  const char* ClassName() const override { return "TMOS6model"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  // The held value of a real parameter id (nullptr for the others).
  devkit::TGivenValue* Param(int32_t id);
  double Value(int32_t id) { return Param(id)->Real(); }
  bool Given(int32_t id) { return Param(id)->Given != 0; }

  // The nominal-temperature part of the temperature pass: tnom, the
  // oxide capacitance and the process defaults. 7 when the substrate
  // doping is below the intrinsic density.
  int32_t PrepareTemperature(TAbstractCircuit* circuit);
  // Setup's part: lambda0 defaults to lambda.
  void PrepareSetup();

  static constexpr int32_t kRealCount = mos6Tnom - mos6Vto + 1;
  devkit::TGivenValue Values[kRealCount];  // by id - 101; tpg, nmos and pmos unused
  int32_t tpg = 0;
  uint8_t tpgGiven = 0;
  int32_t deviceType = 1;  // +1 n-channel, -1 p-channel

  // Derived by PrepareTemperature for the instances.
  double coxPerArea = 0;
  double tnom = 0, vtnom = 0, fact1 = 0, egfet1 = 0, pbfact1 = 0;
};

// The instance table and the model table (the reader and the listing find
// the parameters through them).
extern const TParameterDescriptor kMOS6InstanceParams[];
extern const int32_t kMOS6InstanceParamCount;
extern const TParameterDescriptor kMOS6ModelParams[];
extern const int32_t kMOS6ModelParamCount;
