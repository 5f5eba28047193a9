#pragma once
// The matrix stamp patterns the devices share. A device fetches its element
// pointers at setup and stamps through them at load; ground rows and columns
// land in the matrix's trash element.
#include <cassert>
#include <cmath>
#include <cstdint>

#include "TAbstractMatrixFrame.h"
#include "TMatrixElement.h"

// A conductance between two nodes: +G on both diagonals, -G across.
struct TConductanceStamp {
  TMatrixElement* PosPos = nullptr;
  TMatrixElement* NegNeg = nullptr;
  TMatrixElement* PosNeg = nullptr;
  TMatrixElement* NegPos = nullptr;

  // false when an element could not be made (out of memory).
  bool Fetch(TAbstractMatrixFrame* matrix, int32_t pos, int32_t neg) {
    PosPos = matrix->GetElement(pos, pos);
    NegNeg = matrix->GetElement(neg, neg);
    PosNeg = matrix->GetElement(pos, neg);
    NegPos = matrix->GetElement(neg, pos);
    return PosPos && NegNeg && PosNeg && NegPos;
  }
  void Load(double g) const {
    assert(!std::isnan(g));
    PosPos->Real += g;
    NegNeg->Real += g;
    PosNeg->Real -= g;
    NegPos->Real -= g;
  }
  // An admittance g + j·b, for the complex (AC and pole-zero) matrix.
  void LoadComplex(double g, double b) const {
    Load(g);
    PosPos->Imag += b;
    NegNeg->Imag += b;
    PosNeg->Imag -= b;
    NegPos->Imag -= b;
  }
};

// A branch equation coupling two nodes: the branch current leaves the
// positive node and enters the negative one, and the branch row reads the
// voltage across them (V+ - V- = the branch's right-hand side). The diagonal
// element is fetched only where a caller needs it (the pole-zero load).
struct TBranchStamp {
  TMatrixElement* PosBranch = nullptr;
  TMatrixElement* NegBranch = nullptr;
  TMatrixElement* BranchPos = nullptr;
  TMatrixElement* BranchNeg = nullptr;
  TMatrixElement* BranchBranch = nullptr;

  bool Fetch(TAbstractMatrixFrame* matrix, int32_t pos, int32_t neg, int32_t branch) {
    PosBranch = matrix->GetElement(pos, branch);
    NegBranch = matrix->GetElement(neg, branch);
    BranchNeg = matrix->GetElement(branch, neg);
    BranchPos = matrix->GetElement(branch, pos);
    return PosBranch && NegBranch && BranchNeg && BranchPos;
  }
  bool FetchWithDiagonal(TAbstractMatrixFrame* matrix, int32_t pos, int32_t neg, int32_t branch) {
    if (!Fetch(matrix, pos, neg, branch)) return false;
    BranchBranch = matrix->GetElement(branch, branch);
    return BranchBranch != nullptr;
  }
  void Load() const {
    PosBranch->Real += 1.0;
    NegBranch->Real -= 1.0;
    BranchPos->Real += 1.0;
    BranchNeg->Real -= 1.0;
  }
  // The branch opened: its current is forced to zero instead.
  void LoadOpen() const {
    PosBranch->Real += 1.0;
    NegBranch->Real -= 1.0;
    BranchBranch->Real += 1.0;
  }
};

// A current source on the right-hand side: the current flows from the node
// `from` through the source into the node `to`.
inline void LoadCurrentSource(double* rhs, int32_t from, int32_t to, double current) {
  assert(!std::isnan(current));
  rhs[to] += current;
  rhs[from] -= current;
}
