#include "AnalOP.h"

TOperatingPointAnalysis::TOperatingPointAnalysis() {
  TypeIndex = jtOperatingPoint;
  Keyword = "OP";
  Description = "D.C. Operating point analysis";
  DoIc = true;
}

int32_t TOperatingPointAnalysis::Run(TAbstractCircuit*, bool) {
  return 10;  // the run joins with the operating-point solver
}
