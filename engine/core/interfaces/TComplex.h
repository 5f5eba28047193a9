#pragma once
// A complex number as the engine passes it: real part, then imaginary part.
struct TComplex {
  double re = 0.0;
  double im = 0.0;
};
