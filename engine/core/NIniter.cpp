/*
 * Drives the output pair with +1 and -1, solves the transposed system and leaves the result in the
 * circuit's right-hand sides; without a matrix or both vectors it does nothing.
 */
#include "NIniter.h"

#include <algorithm>

#include "TAbstractCircuit.h"
#include "TAbstractMatrixFrame.h"

void NIniter(TAbstractCircuit* circuit, int32_t positiveEquation, int32_t negativeEquation) {
  TAbstractMatrixFrame* matrix = circuit->GetMatrix();
  double* rhs = circuit->GetRhs();
  double* irhs = circuit->GetIrhs();
  if (!matrix || !rhs || !irhs) return;
  const int32_t size = matrix->GetSize();
  std::fill(rhs, rhs + size + 1, 0.0);
  std::fill(irhs, irhs + size + 1, 0.0);
  rhs[positiveEquation] = 1.0;
  rhs[negativeEquation] = -1.0;
  matrix->SolveTransposed(rhs, irhs, circuit->GetRhsSpare(), circuit->GetIrhsSpare());
  rhs[0] = 0.0;
  irhs[0] = 0.0;
}
