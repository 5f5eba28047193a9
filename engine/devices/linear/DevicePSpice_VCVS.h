#pragma once
// "PSpice VCVS", the E card in its VALUE, TABLE, LAPLACE and FREQ forms: a
// voltage source whose branch equation sets V(V+) − V(V-) to the output.
#include "PSpiceSource.h"

class TPSpiceVCVSinstance : public TPSpiceSourceInstance {
public:
  TPSpiceVCVSinstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TPSpiceVCVSinstance"; }
};

class TPSpiceVCVSmodel : public TPSpiceSourceModel {
public:
  using TPSpiceSourceModel::TPSpiceSourceModel;
  const char* ClassName() const override { return "TPSpiceVCVSmodel"; }
};

class TPSpiceVCVSinfo : public TDeviceInfoOf<TPSpiceVCVSmodel, TPSpiceVCVSinstance, TPSpiceBranchSourceInfo> {
public:
  TPSpiceVCVSinfo();
  const char* ClassName() const override { return "TPSpiceVCVSinfo"; }
};
