#pragma once
// The engine's complex number: real part then imaginary part. Both spellings
// of the parts name the same storage until the netlist and math units agree
// on one.
struct TComplex {
  union {
    double Real = 0.0;
    double re;
  };
  union {
    double Imag = 0.0;
    double im;
  };
};
