#pragma once
// .sens: the parameters are kept and asked back; the analysis itself is not
// available and its run says so.
#include <string>

#include "Job.h"

class TNode;

class TSENS_AN : public TJob {
public:
  TSENS_AN();
  const char* ClassName() const override { return "TSENS_AN"; }
  int32_t SetParam(TAbstractCircuit* circuit, int32_t id, TAbstractValue* value) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
  int32_t Run(TAbstractCircuit* circuit, bool restart) override;

private:
  TNode* OutPos = nullptr;
  TNode* OutNeg = nullptr;
  const char* OutSource = nullptr;  // interned
  std::string OutName;
  bool OutIsVoltage = false;
  double StartFreq = 0.0, StopFreq = 0.0;
  int32_t NumSteps = 0;
  int32_t StepType = 0;                        // 13 decade, 14 octave, 15 linear, 16 DC
  double DefTol = 0.0, DefPerturbation = 0.0;  // set by id only
};
