#pragma once
// "PSpice CSwitch": the current-controlled switch whose resistance moves
// smoothly from Roff at ioff to Ron at ion; it keeps no state.
#include "Device_CSW.h"

class TISWITCHmodel : public TPSpiceSwitchModel {
public:
  explicit TISWITCHmodel(int32_t lineNumber) : TPSpiceSwitchModel(lineNumber, 0.001) {}
  const char* ClassName() const override { return "TISWITCHmodel"; }
};

class TISWITCHinfo : public TPSpiceSwitchInfoOf<TISWITCHmodel, TCSWBaseInstance, TCSWBaseInfo> {
public:
  TISWITCHinfo();
  const char* ClassName() const override { return "TISWITCHinfo"; }
};
