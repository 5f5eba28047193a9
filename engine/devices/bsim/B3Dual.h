#pragma once
// A value with its partial derivatives along three bias directions, so that
// the drain-current and charge formulas carry their derivatives through
// every smoothing step without restating each one by hand.
#include <cmath>

struct TB3Dual {
  double v = 0, g = 0, d = 0, b = 0;  // value, d/dVg, d/dVd, d/dVb

  constexpr TB3Dual() = default;
  constexpr TB3Dual(double value) : v(value) {}  // NOLINT: constants mix freely
  constexpr TB3Dual(double value, double dg, double dd, double db) : v(value), g(dg), d(dd), b(db) {}

  // The value kept, every derivative scaled (a continuation's chain factor).
  TB3Dual Scaled(double f) const { return {v, g * f, d * f, b * f}; }
  // The same quantity seen at fixed gate drive: no gate derivative.
  TB3Dual WithoutGate() const { return {v, 0, d, b}; }
};

inline TB3Dual operator+(TB3Dual x, TB3Dual y) { return {x.v + y.v, x.g + y.g, x.d + y.d, x.b + y.b}; }
inline TB3Dual operator-(TB3Dual x, TB3Dual y) { return {x.v - y.v, x.g - y.g, x.d - y.d, x.b - y.b}; }
inline TB3Dual operator-(TB3Dual x) { return {-x.v, -x.g, -x.d, -x.b}; }
inline TB3Dual operator*(TB3Dual x, TB3Dual y) {
  return {x.v * y.v, x.g * y.v + x.v * y.g, x.d * y.v + x.v * y.d, x.b * y.v + x.v * y.b};
}
inline TB3Dual operator/(TB3Dual x, TB3Dual y) {
  const double q = x.v / y.v;
  return {q, (x.g - q * y.g) / y.v, (x.d - q * y.d) / y.v, (x.b - q * y.b) / y.v};
}
inline TB3Dual Chain(TB3Dual x, double value, double slope) { return {value, x.g * slope, x.d * slope, x.b * slope}; }
inline TB3Dual sqrt(TB3Dual x) {
  const double r = std::sqrt(x.v);
  return Chain(x, r, 0.5 / r);
}
inline TB3Dual exp(TB3Dual x) {
  const double e = std::exp(x.v);
  return Chain(x, e, e);
}
inline TB3Dual log(TB3Dual x) { return Chain(x, std::log(x.v), 1.0 / x.v); }
