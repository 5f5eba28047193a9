#pragma once
// .op: the circuit solved once at DC, the node and branch values handed to
// the output layer as one point.
#include "Job.h"

class TOperatingPointAnalysis : public TJob {
public:
  TOperatingPointAnalysis();
  const char* ClassName() const override { return "TOperatingPointAnalysis"; }
  int32_t Run(TAbstractCircuit* circuit, bool restart) override;
};
