#pragma once
// The current-controlled switches' base (W cards: the control is the
// current through a named voltage source) and its SPICE form, "CSwitch".
#include "Switch.h"

// The model rows both forms of this control end their tables with.
#define CSWITCH_RESISTANCE_ROWS                                                                     \
  {"ron", swRon, kSwitchRow, "Closed resistance"}, {"roff", swRoff, kSwitchRow, "Open resistance"}, \
      {"gon", swGon, kSwitchAskRow, "Closed conductance"}, {                                        \
    "goff", swGoff, kSwitchAskRow, "Open conductance"                                               \
  }

class TCSWBaseInstance : public TSwitchInstance {
public:
  explicit TCSWBaseInstance(TAbstractDeviceModel* model, int32_t lineNumber, bool keepsState = false);
  const char* ClassName() const override { return "TCSWBaseInstance"; }
  double ControlValue(const double* solution) const override { return devkit::At(solution, ControlBranch); }
  // The controlling source's branch, or 7 after the fatal report.
  int32_t SetupControl(TAbstractCircuit* circuit) override;

  int32_t ControlBranch = 0;
};

class TCSWinstance : public TCSWBaseInstance {
public:
  TCSWinstance(TAbstractDeviceModel* model, int32_t lineNumber) : TCSWBaseInstance(model, lineNumber, true) {}
  const char* ClassName() const override { return "TCSWinstance"; }
};

class TCSWmodel : public TSpiceSwitchModel {
public:
  using TSpiceSwitchModel::TSpiceSwitchModel;
  const char* ClassName() const override { return "TCSWmodel"; }
};

class TCSWBaseInfo : public TSwitchInfo {
public:
  const char* ClassName() const override { return "TCSWBaseInfo"; }

protected:
  TCSWBaseInfo(const char* name, const char* description);
};

class TCSWinfo : public TSpiceSwitchInfoOf<TCSWmodel, TCSWinstance, TCSWBaseInfo> {
public:
  TCSWinfo();
  const char* ClassName() const override { return "TCSWinfo"; }
};
