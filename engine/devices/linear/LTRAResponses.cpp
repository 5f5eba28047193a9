/*
 * Evaluates the closed-form responses of lossy transmission lines at a time t after the
 * excitation, for lines with and without inductance. The RLC functions stay 0 until the delay has
 * passed where the wave has yet to arrive, while the RC ones share their costly terms through
 * RcTerms. The straight-line tools integrate between points and, through ResponseCut, turn the
 * curvature of h2 into a step limit.
 */
#include "LTRAResponses.h"

#include <cmath>
#include <numbers>

#include "math/Bessel.h"
#include "math/EngineMath.h"

namespace ltra {

using EngineMath::BesselI0Exp;
using EngineMath::BesselI1Exp;
using EngineMath::BesselI1OverXExp;

// The exponentials are folded into the Bessel products, so a long line
// (beta·t past about 709) never meets infinity times zero.
double H1(const TRlcLine& line, double t) {
  if (line.Beta == 0.0) return t;
  if (t == 0.0) return 0.0;
  const double x = line.Beta * t;
  return t * (BesselI0Exp(x, x) + BesselI1Exp(x, x)) - t;
}

double H2(const TRlcLine& line, double t) {
  if (line.Alpha == 0.0 || t < line.Td) return 0.0;
  // I1(s)/s tends to 1/2 at s = 0, so h2 sets in at td with a finite value.
  const double s = t == line.Td ? 0.0 : line.Alpha * std::sqrt(t * t - line.Td * line.Td);
  return line.Td * line.Alpha * line.Alpha * BesselI1OverXExp(s, line.Beta * t);
}

double H3(const TRlcLine& line, double t) {
  if (t <= line.Td || line.Beta == 0.0) return 0.0;
  const double s = line.Alpha * std::sqrt(t * t - line.Td * line.Td);
  return BesselI0Exp(s, line.Beta * t) - std::exp(-line.Beta * line.Td);
}

namespace {
// erfc(sqrt(q)) and e^(-q) with q = r·c·len²/(4t).
struct TRcTerms {
  double Erfc, Exp;
};
TRcTerms RcTerms(const TRcLine& line, double t) {
  const double q = line.Rclsqr / (4.0 * t);
  // Past q = 100 erfc is below 1e-44 and taken as 0. The callers return early for t = 0, which
  // would divide by zero above.
  return {q < 100.0 ? EngineMath::erfc(std::sqrt(q)) : 0.0, std::exp(-q)};
}
}  // namespace

double R1(const TRcLine& line, double t) { return std::sqrt(4.0 * line.COverR * t / std::numbers::pi); }

double R2(const TRcLine& line, double t) {
  if (t == 0.0) return 0.0;
  const TRcTerms e = RcTerms(line, t);
  return e.Erfc * (t + line.Rclsqr / 2.0) - e.Exp * std::sqrt(line.Rclsqr * t / std::numbers::pi);
}

double R3(const TRcLine& line, double t) {
  if (t == 0.0) return 0.0;
  const TRcTerms e = RcTerms(line, t);
  return std::sqrt(line.COverR) * (2.0 * e.Exp * std::sqrt(t / std::numbers::pi) - std::sqrt(line.Rclsqr) * e.Erfc);
}

double TLine::Integral(double a, double b) const {
  if (THi == TLo) return 0.0;
  const double m = (YHi - YLo) / (THi - TLo);
  const double ua = a - TLo, ub = b - TLo;
  // For the line from (0, 1) to (2, 5), m is 2 and the integral from 0 to 1 is 1 + 1 = 2.
  return YLo * (b - a) + m / 2.0 * (ub * ub - ua * ua);
}

bool StraightLine(double x1, double y1, double x2, double y2, double x3, double y3, double rel, double abs) {
  const double a12 = (std::fabs(y1) + std::fabs(y2)) / 2.0 * std::fabs(x1 - x2);
  const double a23 = (std::fabs(y2) + std::fabs(y3)) / 2.0 * std::fabs(x2 - x3);
  const double a13 = (std::fabs(y1) + std::fabs(y3)) / 2.0 * std::fabs(x1 - x3);
  return rel * (a12 + a23) + abs > std::fabs(a13 - a12 - a23);
}

double ResponseCut(const TRlcLine& line, double rel, double abs) {
  const double td = line.Td, y0 = H2(line, td);
  double e = 10.0 * td, f = (e + td) / 2.0;
  for (int pass = 1; pass <= 51; ++pass) {
    if (StraightLine(td, y0, f, H2(line, f), e, H2(line, e), rel, abs)) break;
    e = f;
    // With td = 1 the trial end e goes 10, 5.5, 3.25, closing in on td.
    f = (f + td) / 2.0;
  }
  return e - td;
}

}  // namespace ltra
