#pragma once
// The voltage-controlled switches' base (S cards: the control is the
// voltage from SC+ to SC-) and its SPICE form, "Switch".
#include "Switch.h"

// The model rows both forms of this control end their tables with.
#define SWITCH_RESISTANCE_ROWS                                                                                    \
  {"ron", swRon, kSwitchRow, "Resistance when closed"}, {"gon", swGon, kSwitchAskRow, "Conductance when closed"}, \
      {"roff", swRoff, kSwitchRow, "Resistance when open"}, {                                                     \
    "goff", swGoff, kSwitchAskRow, "Conductance when open"                                                        \
  }

class TSWBaseInstance : public TSwitchInstance {
public:
  explicit TSWBaseInstance(TAbstractDeviceModel* model, int32_t lineNumber, bool keepsState = false);
  const char* ClassName() const override { return "TSWBaseInstance"; }
  double ControlValue(const double* solution) const override { return devkit::Difference(solution, Node3, Node4); }
};

class TSWinstance : public TSWBaseInstance {
public:
  TSWinstance(TAbstractDeviceModel* model, int32_t lineNumber) : TSWBaseInstance(model, lineNumber, true) {}
  const char* ClassName() const override { return "TSWinstance"; }
};

class TSWmodel : public TSpiceSwitchModel {
public:
  using TSpiceSwitchModel::TSpiceSwitchModel;
  const char* ClassName() const override { return "TSWmodel"; }
};

class TSWBaseInfo : public TSwitchInfo {
public:
  const char* ClassName() const override { return "TSWBaseInfo"; }

protected:
  TSWBaseInfo(const char* name, const char* description);
};

class TSWinfo : public TSpiceSwitchInfoOf<TSWmodel, TSWinstance, TSWBaseInfo> {
public:
  TSWinfo();
  const char* ClassName() const override { return "TSWinfo"; }
};
