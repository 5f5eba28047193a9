#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "math/FFT.h"

namespace {
// The transform against the defining sum, and the inverse as its undoing.
TEST(FFT, MatchesTheDiscreteSumAndInverts) {
  for (int n : {2, 8, 64}) {
    std::vector<double> re(n), im(n);
    for (int k = 0; k < n; ++k) {
      re[k] = std::sin(0.3 * k) + 0.1 * k;
      im[k] = std::cos(1.7 * k);
    }
    const std::vector<double> re0 = re, im0 = im;
    FFT(n, re.data(), im.data());
    for (int k = 0; k < n; ++k) {
      std::complex<double> sum;
      for (int j = 0; j < n; ++j) sum += std::complex<double>(re0[j], im0[j]) * std::polar(1.0, -2 * std::numbers::pi * j * k / n);
      EXPECT_NEAR(re[k], sum.real(), 1e-6) << n << " " << k;
      EXPECT_NEAR(im[k], sum.imag(), 1e-6) << n << " " << k;
    }
    InverseFFT(n, re.data(), im.data());
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(re[k], re0[k], 1e-9) << n << " " << k;
      EXPECT_NEAR(im[k], im0[k], 1e-9) << n << " " << k;
    }
  }
}

// A conjugate-symmetric spectrum gives a real signal: one cosine here.
TEST(FFT, SymmetricSpectrumInvertsToARealCosine) {
  const int n = 16;
  std::vector<double> re(n, 0.0), im(n, 0.0);
  re[3] = re[n - 3] = 0.5 * n;
  InverseFFT(n, re.data(), im.data());
  for (int j = 0; j < n; ++j) {
    EXPECT_NEAR(re[j], std::cos(2 * std::numbers::pi * 3 * j / n), 1e-7) << j;
    EXPECT_NEAR(im[j], 0.0, 1e-7) << j;  // the twiddles' short pi
  }
}
}  // namespace
