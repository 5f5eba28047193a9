#include "PolynomialFit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "EngineHooks.h"
#include "ControlText.h"

namespace {
using control_text::ErrorLine;

// Fills positions after `last` whose scale value is not beyond x (in the
// scale's direction) with the polynomial's values.
void FillUpTo(const double* c, int degree, double* newData, const double* newScale, int newLength, int& last, double x,
              double direction) {
  for (int i = last + 1; i < newLength && direction * x >= direction * newScale[i]; ++i) {
    newData[i] = PolynomialValue(c, degree, newScale[i]);
    last = i;
  }
}

// The fit of the degree + 1 points from first (or, with newest set, ending at
// first), lowering the degree while it fails; false once degree 1 fails too.
bool FitLowering(const double* x, const double* y, int first, bool newest, double* c, int& degree) {
  while (!PolynomialFit(x + (newest ? first - degree : first), y + (newest ? first - degree : first), c, degree))
    if (--degree < 1) {
      ErrorLine("ft_interpolate: Internal Error.");
      return false;
    }
  return true;
}
}  // namespace

double PolynomialValue(const double* c, int degree, double x) {
  double value = 0;
  for (int i = degree; i >= 0; --i) value = value * x + c[i];
  return value;
}

void PolynomialDerivative(double* c, int degree) {
  for (int i = 0; i < degree; ++i) c[i] = (i + 1) * c[i + 1];
}

bool PolynomialFit(const double* x, const double* y, double* c, int degree) {
  const int m = degree + 1;
  std::vector<double> a(static_cast<std::size_t>(m) * m), rhs(y, y + m);
  auto at = [&](int r, int col) -> double& { return a[static_cast<std::size_t>(r) * m + col]; };
  for (int r = 0; r < m; ++r) {
    double power = 1;
    for (int col = 0; col < m; ++col, power *= x[r]) at(r, col) = power;
  }
  std::fill(c, c + m, 0.0);
  for (int k = 0; k < m; ++k) {
    int pivot = k;
    for (int r = k + 1; r < m; ++r)
      if (std::fabs(at(r, k)) > std::fabs(at(pivot, k))) pivot = r;
    if (at(pivot, k) == 0.0) return false;
    if (pivot != k) {
      for (int col = 0; col < m; ++col) std::swap(at(k, col), at(pivot, col));
      std::swap(rhs[k], rhs[pivot]);
    }
    for (int r = k + 1; r < m; ++r) {
      const double f = at(r, k) / at(k, k);
      for (int col = k; col < m; ++col) at(r, col) -= f * at(k, col);
      rhs[r] -= f * rhs[k];
    }
  }
  for (int k = m - 1; k > 0; --k)
    for (int r = 0; r < k; ++r) {
      const double f = at(r, k) / at(k, k);
      at(r, k) = 0;
      rhs[r] -= f * rhs[k];
    }
  for (int i = 0; i < m; ++i) c[i] = rhs[i] / at(i, i);
  for (int j = 0; j < m; ++j) {
    const double v = PolynomialValue(c, degree, x[j]);
    const double miss = std::fabs(v - y[j]);
    if (miss > 0.001 || miss / std::max(std::fabs(v), 0.001) > 0.001) return false;
  }
  return true;
}

bool ft_interpolate(const double* data, double* newData, const double* oldScale, int oldLength, const double* newScale,
                    int newLength, int degree) {
  if (oldLength < 2 || newLength < 2) {
    ErrorLine("Error: lengths too small to interpolate.");
    return false;
  }
  // A fit of degree n takes n + 1 old points, so the old length bounds it.
  if (degree < 1 || degree >= oldLength) {
    ErrorLine("Error: degree is " + std::to_string(degree) + ", can't interpolate.");
    return false;
  }
  const double direction = oldScale[1] >= oldScale[0] ? 1.0 : -1.0;
  std::vector<double> c(degree + 1);
  int last = -1;
  if (!FitLowering(oldScale, data, 0, false, c.data(), degree)) return false;
  // Each new point takes the piece whose newest old point is the first at or
  // beyond it: the first piece serves up to its newest point.
  for (int i = 1; i <= degree; ++i)
    FillUpTo(c.data(), degree, newData, newScale, newLength, last, oldScale[i], direction);
  for (int l = degree + 1; l < oldLength; ++l) {
    if (!FitLowering(oldScale, data, l, true, c.data(), degree)) return false;
    FillUpTo(c.data(), degree, newData, newScale, newLength, last, oldScale[l], direction);
  }
  if (last < newLength - 1) newData[newLength - 1] = data[oldLength - 1];
  return true;
}
