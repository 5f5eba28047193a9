#pragma once
// A task: the options job and the analysis jobs of one circuit.
#include <memory>
#include <string>

#include "TaskOptions.h"

class TTask : public TAbstractTask {
public:
  TTask();
  const char* ClassName() const override { return "TTask"; }
  TAbstractTaskOptions* GetOptions() const override { return Options.get(); }
  TAbstractJobList* GetJobs() const override { return Jobs.get(); }
  std::string GetName() const override { return Name; }
  // Ascending type index 0 to 10, equal indexes in their earlier order; a
  // job with any other index leaves the list.
  void SortJobs() override;
  bool HasJobs() const override;

private:
  std::unique_ptr<TTaskOptions> Options;
  std::unique_ptr<TJobList> Jobs;
  std::string Name;
};
