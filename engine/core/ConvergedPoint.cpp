/*
 * Copies the solution vectors and state vector 0 out of a circuit and later writes them back into
 * the same kind of storage. Keep must run before Restore, and the circuit's vectors must not have
 * shrunk in between, because CopyIn writes the full kept length.
 */
#include "ConvergedPoint.h"

#include <algorithm>

#include "TAbstractCircuit.h"
#include "TAbstractMatrixFrame.h"

namespace {
// One more than the matrix size: size 5 covers entries 0 to 5. Without a matrix the length is 0,
// which leaves the kept point Empty.
size_t SolutionLength(const TAbstractCircuit* circuit) {
  TAbstractMatrixFrame* matrix = circuit->GetMatrix();
  return matrix ? static_cast<size_t>(matrix->GetSize()) + 1 : 0;
}

void CopyOut(const double* from, size_t count, std::vector<double>& to) {
  if (from) to.assign(from, from + count);
  else to.clear();
}

void CopyIn(const std::vector<double>& from, double* to) {
  if (to) std::copy(from.begin(), from.end(), to);
}
}  // namespace

void TConvergedPoint::Keep(const TAbstractCircuit* circuit) {
  const size_t length = SolutionLength(circuit);
  CopyOut(circuit->GetRhs(), length, Rhs);
  CopyOut(circuit->GetRhsOld(), length, RhsOld);
  CopyOut(circuit->GetState(0), static_cast<size_t>(std::max(circuit->GetNumStates(), 0)), State0);
}

bool TConvergedPoint::Restore(TAbstractCircuit* circuit) const {
  if (Empty()) return false;
  // The pivot order the diverged iterates led to suits them, not this point.
  if (TAbstractMatrixFrame* matrix = circuit->GetMatrix()) matrix->OrderAfresh();
  CopyIn(Rhs, circuit->GetRhs());
  CopyIn(RhsOld, circuit->GetRhsOld());
  CopyIn(State0, circuit->GetState(0));
  return true;
}
