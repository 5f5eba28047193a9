#pragma once
// Complex arithmetic and elementary functions of the engine. Results come
// back through the last (out) parameter; magnitudes and phases are reals.
#include "TComplex.h"

extern const TComplex ComplexOne;
extern const TComplex ComplexTwo;
extern const TComplex ComplexI;
extern const TComplex ComplexMinusI;

// Both parts go through single precision, as device code has always seen them.
void ComplexMake(float re, float im, TComplex& z);
void ComplexPolar(double angle, double magnitude, TComplex& z);
void ComplexAdd(const TComplex& a, const TComplex& b, TComplex& z);
void ComplexSub(const TComplex& a, const TComplex& b, TComplex& z);
void ComplexMul(const TComplex& a, const TComplex& b, TComplex& z);
void ComplexDiv(const TComplex& a, const TComplex& b, TComplex& z);
void ComplexConj(const TComplex& a, TComplex& z);
double ComplexAbs(const TComplex& a);
double ComplexArg(const TComplex& a);
void ComplexExp(const TComplex& a, TComplex& z);
void ComplexLn(const TComplex& a, TComplex& z);
// The imaginary part is the phase in radians, not divided by ln 10.
void ComplexLog10(const TComplex& a, TComplex& z);
void ComplexPow(const TComplex& a, const TComplex& b, TComplex& z);
void ComplexSqrt(const TComplex& a, TComplex& z);
void ComplexSin(const TComplex& a, TComplex& z);
void ComplexCos(const TComplex& a, TComplex& z);
void ComplexSinh(const TComplex& a, TComplex& z);
void ComplexCosh(const TComplex& a, TComplex& z);
void ComplexTan(const TComplex& a, TComplex& z);
void ComplexTanh(const TComplex& a, TComplex& z);
void ComplexAsin(const TComplex& a, TComplex& z);
void ComplexAcos(const TComplex& a, TComplex& z);
void ComplexAtan(const TComplex& a, TComplex& z);
void ComplexAsinh(const TComplex& a, TComplex& z);
void ComplexAcosh(const TComplex& a, TComplex& z);
void ComplexAtanh(const TComplex& a, TComplex& z);
void ComplexNegate(const TComplex& a, TComplex& z);
void ComplexMultiply(const TComplex& a, const TComplex& b, TComplex& z);
void ComplexScale(const TComplex& a, double r, TComplex& z);
void ComplexScaleB(const TComplex& a, double r, TComplex& z);
