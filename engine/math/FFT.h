#pragma once
// In-place radix-2 transforms over separate real and imaginary arrays of
// length n, n a power of two. FFT uses the kernel exp(-j·2π·jk/n) and no
// scaling; InverseFFT the conjugate kernel divided by n, so that one undoes
// the other.
void FFT(int n, double* re, double* im);
void InverseFFT(int n, double* re, double* im);
