/*
 * Orders a task's jobs by type index with one bucket per index, and treats jobs outside 0 to 10 as
 * not being there.
 */
#include "Task.h"

#include <utility>
#include <vector>

namespace {
bool Sortable(const TAbstractJob* job) { return job->GetTypeIndex() >= 0 && job->GetTypeIndex() <= 10; }
}  // namespace

TTask::TTask() : Options(std::make_unique<TTaskOptions>()), Jobs(std::make_unique<TJobList>()) {}

void TTask::SortJobs() {
  std::vector<std::unique_ptr<TAbstractJob>> byIndex[11];
  for (int i = 0; i < Jobs->Count(); ++i) {
    TAbstractJob* job = Jobs->Get(i);
    if (Sortable(job)) byIndex[job->GetTypeIndex()].push_back(Jobs->Take(i));
  }
  // Drops whatever was not moved to a bucket, before the sorted jobs go back in.
  Jobs->Clear();
  for (auto& jobs : byIndex)
    for (auto& job : jobs) Jobs->Add(std::move(job));
}

bool TTask::HasJobs() const {
  for (const auto& job : *Jobs)
    if (Sortable(job.get())) return true;
  return false;
}
