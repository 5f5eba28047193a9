#pragma once
// "CCCS", the F card: the current gain·i(control) flows from F+ through the
// source to F-, read from the controlling voltage source's branch.
#include "ControlledSource.h"

class TCCCSinstance : public TControlledSourceInstance {
public:
  TCCCSinstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TCCCSinstance"; }
  int32_t SetupMatrix(TAbstractMatrixFrame* matrix, TAbstractCircuit* circuit) override;
  void Stamp(double gain) override { Output.Load(gain); }
  double OutputCurrent(const double* solution) override { return GainValue() * solution[ControlBranch]; }

  int32_t ControlBranch = 0;
  TColumnPairStamp Output;  // (F+, control branch), (F-, control branch)
};

class TCCCSmodel : public TControlledSourceModel {
public:
  using TControlledSourceModel::TControlledSourceModel;
  const char* ClassName() const override { return "TCCCSmodel"; }
};

class TCCCSinfo : public TDeviceInfoOf<TCCCSmodel, TCCCSinstance, TControlledSourceInfo> {
public:
  TCCCSinfo();
  const char* ClassName() const override { return "TCCCSinfo"; }
};
