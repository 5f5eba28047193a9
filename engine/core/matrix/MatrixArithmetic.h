#pragma once
// The element arithmetic of the real and the complex matrix, shared by the
// ordering's elimination and by the refactor and solves of the factor plan.
// A refactor reproduces the ordering's factors bit for bit only because both
// run these same operations in the same order: change them here, for both.
#include <cmath>

#include "TMatrixElement.h"

struct TMatrixComplexValue {
  double Re;
  double Im;
};

struct TRealArithmetic {
  using S = double;
  static constexpr bool IsComplex = false;
  static S Load(const TMatrixElement* e) { return e->Real; }
  static void Store(TMatrixElement* e, S v) { e->Real = v; }
  // the part of a complex-sized slot that this kind keeps its value in
  static S& In(TMatrixComplexValue& slot) { return slot.Re; }
  static S Mul(S a, S b) { return a * b; }
  static void MulSub(S& t, S a, S b) { t -= a * b; }
  static bool IsZero(S v) { return v == 0.0; }
  // the size the pivot tests compare
  static double Magnitude(S v) { return std::fabs(v); }
  static S Reciprocal(S v) { return 1.0 / v; }
};

struct TComplexArithmetic {
  using S = TMatrixComplexValue;
  static constexpr bool IsComplex = true;
  static S Load(const TMatrixElement* e) { return {e->Real, e->Imag}; }
  static void Store(TMatrixElement* e, S v) {
    e->Real = v.Re;
    e->Imag = v.Im;
  }
  static S& In(TMatrixComplexValue& slot) { return slot; }
  static S Mul(S a, S b) { return {a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re}; }
  static void MulSub(S& t, S a, S b) {
    t.Re -= a.Re * b.Re - a.Im * b.Im;
    t.Im -= a.Re * b.Im + a.Im * b.Re;
  }
  static bool IsZero(S v) { return Magnitude(v) == 0.0; }
  static double Magnitude(S v) { return std::fabs(v.Re) + std::fabs(v.Im); }
  // Divides by the larger part first so that the square never overflows.
  static S Reciprocal(S d) {
    if (std::fabs(d.Re) >= std::fabs(d.Im)) {
      const double r = d.Im / d.Re;
      const double re = 1.0 / (d.Re + r * d.Im);
      return {re, -r * re};
    }
    const double r = d.Re / d.Im;
    const double im = -1.0 / (d.Im + r * d.Re);
    return {-r * im, im};
  }
};
