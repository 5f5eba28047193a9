#pragma once
// The modified Bessel functions I0 and I1 by the polynomial approximations
// split at |x| = 3.75, and their products with a decaying exponential. The
// products never form I0(x) or e^(-a) apart for a large argument, so that
// I(x)·e^(-a) stays finite wherever the result is (e^x alone overflows once
// x passes about 709).
namespace EngineMath {

double BesselI0(double x);
// With the sign of x.
double BesselI1(double x);
// I1(x)/x, 0.5 at x = 0.
double BesselI1OverX(double x);

// I0(x)·e^(-a), I1(x)·e^(-a) and I1(x)/x·e^(-a).
double BesselI0Exp(double x, double a);
double BesselI1Exp(double x, double a);
double BesselI1OverXExp(double x, double a);

}  // namespace EngineMath
