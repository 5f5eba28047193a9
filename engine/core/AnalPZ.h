#pragma once
// .pz: the circuit linearised at its operating point, then the poles and the
// zeros of the transfer function from an input node pair (driven by a
// voltage or a current) to an output node pair, found as the roots of the
// determinant of the admittance matrix in s. The roots go to the listing and
// to a pole-zero chart of the viewer.
#include <cstdint>
#include <string>
#include <vector>

#include "Job.h"
#include "PzRootSearch.h"

struct TMatrixElement;

class TPZAN : public TJob {
public:
  enum : int32_t { itVoltage = 1, itCurrent = 2 };
  enum : int32_t { rqPoles = 1, rqZeros = 2, rqBoth = 3 };

  TPZAN();
  const char* ClassName() const override { return "TPZAN"; }
  int32_t SetParam(TAbstractCircuit* circuit, int32_t id, TAbstractValue* value) override;
  int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) override;
  // 0; -1 when stopped; 107 with a transmission line; 109 for a shorted
  // input or output; 110 when the transfer function is +1 or -1; else the
  // failing code.
  int32_t Run(TAbstractCircuit* circuit, bool restart) override;

  const std::vector<TPzRoot>& Poles() const { return PoleList; }
  const std::vector<TPzRoot>& Zeros() const { return ZeroList; }

  // Equation numbers of the node pairs (0 ground).
  int32_t InputPos = 0, InputNeg = 0, OutputPos = 0, OutputNeg = 0;
  int32_t InputType = 0;
  int32_t RequestedRoots = 0;

  // Set by the circuit's pole-zero setup, used by its pole-zero load: the
  // column replaced by the drive, the column it is added into, and the drive.
  int32_t SolutionColumn = 0, BalanceColumn = 0;
  TMatrixElement* DrivePos = nullptr;
  TMatrixElement* DriveNeg = nullptr;
  // The sign the matrix ordering gives every determinant.
  int32_t OrderingSign = 1;

private:
  int32_t Refuse(int32_t code, const char* text);
  int32_t PrepareSmallSignal(TAbstractCircuit* circuit);
  int32_t FindRoots(TAbstractCircuit* circuit, int32_t kind, std::vector<TPzRoot>& roots, int32_t& count);
  std::string TransferText(TAbstractCircuit* circuit) const;
  int32_t Report(TAbstractCircuit* circuit);

  std::vector<TPzRoot> PoleList, ZeroList;
  int32_t PoleCount = 0, ZeroCount = 0;
};
