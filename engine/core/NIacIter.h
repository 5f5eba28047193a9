#pragma once
// One complex small-signal solution at the circuit's present angular
// frequency: AC load, factor (reordering when the old order fails) and
// solve. Shared by the AC and noise analyses.
#include <cstdint>

class TAbstractCircuit;

// 0 with the solution in rhsOld/irhsOld; or the code of the load or of the
// matrix.
int32_t NIacIter(TAbstractCircuit* circuit);
