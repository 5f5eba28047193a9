#pragma once
// The independent voltage source "Vsource": a DC value, an AC phasor and an
// optional time function, driven through a branch equation whose variable
// is the source current. Other devices and expressions reach the branch by
// the source's name (FindBranch).
#include <cstdint>
#include <memory>

#include "SourceInstance.h"
#include "Stamps.h"

class TVSRCinstance : public TSourceInstance {
public:
  TVSRCinstance(TAbstractDeviceModel* model, int32_t lineNumber) : TSourceInstance(model, lineNumber) {}
  const char* ClassName() const override { return "TVSRCinstance"; }
  int32_t SetParam(int32_t id, TAbstractValue* value, int32_t select) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value,
                   int32_t select) override;

  // The branch equation (the third terminal equation), made when missing.
  int32_t MakeBranch(TAbstractCircuit* circuit);

  TBranchStamp Stamp;
};

class TVSRCmodel : public TDeviceModel {
public:
  using TDeviceModel::TDeviceModel;
  const char* ClassName() const override { return "TVSRCmodel"; }
};

class TVSRCinfo : public TDeviceInfoOf<TVSRCmodel, TVSRCinstance> {
public:
  TVSRCinfo();
  const char* ClassName() const override { return "TVSRCinfo"; }
  int32_t Load(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  bool SplitsConstantStamps() const override { return true; }
  int32_t Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                TAbstractCircuit* circuit) override;
  int32_t PzSetup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                  TAbstractCircuit* circuit) override;
  int32_t Temperature(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t FindBranch(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const char* name) override;
  int32_t AcLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t Accept(TAbstractDeviceModelList* models, TAbstractCircuit* circuit) override;
  int32_t PzLoad(TAbstractDeviceModelList* models, TAbstractCircuit* circuit, const TComplex& s) override;
};
