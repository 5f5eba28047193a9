#pragma once
// .disto: the parameters are kept and asked back; the analysis itself is not
// available and its run says so.
#include "Job.h"

class TDISTOAN : public TJob {
public:
  TDISTOAN();
  const char* ClassName() const override { return "TDISTOAN"; }
  int32_t SetParam(TAbstractCircuit* circuit, int32_t id, TAbstractValue* value) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
  int32_t Run(TAbstractCircuit* circuit, bool restart) override;

private:
  double StartFreq = 0.0, StopFreq = 0.0;
  int32_t StepType = 0;  // 1 decade, 2 octave, 3 linear
  int32_t NumSteps = 0;
  double F2OverF1 = 0.0;
  bool F2OverF1Given = false;
};
