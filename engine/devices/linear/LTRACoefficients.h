#pragma once
// The convolution coefficients of the lossy line at a time point x over the
// stored points T[0..n]: for each response (h1', h2, h3') the first
// coefficient and one per stored point, so that the convolution of a port
// history that is linear between its points is a weighted sum of them.
#include <cstdint>

#include "LTRAResponses.h"

namespace ltra {

// The three sequences: first[j] and sequence[j][1..n] (each array holds
// n + 1 entries). The h2 and h3' sequences start td before x: the result
// is the aux index, the last stored point more than td before x, and they
// are 0 above it.
int32_t RlcCoefficients(const TRlcLine& line, const double* T, int32_t n, double x, double first[3],
                        double* const sequence[3]);
void RcCoefficients(const TRcLine& line, const double* T, int32_t n, double x, double first[3],
                    double* const sequence[3]);

}  // namespace ltra
