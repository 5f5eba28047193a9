#pragma once
// The matrix stamp patterns the devices share. A device fetches its element
// pointers at setup and stamps through them at load; ground rows and columns
// land in the matrix's trash element.
//
// The order of the GetElement calls (devices in list order, and within each
// Fetch as written) is what fixes the pivot order: the matrix numbers rows
// and columns as they first appear, and the pivot search breaks its ties by
// that numbering. Reordering the fetches changes the pivots, and with them
// the rounding of every result, so keep the order.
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
    Add(&TMatrixElement::Real, g);
  }
  // An admittance g + j·b, for the complex (AC and pole-zero) matrix.
  void LoadComplex(double g, double b) const {
    Load(g);
    Add(&TMatrixElement::Imag, b);
  }

private:
  // +x on both diagonals, -x across, in the real or the imaginary part.
  void Add(double TMatrixElement::*part, double x) const {
    PosPos->*part += x;
    NegNeg->*part += x;
    PosNeg->*part -= x;
    NegPos->*part -= x;
  }
};

// Two elements that take one value with opposite signs: +g at Pos, -g at
// Neg. The pairs below differ only in where the two elements sit.
struct TSignedPairStamp {
  TMatrixElement* Pos = nullptr;
  TMatrixElement* Neg = nullptr;

  void Load(double g) const {
    assert(!std::isnan(g));
    Pos->Real += g;
    Neg->Real -= g;
  }
};

// A current g·v(col) from pos to neg through the device: the pair of rows
// (pos, col) and (neg, col). With col a branch equation it is a
// current-controlled current; with a node it is one half of a
// transconductance.
struct TColumnPairStamp : TSignedPairStamp {
  bool Fetch(TAbstractMatrixFrame* matrix, int32_t pos, int32_t neg, int32_t col) {
    Pos = matrix->GetElement(pos, col);
    Neg = matrix->GetElement(neg, col);
    return Pos && Neg;
  }
};

// One equation row reading a node pair: +g at (row, pos), -g at (row, neg).
struct TRowPairStamp : TSignedPairStamp {
  bool Fetch(TAbstractMatrixFrame* matrix, int32_t row, int32_t pos, int32_t neg) {
    Pos = matrix->GetElement(row, pos);
    Neg = matrix->GetElement(row, neg);
    return Pos && Neg;
  }
};

// A transconductance g from the controlling pair (cpos, cneg) to the output
// pair (pos, neg): the current g·(v(cpos) - v(cneg)) leaves pos through the
// device and enters neg.
struct TTransconductanceStamp {
  TColumnPairStamp FromPos, FromNeg;

  bool Fetch(TAbstractMatrixFrame* matrix, int32_t pos, int32_t neg, int32_t cpos, int32_t cneg) {
    bool a = FromPos.Fetch(matrix, pos, neg, cpos);
    bool b = FromNeg.Fetch(matrix, pos, neg, cneg);
    return a && b;
  }
  void Load(double g) const {
    FromPos.Load(g);
    FromNeg.Load(-g);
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
