/*
 * Computes transit time as 1/(2π·frequency) less C·R, which goes negative when the delay is
 * larger.
 */
#include "BJT_TransitTime_Extraction.h"

#include "FloatChecks.h"

void TBJTTransitTimeParameters::CalcTransitTime() {
  if (frequency_ < 0) throw EInvalidOp("The unity gain frequency must be greater than zero");
  result_ = CheckedDivide(1, 6.283185307179586 * frequency_) - capacitance_ * resistance_;
}
