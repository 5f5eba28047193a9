#pragma once
// "PSpice Switch": the voltage-controlled switch whose resistance moves
// smoothly from Roff at voff to Ron at von; it keeps no state.
#include "Device_SW.h"

class TVSWITCHmodel : public TPSpiceSwitchModel {
public:
  explicit TVSWITCHmodel(int32_t lineNumber) : TPSpiceSwitchModel(lineNumber, 1.0) {}
  const char* ClassName() const override { return "TVSWITCHmodel"; }
};

class TVSWITCHinfo : public TPSpiceSwitchInfoOf<TVSWITCHmodel, TSWBaseInstance, TSWBaseInfo> {
public:
  TVSWITCHinfo();
  const char* ClassName() const override { return "TVSWITCHinfo"; }
};
