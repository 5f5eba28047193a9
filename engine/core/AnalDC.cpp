#include "AnalDC.h"

#include <iterator>

#include "SourceInstance.h"
#include "TAbstractCircuit.h"
#include "TAbstractValue.h"

namespace {
const TParameterDescriptor kDcParams[] = {
    {"start1", 1, ptReal | ptSet, "starting voltage/current"},
    {"stop1", 2, ptReal | ptSet, "ending voltage/current"},
    {"step1", 3, ptReal | ptSet, "voltage/current step"},
    {"start2", 6, ptReal | ptSet, "starting voltage/current"},
    {"stop2", 7, ptReal | ptSet, "ending voltage/current"},
    {"step2", 8, ptReal | ptSet, "voltage/current step"},
    {"name1", 4, ptInstance | ptSet, "name of source to step"},
    {"name2", 9, ptInstance | ptSet, "name of source to step"},
    {"type1", 5, ptInteger | ptSet, "type of source to step"},
    {"type2", 10, ptInteger | ptSet, "type of source to step"},
};
// Ids of one level, relative to the level's first id (1 and 6).
enum : int32_t { idStart, idStop, idStep, idName, idType, kIdsPerLevel };
}  // namespace

TDcTransferAnalysis::TDcTransferAnalysis() {
  TypeIndex = jtDCTransfer;
  Keyword = "DC";
  Description = "D.C. Transfer curve analysis";
  ParamTable = kDcParams;
  ParamCount = static_cast<int32_t>(std::size(kDcParams));
  Domain = jdSweep;
  DoIc = true;
}

int32_t TDcTransferAnalysis::SetParam(TAbstractCircuit*, int32_t id, TAbstractValue* value) {
  if (!value || id < 1 || id > kLevels * kIdsPerLevel) return 7;
  int32_t level = (id - 1) / kIdsPerLevel;
  TSweepLevel& sweep = Levels[level];
  switch ((id - 1) % kIdsPerLevel) {
    case idStart: sweep.Start = value->AsReal(); break;
    case idStop: sweep.Stop = value->AsReal(); break;
    case idStep: sweep.Step = value->AsReal(); break;
    case idName: sweep.Name = value->AsUid(); break;
    case idType: sweep.Kind = value->AsInteger(); break;
  }
  if (NestLevel < level) NestLevel = level;
  sweep.Given = true;
  return 0;
}

int32_t TDcTransferAnalysis::Run(TAbstractCircuit*, bool) {
  return 10;  // the run joins with the operating-point solver
}

double TDcTransferAnalysis::PresentValue(TAbstractCircuit* circuit, int32_t level) const {
  const TSweepLevel& sweep = Levels[level];
  if (sweep.Kind < 0) {
    bool found = false;
    return circuit ? circuit->GetVariableValue("TEMP", found) : 0.0;
  }
  auto* source = dynamic_cast<TSourceInstance*>(sweep.Element);
  return source && source->GetDc() ? source->GetDc()->AsReal() : 0.0;
}
