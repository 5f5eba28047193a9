#pragma once
// What the four linear controlled sources share: a gain value object
// (evaluated at every load, so a brace expression follows parameter
// changes), the sensitivity parameter number, the parameter ids each type
// gives its common rows, and one walk over the type's instances for setup
// and every load. Each type only says which equations it couples.
#include <cstdint>
#include <memory>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "DeviceKit.h"
#include "ResultCodes.h"
#include "Stamps.h"
#include "TAbstractValue.h"

// The branch equation of the voltage source (or branch device) that
// controls an instance; 7 after the fatal report when there is none.
int32_t FindControllingBranch(TAbstractCircuit* circuit, const char* instanceName, const char* controlName,
                              int32_t lineNumber, int32_t& branch);

// The ids one type gives the rows all four share; 0 where the type has none.
struct TControlledSourceIds {
  int32_t Gain = 0, SensFlag = 0, Control = 0, PosNode = 0, NegNode = 0, ContPosNode = 0, ContNegNode = 0, Current = 0,
          Voltage = 0, Power = 0;
  const char* AskRoutine = nullptr;  // named in the AC refusal of "i" and "p"
};

class TControlledSourceInstance : public TDeviceInstance {
public:
  TControlledSourceInstance(TAbstractDeviceModel* model, int32_t lineNumber, const TControlledSourceIds& ids);
  const char* ClassName() const override { return "TControlledSourceInstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  // Branch equations and matrix elements; 0, or the code that ends setup.
  virtual int32_t SetupMatrix(TAbstractMatrixFrame* matrix, TAbstractCircuit* circuit) = 0;
  // The stamps with the gain's present value.
  virtual void Stamp(double gain) = 0;
  // The output current in a solution vector (from V+ through the source to V-).
  virtual double OutputCurrent(const double* solution) = 0;
  // The own branch equation, made when there is none; 0 for the types
  // without one and when making it failed.
  virtual int32_t OwnBranch(TAbstractCircuit*) { return rcOk; }

  double GainValue() { return Gain->AsReal(); }

  devkit::TGivenValue Gain;
  int32_t SenParamNumber = 0;
  const char* ControlName = nullptr;  // interned; current-controlled types only

protected:
  // The controlling source's branch, or 7 after the fatal-error report.
  int32_t FindControlBranch(TAbstractCircuit* circuit, int32_t& branch);
  // The own branch equation, made on first use and kept across unsetups.
  int32_t MakeBranch(TAbstractCircuit* circuit, int32_t& branch);

private:
  const TControlledSourceIds& Ids;
};

class TControlledSourceModel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  const char* ClassName() const override { return "TControlledSourceModel"; }
};

class TControlledSourceInfo : public TPzSetupIsSetupInfo {
public:
  const char* ClassName() const override { return "TControlledSourceInfo"; }
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  // The stamps are real and frequency-independent: the same in AC and pole-zero.
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;

protected:
  TControlledSourceInfo(const char* name, const char* description);
};

// The types with a branch equation of their own (VCVS, CCVS) answer the
// branch lookups of current-controlled sources and current variables.
class TBranchSourceInfo : public TControlledSourceInfo {
public:
  const char* ClassName() const override { return "TBranchSourceInfo"; }
  int32_t FindBranch(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const char* name) override;
  // Keeps the branch equations; a later setup reuses them.
  int32_t Unsetup(TAbstractDeviceModelList*, TAbstractCircuit*) override { return rcOk; }

protected:
  using TControlledSourceInfo::TControlledSourceInfo;
};

// The sensitivity rows every controlled source ends its table with.
#define CONTROLLED_SOURCE_SENSITIVITY_ROWS                                                              \
  {"sens_dc", devkit::sensDc, ptReal | ptAsk | ptUninteresting, "dc sensitivity "},                     \
      {"sens_real", devkit::sensReal, ptReal | ptAsk | ptUninteresting, "real part of ac sensitivity"}, \
      {"sens_imag", devkit::sensImag, ptReal | ptAsk | ptUninteresting, "imag part of ac sensitivity"}, \
      {"sens_mag", devkit::sensMag, ptReal | ptAsk | ptUninteresting, "sensitivity of ac magnitude"},   \
      {"sens_ph", devkit::sensPh, ptReal | ptAsk | ptUninteresting, "sensitivity of ac phase"}, {       \
    "sens_cplx", devkit::sensCplx, ptComplex | ptAsk | ptUninteresting, "ac sensitivity"                \
  }
