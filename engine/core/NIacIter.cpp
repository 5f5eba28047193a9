/*
 * Loads and factors the complex matrix until a factoring succeeds, then solves and swaps the
 * vectors so that the solution ends in the old ones.
 */
#include "NIacIter.h"

#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TAbstractMatrixFrame.h"

int32_t NIacIter(TAbstractCircuit* circuit) {
  TAbstractMatrixFrame* matrix = circuit->GetMatrix();
  if (!matrix) return rcOutOfMemory;
  for (;;) {
    circuit->SetNonConvergence(0);
    if (int32_t code = circuit->AcLoad()) return code;
    if (circuit->GetNiState() & NIACSHOULDREORDER) {
      int32_t swaps = 0;
      int32_t code = matrix->OrderAndFactor(swaps, circuit->GetPivotAbsTol(), circuit->GetPivotRelTol());
      // Cleared before the code is tested, so a failed ordering does not leave the request
      // standing.
      circuit->SetNiState(circuit->GetNiState() & ~NIACSHOULDREORDER);
      if (code) return code;
      break;
    }
    int32_t code = matrix->Factor(circuit->GetPivotAbsTol());
    if (code == 0) break;
    // The order found for other values no longer suits: reload and reorder.
    if (code != rcSingularMatrix) return code;
    // The next pass loads again and takes the ordering branch, which leaves the loop either way.
    circuit->SetNiState(circuit->GetNiState() | NIACSHOULDREORDER);
  }
  matrix->SolveComplex(circuit->GetRhs(), circuit->GetIrhs(), circuit->GetRhsSpare(), circuit->GetIrhsSpare());
  for (double* v : {circuit->GetRhs(), circuit->GetRhsSpare(), circuit->GetRhsOld(), circuit->GetIrhs(),
                    circuit->GetIrhsSpare(), circuit->GetIrhsOld()})
    if (v) v[0] = 0.0;
  // Exchanging the pointers moves the solution without copying.
  double* rhs = circuit->GetRhs();
  circuit->SetRhs(circuit->GetRhsOld());
  circuit->SetRhsOld(rhs);
  double* irhs = circuit->GetIrhs();
  circuit->SetIrhs(circuit->GetIrhsOld());
  circuit->SetIrhsOld(irhs);
  return rcOk;
}
