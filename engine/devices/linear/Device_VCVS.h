#pragma once
// "VCVS", the E card in its SPICE form: v(V+) - v(V-) = gain·(v(VC+) - v(VC-)),
// with a branch equation of its own for the output current.
#include "ControlledSource.h"

class TVCVSinstance : public TControlledSourceInstance {
public:
  TVCVSinstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TVCVSinstance"; }
  int32_t SetupMatrix(TAbstractMatrixFrame* matrix, TAbstractCircuit* circuit) override;
  void Stamp(double gain) override;
  double OutputCurrent(const double* solution) override { return solution[Branch]; }
  int32_t OwnBranch(TAbstractCircuit* circuit) override;

  int32_t Branch = 0;
  TBranchStamp Output;
  TRowPairStamp Control;  // (branch, VC+), (branch, VC-)
};

class TVCVSmodel : public TControlledSourceModel {
public:
  using TControlledSourceModel::TControlledSourceModel;
  const char* ClassName() const override { return "TVCVSmodel"; }
};

class TVCVSinfo : public TDeviceInfoOf<TVCVSmodel, TVCVSinstance, TBranchSourceInfo> {
public:
  TVCVSinfo();
  const char* ClassName() const override { return "TVCVSinfo"; }
};
