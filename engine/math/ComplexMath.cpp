/*
 * Builds complex functions out of a few primitives on real and imaginary parts. Powers and roots
 * go through ComplexLn, ComplexMul and ComplexExp, and the inverse functions combine those roots
 * with a final logarithm, so the phase range of ComplexArg decides which branch they all return.
 * Each function writes its out parameter last, from finished values or local temporaries, so the
 * output may be the same object as an input.
 */
#include "math/ComplexMath.h"

#include <cmath>

const TComplex ComplexOne{1.0, 0.0};
const TComplex ComplexTwo{2.0, 0.0};
const TComplex ComplexI{0.0, 1.0};
const TComplex ComplexMinusI{0.0, -1.0};

void ComplexMake(float re, float im, TComplex& z) { z = {double(re), double(im)}; }

// The angle comes before the magnitude and is in radians.
void ComplexPolar(double angle, double magnitude, TComplex& z) {
  z = {magnitude * std::cos(angle), magnitude * std::sin(angle)};
}

void ComplexAdd(const TComplex& a, const TComplex& b, TComplex& z) { z = {a.Real + b.Real, a.Imag + b.Imag}; }

void ComplexSub(const TComplex& a, const TComplex& b, TComplex& z) { z = {a.Real - b.Real, a.Imag - b.Imag}; }

void ComplexMul(const TComplex& a, const TComplex& b, TComplex& z) {
  z = {a.Real * b.Real - a.Imag * b.Imag, a.Real * b.Imag + b.Real * a.Imag};
}

void ComplexDiv(const TComplex& a, const TComplex& b, TComplex& z) {
  // Deliberately unscaled: callers rely on the plain textbook form.
  const double den = b.Real * b.Real + b.Imag * b.Imag;
  // Multiplies by the conjugate of b over |b|^2: (1 + 2i) / (3 + 4i) has den = 25 and gives 0.44 +
  // 0.08i.
  z = {(a.Real * b.Real + a.Imag * b.Imag) / den, (a.Imag * b.Real - a.Real * b.Imag) / den};
}

void ComplexConj(const TComplex& a, TComplex& z) { z = {a.Real, -a.Imag}; }

double ComplexAbs(const TComplex& a) { return std::sqrt(a.Real * a.Real + a.Imag * a.Imag); }

// Lies in [-pi, pi], with the jump along the negative real axis; ComplexLn and all built on it
// inherit that cut.
double ComplexArg(const TComplex& a) { return std::atan2(a.Imag, a.Real); }

void ComplexExp(const TComplex& a, TComplex& z) {
  // This is also 0 for finite real parts below about -745, where exp underflows.
  const double m = std::exp(a.Real);
  // exp(-inf + i*anything) is 0; without this 0 * NaN would leak out of
  // sqrt(0) = exp(0.5 * ln 0).
  if (m == 0.0) {
    z = {0.0, 0.0};
    return;
  }
  z = {m * std::cos(a.Imag), m * std::sin(a.Imag)};
}

void ComplexLn(const TComplex& a, TComplex& z) { z = {std::log(ComplexAbs(a)), ComplexArg(a)}; }

void ComplexLog10(const TComplex& a, TComplex& z) { z = {std::log10(ComplexAbs(a)), ComplexArg(a)}; }

void ComplexPow(const TComplex& a, const TComplex& b, TComplex& z) {
  // Computes e^(b * ln a), the principal value, since ln a carries a single phase.
  TComplex l, p;
  ComplexLn(a, l);
  ComplexMul(b, l, p);
  ComplexExp(p, z);
}

// For -4 the logarithm is about 1.386 + pi*i, half of it 0.693 + (pi/2)*i, and the result 2i up to
// rounding in the real part.
void ComplexSqrt(const TComplex& a, TComplex& z) { ComplexPow(a, {0.5, 0.0}, z); }

void ComplexSin(const TComplex& a, TComplex& z) {
  z = {std::sin(a.Real) * std::cosh(a.Imag), std::cos(a.Real) * std::sinh(a.Imag)};
}

void ComplexCos(const TComplex& a, TComplex& z) {
  z = {std::cos(a.Real) * std::cosh(a.Imag), -std::sin(a.Real) * std::sinh(a.Imag)};
}

void ComplexSinh(const TComplex& a, TComplex& z) {
  z = {std::sinh(a.Real) * std::cos(a.Imag), std::cosh(a.Real) * std::sin(a.Imag)};
}

void ComplexCosh(const TComplex& a, TComplex& z) {
  z = {std::cosh(a.Real) * std::cos(a.Imag), std::sinh(a.Real) * std::sin(a.Imag)};
}

