#pragma once
// The independent current source "Isource": a DC value, an AC phasor and an
// optional time function, loaded on the right-hand side only (no matrix
// elements, no equation of its own). The current flows from I+ through the
// source to I-.
#include <cstdint>
#include <memory>

#include "SourceInstance.h"

class TISRCinstance : public TSourceInstance {
public:
  TISRCinstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TISRCinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  // The current the last load drove.
  std::unique_ptr<TAbstractValue> Current;
};

class TISRCmodel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  const char* ClassName() const override { return "TISRCmodel"; }
};

class TISRCinfo : public TDeviceInfoOf<TISRCmodel, TISRCinstance> {
public:
  TISRCinfo();
  const char* ClassName() const override { return "TISRCinfo"; }
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Accept(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
};
