#pragma once
// "CCVS", the H card: v(H+) - v(H-) = gain·i(control), with a branch
// equation of its own and the controlling voltage source's branch current.
#include "ControlledSource.h"

class TCCVSinstance : public TControlledSourceInstance {
public:
  TCCVSinstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TCCVSinstance"; }
  int32_t SetupMatrix(TAbstractMatrixFrame* matrix, TAbstractCircuit* circuit) override;
  void Stamp(double gain) override;
  double OutputCurrent(const double* solution) override { return solution[Branch]; }
  int32_t OwnBranch(TAbstractCircuit* circuit) override;

  int32_t Branch = 0;
  int32_t ControlBranch = 0;
  TBranchStamp Output;
  TMatrixElement* BranchControl = nullptr;  // (branch, control branch)
};

class TCCVSmodel : public TControlledSourceModel {
public:
  using TControlledSourceModel::TControlledSourceModel;
  const char* ClassName() const override { return "TCCVSmodel"; }
};

class TCCVSinfo : public TDeviceInfoOf<TCCVSmodel, TCCVSinstance, TBranchSourceInfo> {
public:
  TCCVSinfo();
  const char* ClassName() const override { return "TCCVSinfo"; }
};
