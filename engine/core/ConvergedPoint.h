#pragma once
// A copy of what a Newton solve continues from: both solution vectors and the
// present device states. The stepping methods keep the last point that
// converged, so that a step that fails can be retried smaller from there
// instead of from wherever the failed iterations left the circuit.
#include <vector>

class TAbstractCircuit;

class TConvergedPoint {
public:
  void Keep(const TAbstractCircuit* circuit);
  // False when nothing was kept.
  bool Restore(TAbstractCircuit* circuit) const;
  bool Empty() const { return Rhs.empty(); }

private:
  std::vector<double> Rhs, RhsOld, State0;
};
