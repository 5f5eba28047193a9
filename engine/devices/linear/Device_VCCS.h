#pragma once
// "VCCS", the G card in its SPICE form: the current gain·(v(VC+) - v(VC-))
// flows from V+ through the source to V-.
#include "ControlledSource.h"

class TVCCSinstance : public TControlledSourceInstance {
public:
  TVCCSinstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TVCCSinstance"; }
  int32_t SetupMatrix(TAbstractMatrixFrame* matrix, TAbstractCircuit* circuit) override;
  void Stamp(double gain) override { Output.Load(gain); }
  double OutputCurrent(const double* solution) override { return GainValue() * (solution[Node3] - solution[Node4]); }

  TTransconductanceStamp Output;
};

class TVCCSmodel : public TControlledSourceModel {
public:
  using TControlledSourceModel::TControlledSourceModel;
  const char* ClassName() const override { return "TVCCSmodel"; }
};

class TVCCSinfo : public TDeviceInfoOf<TVCCSmodel, TVCCSinstance, TControlledSourceInfo> {
public:
  TVCCSinfo();
  const char* ClassName() const override { return "TVCCSinfo"; }
};
