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

// A current g·v(col) from pos to neg through the device: the pair of rows
// (pos, col) and (neg, col). With col a branch equation it is a
// current-controlled current; with a node it is one half of a
// transconductance.
struct TColumnPairStamp {
  TMatrixElement* Pos = nullptr;
  TMatrixElement* Neg = nullptr;

  bool Fetch(TAbstractMatrixFrame* matrix, int32_t pos, int32_t neg, int32_t col) {
    Pos = matrix->GetElement(pos, col);
    Neg = matrix->GetElement(neg, col);
    return Pos && Neg;
  }
  void Load(double g) const {
    assert(!std::isnan(g));
    Pos->Real += g;
    Neg->Real -= g;
  }
};

// One equation row reading a node pair: +g at (row, pos), -g at (row, neg).
struct TRowPairStamp {
  TMatrixElement* Pos = nullptr;
  TMatrixElement* Neg = nullptr;

  bool Fetch(TAbstractMatrixFrame* matrix, int32_t row, int32_t pos, int32_t neg) {
    Pos = matrix->GetElement(row, pos);
    Neg = matrix->GetElement(row, neg);
    return Pos && Neg;
  }
  void Load(double g) const {
    assert(!std::isnan(g));
    Pos->Real += g;
    Neg->Real -= g;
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

// The coupling of a branch equation to its two nodes: the branch current
// leaves pos and enters neg (column), and the branch row reads
// v(pos) - v(neg). A voltage source adds its value on the branch's
// right-hand side; controlled sources add their control terms to the row.
struct TBranchStamp {
  TColumnPairStamp Current;
  TRowPairStamp Voltage;

  bool Fetch(TAbstractMatrixFrame* matrix, int32_t pos, int32_t neg, int32_t branch) {
    bool a = Current.Fetch(matrix, pos, neg, branch);
    bool b = Voltage.Fetch(matrix, branch, pos, neg);
    return a && b;
  }
  void Load() const {
    Current.Load(1.0);
    Voltage.Load(1.0);
  }
};
