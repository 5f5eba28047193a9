#pragma once
// "PSpice VCCS", the G card in its VALUE, TABLE, LAPLACE and FREQ forms: the
// output is a current from V+ through the source to V-.
#include "PSpiceSource.h"

class TPSpiceVCCSinstance : public TPSpiceSourceInstance {
public:
  TPSpiceVCCSinstance(TAbstractDeviceModel* model, int32_t lineNumber);
  const char* ClassName() const override { return "TPSpiceVCCSinstance"; }
};

class TPSpiceVCCSmodel : public TPSpiceSourceModel {
public:
  using TPSpiceSourceModel::TPSpiceSourceModel;
  const char* ClassName() const override { return "TPSpiceVCCSmodel"; }
};

class TPSpiceVCCSinfo : public TDeviceInfoOf<TPSpiceVCCSmodel, TPSpiceVCCSinstance, TPSpiceSourceInfo> {
public:
  TPSpiceVCCSinfo();
  const char* ClassName() const override { return "TPSpiceVCCSinfo"; }
};
