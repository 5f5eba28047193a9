/*
 * Error, line-fit and spread arithmetic that works from running sums, so a fit can grow by a point
 * without revisiting the earlier ones.
 */
#include "ExtractionMath.h"

#include <cmath>

#include "FloatChecks.h"

double PercentError(double measured, double predicted) {
  if (measured != 0) return CheckedResult((measured - predicted) * 100 / measured);
  if (predicted != 0) return CheckedResult((predicted - measured) * 100 / predicted);
  return 0;
}

void TLineFit::Add(double x, double y) {
  ++count_;
  sx_ += x;
  sy_ += y;
  sxy_ += x * y;
  sxx_ += x * x;
}

double TLineFit::Slope() const { return CheckedDivide(count_ * sxy_ - sx_ * sy_, count_ * sxx_ - sx_ * sx_); }

double TLineFit::Intercept() const { return sy_ / count_ - Slope() * sx_ / count_; }

double SampleSpread(int k, double sum, double sumSquares) {
  if (k < 2) return 0;
  // The values 1, 2 and 3 give 3 * 14 - 36 = 6, and 6 / (3 * 2) a deviation of 1.
  double spread = k * sumSquares - sum * sum;
  return spread > 0 ? std::sqrt(spread / (double(k) * (k - 1))) : 0;
}
