/*
 * Keeps the settings of a distortion analysis and hands them back on request. SetParam stores each
 * value by its id and AskParam reads the same fields. Run uses none of them: it posts an error
 * message and returns rcNotSupported.
 */
#include "AnalDISTO.h"

#include <iterator>

#include "EngineHooks.h"
#include "ResultCodes.h"
#include "TValue.h"
#include "runtime/EngineRunState.h"

namespace {
// Ids 1 to 3 are also the values that StepType takes, so SetParam can store the id as it is.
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
  if (!value) return rcBadParameter;
  switch (id) {
    case 1:
    case 2:
    case 3:
      StepType = id;  // whatever the flag's value
      return rcOk;
    case 4:
    case 5: {
      // Both bounds share one check through this reference. A value of 0 or below is refused, yet
      // the field is left at 1.0, so a later AskParam returns 1 and not the rejected number.
      double& frequency = id == 4 ? StartFreq : StopFreq;
      frequency = value->AsReal();
      if (frequency <= 0.0) {
        SetPendingMessage("Frequency of 0 is invalid");
        frequency = 1.0;
        return rcBadValue;
      }
      return rcOk;
    }
    case 6: NumSteps = value->AsInteger(); return rcOk;
    case 7:
      F2OverF1 = value->AsReal();
      F2OverF1Given = true;
      return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TDISTOAN::AskParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  switch (id) {
    case 1:
    case 2:
    // At most one of the three flags reads 1, and all read 0 until a step type has been set.
    case 3: value = std::make_unique<TIntegerValue>(StepType == id ? 1 : 0); return rcOk;
    case 4: value = std::make_unique<TRealValue>(StartFreq); return rcOk;
    case 5: value = std::make_unique<TRealValue>(StopFreq); return rcOk;
    case 6: value = std::make_unique<TIntegerValue>(NumSteps); return rcOk;
    case 7: value = std::make_unique<TRealValue>(F2OverF1); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TDISTOAN::Run(TAbstractCircuit*, bool) {
  EngineMessages().AddHostMessage(mkError, "Error: Distortion Analysis not available", -1);
  return rcNotSupported;
}
