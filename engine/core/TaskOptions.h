#pragma once
// The options job: the 93 simulator options of .options cards with their
// defaults, corrections and refusals, and the run statistics asked back.
#include <cstdint>
#include <memory>

#include "Job.h"

class TTaskOptions : public TJobBase<TAbstractTaskOptions> {
public:
  TTaskOptions();
  const char* ClassName() const override { return "TTaskOptions"; }
  // 0 when stored; 105 for an unknown method; 11 for a value the engine
  // cannot run with (a line in the error file says why); -1 for an id that
  // is no option.
  int32_t SetParam(TAbstractCircuit* circuit, int32_t id, TAbstractValue* value) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
};

const TParameterDescriptor* OptionTable();
int32_t OptionTableCount();
