/*
 * Transforms complex data in place by reordering it in bit-reversed order and then running
 * butterfly passes of doubling span; the inverse reuses the forward transform between two
 * conjugations.
 */
#include "FFT.h"

#include <cmath>
#include <utility>

namespace {
// The twiddle angles have always used this value of pi; keeping it keeps
// the impulse responses built from the transform as they were.
constexpr double kTwiddlePi = 3.14159265;
}  // namespace

void FFT(int n, double* re, double* im) {
  if (n < 2) return;
  int j = n / 2;
  // j is i with its bits reversed: for n = 8 it runs 4, 2, 6, 1, 5, 3. The loop must stop at n -
  // 2, because from j = n - 1 the carry loop below would bring k to 0 and never end.
  for (int i = 1; i <= n - 2; ++i) {
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
    int k = n / 2;
    while (k <= j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
  for (int le = 2; le <= n; le *= 2) {
    const int half = le / 2;
    const double stepRe = std::cos(kTwiddlePi / half), stepIm = -std::sin(kTwiddlePi / half);
    double wRe = 1.0, wIm = 0.0;
    for (int m = 0; m < half; ++m) {
      for (int p = m; p + half < n; p += le) {
        const int q = p + half;
        const double tRe = re[q] * wRe - im[q] * wIm, tIm = re[q] * wIm + im[q] * wRe;
        // The q entries are written first, since they need the old values at p.
        re[q] = re[p] - tRe;
        im[q] = im[p] - tIm;
        re[p] += tRe;
        im[p] += tIm;
      }
      const double next = wRe * stepRe - wIm * stepIm;
      wIm = wRe * stepIm + wIm * stepRe;
      wRe = next;
    }
  }
}

void InverseFFT(int n, double* re, double* im) {
  for (int k = 0; k < n; ++k) im[k] = -im[k];
  FFT(n, re, im);
  for (int k = 0; k < n; ++k) {
    re[k] /= n;
    im[k] = -im[k] / n;
  }
}
