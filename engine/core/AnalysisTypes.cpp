/*
 * Maps a job type index to a row of a constant table and builds the matching analysis job through
 * that row's factory. CreateAnalysisJob goes through the same linear lookup that callers can use
 * on their own, so one table decides which analyses exist and no mutable state is shared.
 */
#include "AnalysisTypes.h"

#include <iterator>

#include "AnalAC.h"
#include "AnalDC.h"
#include "AnalDISTO.h"
#include "AnalNOISE.h"
#include "AnalOP.h"
#include "AnalPZ.h"
#include "AnalSENS.h"
#include "AnalTF.h"
#include "AnalTRAN.h"
#include "ResultCodes.h"

namespace {
template <class Job>
std::unique_ptr<TAbstractJob> Make() {
  return std::make_unique<Job>();
}

// In type-index order. Rows get their factory as their analysis is built.
const TAnalysisType kAnalysisTypes[] = {
    {jtAC, "AC", Make<TAcAnalysis>},
    {jtDCTransfer, "DC", Make<TDcTransferAnalysis>},
    {jtOperatingPoint, "OP", Make<TOperatingPointAnalysis>},
    {jtTransient, "TRAN", Make<TTransientAnalysis>},
    {jtPoleZero, "PZ", Make<TPZAN>},
    {jtTransferFunction, "TF", Make<TTransferFunctionAnalysis>},
    {jtDistortion, "DISTO", Make<TDISTOAN>},
    {jtNoise, "NOISE", Make<TNoiseAnalysis>},
    {jtSensitivity, "SENS", Make<TSENS_AN>},
};
}  // namespace

const TAnalysisType* FindAnalysisType(int32_t typeIndex) {
  for (const TAnalysisType& row : kAnalysisTypes)
    if (row.TypeIndex == typeIndex) return &row;
  return nullptr;
}

int32_t CreateAnalysisJob(int32_t typeIndex, std::unique_ptr<TAbstractJob>& job) {
  const TAnalysisType* row = FindAnalysisType(typeIndex);
  // The caller's job is written only once a factory has run; on these two early returns it keeps
  // what it held.
  if (!row) return rcBadParameter;
  if (!row->Create) return rcNotSupported;
  job = row->Create();
  return job ? rcOk : rcOutOfMemory;
}
