#pragma once
// .tf: at the operating point, the small-signal ratio from an input source to
// an output, the input resistance seen by the source and the output
// resistance at the output.
#include <string>

#include "Job.h"

class TNode;

class TTransferFunctionAnalysis : public TJob {
public:
  TTransferFunctionAnalysis();
  const char* ClassName() const override { return "TTransferFunctionAnalysis"; }
  int32_t SetParam(TAbstractCircuit* circuit, int32_t id, TAbstractValue* value) override;
  int32_t Run(TAbstractCircuit* circuit, bool restart) override;

  TNode* GetOutPos() const { return OutPos; }
  TNode* GetOutNeg() const { return OutNeg; }
  const char* GetOutSource() const { return OutSource; }
  const char* GetInSource() const { return InSource; }
  const std::string& GetOutName() const { return OutName; }
  bool GetOutIsVoltage() const { return OutIsVoltage; }
  bool GetOutIsCurrent() const { return OutIsCurrent; }

private:
  TNode* OutPos = nullptr;
  TNode* OutNeg = nullptr;
  const char* OutSource = nullptr;  // interned
  const char* InSource = nullptr;   // interned
  std::string OutName;
  bool OutIsVoltage = false;
  bool OutIsCurrent = false;
  bool InIsVoltage = false;
  bool InIsCurrent = false;
};
