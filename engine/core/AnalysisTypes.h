#pragma once
// The kinds of analysis job a deck can ask for, one row per job type index:
// keyword and the factory that makes the job (the job describes itself). A row without a
// factory is an analysis that this engine does not build yet.
#include <cstdint>
#include <memory>

#include "TAbstractJob.h"

using TJobFactory = std::unique_ptr<TAbstractJob> (*)();

struct TAnalysisType {
  int32_t TypeIndex;
  const char* Keyword;
  TJobFactory Create;  // none: not built
};

// The row of a type index (2 .. 10), none for any other (the options job is
// the task's own and has no row).
const TAnalysisType* FindAnalysisType(int32_t typeIndex);

// A new job of the type: 0; 10 when the analysis is not built; 7 for a type
// index that is no analysis; 8 when it cannot be created.
int32_t CreateAnalysisJob(int32_t typeIndex, std::unique_ptr<TAbstractJob>& job);
