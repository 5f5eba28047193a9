#pragma once
// The engine's complex number: real part then imaginary part.
struct TComplex {
  double Real;
  double Imag;
};
