#pragma once
// The piecewise-linear table with smoothed corners that "pwl" maps its input
// through; the magnetic core reads its B-H curve with the same routine.
#include <cstddef>

struct TPwlTable {
  const double* x;  // strictly increasing
  const double* y;  // the value at each x
  int n;            // at least 2
  double domain;    // half-width of the corner smoothing
  bool fraction;    // domain is a fraction of the shorter neighbouring segment
};

// True when x[0] < x[1] < ... < x[n-1].
bool PwlStrictlyIncreasing(const double* x, int n);

// The value at d and its slope: straight lines beyond the midpoints of the
// end segments, a parabola over +-domain around each interior breakpoint.
double PwlInterpolate(const TPwlTable& table, double d, double* slope);
