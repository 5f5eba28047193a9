#pragma once
// The level-1 MOSFET: the square law with body effect and channel-length
// modulation, over the common MOSFET instance and load frame.
#include <cstdint>
#include <memory>

#include "DeviceDescriptor.h"
#include "MOSCommon.h"
#include "ResultCodes.h"

class TMOS1model : public TMOSmodel {
public:
  explicit TMOS1model(int32_t lineNumber);
  const char* ClassName() const override { return "TMOS1model"; }
  int32_t SetModelParam(int32_t id, TAbstractValue* value) override;
  int32_t AskModelParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;

  // The held real parameter of an id, nullptr for the others.
  devkit::TGivenValue* Param(int32_t id);

  devkit::TGivenValue kp{2e-5}, lambda;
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
