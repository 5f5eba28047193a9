#pragma once
// The arbitrary source ("B" card): a voltage or current source whose value
// is an expression of node voltages, branch currents and named variables.
// Every load evaluates the expression with its derivatives and stamps the
// linearisation, so Newton converges as for any nonlinear device.
#include <cstdint>
#include <memory>
#include <vector>

#include "Device.h"
#include "DeviceDescriptor.h"
#include "TAbstractParseTree.h"
#include "TAbstractValue.h"

struct TMatrixElement;

class TASRCinstance : public TDeviceInstance {
public:
  enum : int32_t { skNone = 0, skVoltage = 1, skCurrent = 2 };
  TASRCinstance(TAbstractDeviceModel* model, int32_t lineNumber) : TDeviceInstance(model, lineNumber) {}
  const char* ClassName() const override { return "TASRCinstance"; }
  // "v" (1) or "i" (2) with an expression; the value stays the caller's.
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;

  TAbstractParseTree* Tree() const { return Expression ? Expression->AsParseTree() : nullptr; }

  int32_t SourceKind = skNone;
  int32_t Branch = 0;
  std::unique_ptr<TAbstractValue> Expression;
  // In the order setup requests them; loads walk them in the same order.
  std::vector<TMatrixElement*> Elements;
  double LastValue = 0.0;
  // The derivatives and, last, the value of the initial small-signal load.
  std::vector<double> SmallSignal;
  int32_t ControllingBranch = 0;
  // The solution column each variable reads (0 for a named variable).
  std::vector<int32_t> Columns;
};

class TASRCmodel : public TDeviceModel {
public:
  explicit TASRCmodel(int32_t lineNumber) : TDeviceModel(lineNumber) {}
  const char* ClassName() const override { return "TASRCmodel"; }
};

class TASRCinfo : public TDeviceInfoOf<TASRCmodel, TASRCinstance, TPzSetupIsSetupInfo> {
public:
  TASRCinfo();
  const char* ClassName() const override { return "TASRCinfo"; }
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t FindBranch(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const char* name) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;
  int32_t ConvTest(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;

private:
  // Values of the expression's variables from the previous solution, then
  // the expression and its derivatives into Value and Derivatives. false
  // when the expression cannot be evaluated; an unknown name raises.
  bool Evaluate(TASRCinstance& instance, TAbstractCircuit* circuit, bool withLineNumber);
  // The matrix part of the linearisation with the derivatives given.
  static void StampDerivatives(TASRCinstance& instance, const double* derivatives);

  // Scratch shared by the instances of one call; it only grows.
  std::vector<double> Values, Derivatives;
  double Value = 0.0;
};
