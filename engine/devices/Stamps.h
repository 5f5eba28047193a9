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
