/*
 * Stores the settings of a sensitivity request and answers the sweep and tolerance settings back,
 * while Run posts an error and returns rcNotSupported without touching the circuit. Giving an
 * output node or an output source also sets the step type to DC, so a sweep type lasts only if it
 * is set after the output.
 */
#include "AnalSENS.h"

#include <iterator>

#include "EngineHooks.h"
#include "ResultCodes.h"
#include "TValue.h"

namespace {
const TParameterDescriptor kSensParams[] = {
    {"outpos", 2, ptNode | ptAsk | ptSet, "output positive node"},
    {"outneg", 3, ptNode | ptAsk | ptSet, "output negative node"},
    {"outsrc", 4, ptInstance | ptAsk | ptSet, "output current"},
    {"outname", 5, ptString | ptAsk | ptSet, "Name of output variable"},
    {"start", 10, ptReal | ptAsk | ptSet, "starting frequency"},
    {"stop", 11, ptReal | ptAsk | ptSet, "ending frequency"},
    {"numsteps", 12, ptInteger | ptAsk | ptSet, "number of frequencies"},
    {"dec", 13, ptFlag | ptSet, "step by decades"},
    {"oct", 14, ptFlag | ptSet, "step by octaves"},
    {"lin", 15, ptFlag | ptSet, "step linearly"},
    {"dc", 16, ptFlag | ptSet, "analysis at DC"},
};
// Equal to the id of "dc" in the table above, because the step type is stored as the id of its
// keyword. Changing one means changing the other.
constexpr int32_t kStepDC = 16;
}  // namespace

TSENS_AN::TSENS_AN() {
  TypeIndex = jtSensitivity;
  Keyword = "SENS";
  Description = "Sensitivity analysis";
  ParamTable = kSensParams;
  ParamCount = static_cast<int32_t>(std::size(kSensParams));
  Domain = jdFrequency;
  DoIc = true;
}

int32_t TSENS_AN::SetParam(TAbstractCircuit*, int32_t id, TAbstractValue* value) {
  if (!value) return rcBadParameter;
  switch (id) {
    case 2:
      // A positive node begins a new voltage output and clears the negative one, so "outneg" has
      // to be set after "outpos" or it is lost.
      OutPos = value->AsNode();
      OutNeg = nullptr;
      OutIsVoltage = true;
      StepType = kStepDC;
      return rcOk;
    case 3: OutNeg = value->AsNode(); return rcOk;
    case 4:
      OutSource = value->AsUid();
      // Nodes given earlier stay stored; only this flag and the step type change with them.
      OutIsVoltage = false;
      StepType = kStepDC;
      return rcOk;
    case 5: value->AsString(OutName); return rcOk;
    case 10: StartFreq = value->AsReal(); return rcOk;
    case 11: StopFreq = value->AsReal(); return rcOk;
    case 12: NumSteps = value->AsInteger(); return rcOk;
    case 13:
    case 14:
    case 15:
    case 16: StepType = id; return rcOk;
    case 17: DefTol = value->AsReal(); return rcOk;
    case 18: DefPerturbation = value->AsReal(); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TSENS_AN::AskParam(TAbstractCircuit*, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  switch (id) {
    case 10: value = std::make_unique<TRealValue>(StartFreq); return rcOk;
    case 11: value = std::make_unique<TRealValue>(StopFreq); return rcOk;
    case 12: value = std::make_unique<TIntegerValue>(NumSteps); return rcOk;
    case 13:
    case 14:
    case 15:
    // At most one of the four reads 1. After "dec", id 13 gives 1 and id 16 gives 0; before any
    // output or step type is set, all four give 0.
    case 16: value = std::make_unique<TIntegerValue>(StepType == id ? 1 : 0); return rcOk;
    case 17: value = std::make_unique<TRealValue>(DefTol); return rcOk;
    case 18: value = std::make_unique<TRealValue>(DefPerturbation); return rcOk;
    default: return rcBadParameter;
  }
}

int32_t TSENS_AN::Run(TAbstractCircuit*, bool) {
  EngineMessages().AddHostMessage(mkError, "Error: Sensitivity Analysis not available", -1);
  return rcNotSupported;
}
