#include "AnalTF.h"

#include <iterator>

#include "TAbstractValue.h"

namespace {
const TParameterDescriptor kTfParams[] = {
    {"outpos", 1, ptNode | ptSet, "Positive output node"},
    {"outneg", 2, ptNode | ptSet, "Negative output node"},
    {"outname", 5, ptString | ptSet, "Name of output variable"},
    {"outsrc", 3, ptInstance | ptSet, "Output source"},
    {"insrc", 4, ptInstance | ptSet, "Input source"},
};
}  // namespace

TTransferFunctionAnalysis::TTransferFunctionAnalysis() {
  TypeIndex = jtTransferFunction;
  Keyword = "TF";
  Description = "transfer function analysis";
  ParamTable = kTfParams;
  ParamCount = static_cast<int32_t>(std::size(kTfParams));
  Domain = jdNone;
  DoIc = false;
}

int32_t TTransferFunctionAnalysis::SetParam(TAbstractCircuit*, int32_t id, TAbstractValue* value) {
  if (!value) return 7;
  switch (id) {
    case 1:
      OutPos = value->AsNode();
      OutIsVoltage = true;
      return 0;
    case 2:
      OutNeg = value->AsNode();
      OutIsVoltage = true;
      return 0;
    case 3:
      OutSource = value->AsUid();
      OutIsCurrent = true;
      return 0;
    case 4:
      InSource = value->AsUid();
      return 0;
    case 5:
      value->AsString(OutName);
      return 0;
    default:
      return 7;
  }
}

int32_t TTransferFunctionAnalysis::Run(TAbstractCircuit*, bool) {
  return 10;  // the run joins with the operating-point solver
}