void ComplexTan(const TComplex& a, TComplex& z) {
  TComplex s, c;
  ComplexSin(a, s);
  ComplexCos(a, c);
  ComplexDiv(s, c, z);
}

void ComplexTanh(const TComplex& a, TComplex& z) {
  TComplex s, c;
  ComplexSinh(a, s);
  ComplexCosh(a, c);
  ComplexDiv(s, c, z);
}

namespace {
// sqrt(1 - z^2), the root of the inverse sine and cosine.
void RootOfOneMinusSquare(const TComplex& a, TComplex& r) {
  TComplex sq, d;
  ComplexMul(a, a, sq);
  ComplexSub(ComplexOne, sq, d);
  ComplexSqrt(d, r);
}

// -i * ln(s), the outer step of the inverse sine and cosine.
void MinusILn(const TComplex& s, TComplex& z) {
  // Turning ln|s| + i*arg(s) by -i gives arg(s) - i*ln|s|, so the real part of the result is an
  // angle in [-pi, pi].
  TComplex l;
  ComplexLn(s, l);
  ComplexMul(ComplexMinusI, l, z);
}
}  // namespace

// -i * ln(i*z + sqrt(1 - z^2))
void ComplexAsin(const TComplex& a, TComplex& z) {
  // For z = 1 the root is 0 through the zero case in ComplexExp, s is i, and the result is its
  // phase, pi/2.
  TComplex r, iz, s;
  RootOfOneMinusSquare(a, r);
  ComplexMul(ComplexI, a, iz);
  ComplexAdd(iz, r, s);
  MinusILn(s, z);
}

// -i * ln(z + i*sqrt(1 - z^2))
void ComplexAcos(const TComplex& a, TComplex& z) {
  TComplex r, ir, s;
  RootOfOneMinusSquare(a, r);
  ComplexMul(ComplexI, r, ir);
  ComplexAdd(a, ir, s);
  MinusILn(s, z);
}

// ln((1 + i*z) / (1 - i*z)) * (1 / (2i))
void ComplexAtan(const TComplex& a, TComplex& z) {
  TComplex iz, num, den, q, l, k;
  ComplexMul(ComplexI, a, iz);
  ComplexAdd(ComplexOne, iz, num);
  ComplexSub(ComplexOne, iz, den);
  ComplexDiv(num, den, q);
  ComplexLn(q, l);
  // k comes out as -0.5i. For z = 1 the quotient q is i, its logarithm (pi/2)*i, and the product
  // pi/4.
  ComplexDiv(ComplexOne, {0.0, 2.0}, k);
  ComplexMul(l, k, z);
}

// ln(z + sqrt(1 + z^2))
void ComplexAsinh(const TComplex& a, TComplex& z) {
  TComplex sq, d, r, s;
  ComplexMul(a, a, sq);
  ComplexAdd(ComplexOne, sq, d);
  ComplexSqrt(d, r);
  ComplexAdd(a, r, s);
  ComplexLn(s, z);
}

// ln(z + sqrt(z - 1) * sqrt(z + 1))
void ComplexAcosh(const TComplex& a, TComplex& z) {
  // Two separate roots keep the branch right for negative real parts. For z = -2 their product is
  // about -1.732, s is -3.732 and the result 1.317 + pi*i; a single sqrt(z^2 - 1) would be +1.732
  // and turn the real part to -1.317.
  TComplex m, p, rm, rp, pr, s;
  ComplexSub(a, ComplexOne, m);
  ComplexAdd(a, ComplexOne, p);
  ComplexSqrt(m, rm);
  ComplexSqrt(p, rp);
  ComplexMul(rm, rp, pr);
  ComplexAdd(a, pr, s);
  ComplexLn(s, z);
}

// ln((1 + z) / (1 - z)) * 1/2
void ComplexAtanh(const TComplex& a, TComplex& z) {
  // For z = 0.5 the quotient is 3 and the result ln(3)/2, about 0.549.
  TComplex num, den, q, l;
  ComplexAdd(ComplexOne, a, num);
  ComplexSub(ComplexOne, a, den);
  ComplexDiv(num, den, q);
  ComplexLn(q, l);
  ComplexScale(l, 0.5, z);
}

void ComplexNegate(const TComplex& a, TComplex& z) { z = {-a.Real, -a.Imag}; }

void ComplexMultiply(const TComplex& a, const TComplex& b, TComplex& z) { ComplexMul(a, b, z); }

void ComplexScale(const TComplex& a, double r, TComplex& z) { z = {r * a.Real, r * a.Imag}; }

void ComplexScaleB(const TComplex& a, double r, TComplex& z) { ComplexScale(a, r, z); }
