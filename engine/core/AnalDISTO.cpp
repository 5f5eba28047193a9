#include "AnalDISTO.h"

#include <iterator>

#include "runtime/EngineRunState.h"
#include "EngineHooks.h"
#include "TValue.h"

namespace {
const TParameterDescriptor kDistoParams[] = {
    {"start", 4, ptReal | ptSet, "starting frequency"},
    {"stop", 5, ptReal | ptSet, "ending frequency"},
    {"numsteps", 6, ptInteger | ptSet, "number of frequencies"},
    {"dec", 1, ptFlag | ptSet, "step by decades"},
    {"oct", 2, ptFlag | ptSet, "step by octaves"},
    {"lin", 3, ptFlag | ptSet, "step linearly"},
    {"f2overf1", 7, ptReal | ptSet, "ratio of F2 to F1"},
};
}  // namespace

TDISTOAN::TDISTOAN() {
  TypeIndex = jtDistortion;
  Keyword = "DISTO";
  Description = "Small signal distortion analysis";
  ParamTable = kDistoParams;
  ParamCount = static_cast<int32_t>(std::size(kDistoParams));
  Domain = jdFrequency;
  DoIc = true;
}

int32_t TDISTOAN::SetParam(TAbstractCircuit*, int32_t id, TAbstractValue* value) {
  if (!value) return 7;
  switch (id) {
    case 1:
    case 2:
    case 3:
      StepType = id;  // whatever the flag's value
      return 0;
    case 4:
    case 5: {
      double& frequency = id == 4 ? StartFreq : StopFreq;
      frequency = value->AsReal();
      if (frequency <= 0.0) {
        SetPendingMessage("Frequency of 0 is invalid");
        frequency = 1.0;
        return 11;
      }
      return 0;
    }
    case 6:
      NumSteps = value->AsInteger();
      return 0;
    case 7:
      F2OverF1 = value->AsReal();
      F2OverF1Given = true;
      return 0;
    default:
      return 7;
  }
}

int32_t TDISTOAN::AskParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  switch (id) {
    case 1:
    case 2:
    case 3:
      value = std::make_unique<TIntegerValue>(StepType == id ? 1 : 0);
      return 0;
    case 4:
      value = std::make_unique<TRealValue>(StartFreq);
      return 0;
    case 5:
      value = std::make_unique<TRealValue>(StopFreq);
      return 0;
    case 6:
      value = std::make_unique<TIntegerValue>(NumSteps);
      return 0;
    case 7:
      value = std::make_unique<TRealValue>(F2OverF1);
      return 0;
    default:
      return 7;
  }
}

int32_t TDISTOAN::Run(TAbstractCircuit*, bool) {
  EngineMessages().AddHostMessage(1, "Error: Distortion Analysis not available", -1);
  return 10;
}
