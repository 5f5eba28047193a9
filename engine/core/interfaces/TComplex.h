#pragma once
// The engine's complex number: real part then imaginary part.
struct TComplex {
  double Real = 0.0;
  double Imag = 0.0;
};
