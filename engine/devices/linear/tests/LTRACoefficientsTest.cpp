// The lossy line's convolution coefficients against the line's own step
// responses: a port history that rises from 0 to 1 over its first interval,
// convolved through the coefficients of a late time point, must give each
// impulse response's integral, whose limits are the line's DC values.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "LTRACoefficients.h"
#include "math/Bessel.h"

namespace {

using namespace ltra;

// r = 100, l = 250n, c = 100p, len = 1: td = 5 ns, alpha = beta = 2e8 /s.
constexpr TRlcLine kLine{5e-9, 2e8, 2e8};

// r = 100, c = 1p, len = 1: c/r = 1e-14 S/ohm, r·c·len² = 100 ps.
constexpr TRcLine kRcLine{1e-14, 1e-10};

// Either line's coefficients and delay; the RC line's sequences all run to
// the last stored point.
int32_t Coefficients(const TRlcLine& line, const double* T, int32_t n, double x, double first[3],
                     double* const sequence[3]) {
  return RlcCoefficients(line, T, n, x, first, sequence);
}
int32_t Coefficients(const TRcLine& line, const double* T, int32_t n, double x, double first[3],
                     double* const sequence[3]) {
  RcCoefficients(line, T, n, x, first, sequence);
  return n;
}
double Delay(const TRlcLine& line) { return line.Td; }
double Delay(const TRcLine&) { return 0.0; }

// The three convolutions at the time point x of a port history g, on
// stored points one step apart up to x: the first coefficients weigh g at
// x (h1') and at x - td (h2, h3'), the sequences g at the stored points.
struct TConvolution {
  double X, H1, H2, H3;
};
template <class G, class Line = TRlcLine>
TConvolution Convolve(double step, double end, G g, const Line& line = kLine) {
  const int32_t n = static_cast<int32_t>(std::lround(end / step)) - 1;
  std::vector<double> T(n + 1), c[3];
  for (int32_t k = 0; k <= n; ++k) T[k] = k * step;
  for (std::vector<double>& s : c) s.assign(n + 1, 0.0);
  const double x = (n + 1) * step;
  double first[3];
  double* const sequence[3] = {c[0].data(), c[1].data(), c[2].data()};
  const int32_t aux = Coefficients(line, T.data(), n, x, first, sequence);
  const double td = Delay(line);
  TConvolution r{x, first[0] * g(x), first[1] * g(x - td), first[2] * g(x - td)};
  for (int32_t k = 1; k <= n; ++k) r.H1 += c[0][k] * g(T[k]);
  for (int32_t k = 1; k <= aux; ++k) r.H2 += c[1][k] * g(T[k]), r.H3 += c[2][k] * g(T[k]);
  return r;
}

// The integral of f from td to b, by Simpson's rule in u = sqrt(t - td),
// where the responses are smooth.
template <class F>
double FromTd(double b, F f) {
  const int n = 20000;
  const double du = std::sqrt(b - kLine.Td) / n;
  double sum = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double u = i * du, weight = i == 0 || i == n ? 1.0 : i % 2 ? 4.0 : 2.0;
    sum += weight * f(kLine.Td + u * u) * 2.0 * u;
  }
  return sum * du / 3.0;
}
double H2Integral(double b) {
  return FromTd(b, [](double t) { return H2(kLine, t); });
}

TEST(LtraRlcCoefficients, ConvolveAStepToTheLinesStepResponses) {
  // h1' and h3' rest on their exact integrals; h2 on Simpson's rule, whose
  // error in its integral falls with the fourth power of the step.
  const double cut = ResponseCut(kLine, 1e-3, 1e-12);
  struct TCase {
    double step, x, h2Tolerance;
  } cases[] = {{cut, 1e-6, 5e-8}, {cut, 20e-6, 5e-8}, {cut / 4, 1e-6, 5e-10}, {cut / 4, 20e-6, 5e-10}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << " " << c.x);
    const TConvolution r = Convolve(c.step, c.x, [](double t) { return t > 0.0 ? 1.0 : 0.0; });
    const double t = r.X - c.step / 2;  // the middle of the rise
    EXPECT_NEAR(r.H1, EngineMath::BesselI0Exp(kLine.Beta * t, kLine.Beta * t) - 1.0, 1e-7);
    EXPECT_NEAR(r.H2, H2Integral(t), c.h2Tolerance);
    EXPECT_NEAR(r.H3, H3(kLine, t), 1e-7);
  }
}

TEST(LtraRlcCoefficients, ConvolveARampToTheResponsesFirstMoments) {
  // The ramp weighs every coefficient differently, the first ones too.
  const double cut = ResponseCut(kLine, 1e-3, 1e-12);
  for (double x : {0.1e-6, 1e-6}) {
    SCOPED_TRACE(x);
    const TConvolution r = Convolve(cut, x, [](double t) { return t; });
    const double e2 = FromTd(r.X, [&](double t) { return H2(kLine, t) * (r.X - t); });
    const double e3 = FromTd(r.X, [](double t) { return H3(kLine, t); });
    EXPECT_DOUBLE_EQ(r.H1, H1(kLine, r.X));
    EXPECT_NEAR(r.H2, e2, 5e-8 * x);
    EXPECT_NEAR(r.H3, e3, 3e-5 * x);
  }
}

TEST(LtraRlcCoefficients, StepResponsesApproachTheLinesDcValues) {
  // Each tail fades as 1/sqrt(t): the admittance's step response tends to
  // -1, the far-end current's to 1 - e^(-beta td) and the far-end
  // voltage's to -e^(-beta td), so that r·len alone stays at DC.
  const double t = 20e-6, tail = 1.0 / std::sqrt(2.0 * std::numbers::pi * kLine.Beta * t);
  const double attenuation = std::exp(-kLine.Beta * kLine.Td);
  EXPECT_NEAR(EngineMath::BesselI0Exp(kLine.Beta * t, kLine.Beta * t) - 1.0, -1.0 + tail, 1e-6);
  EXPECT_NEAR(H2Integral(t), 1.0 - attenuation - 2.0 * kLine.Alpha * kLine.Td * tail, 2e-6);
  EXPECT_NEAR(H3(kLine, t), -attenuation + tail, 1e-6);
}

TEST(LtraRcCoefficients, ConvolveAStepToTheLinesStepResponses) {
  // All three rest on exact integrals: the middle of the rise gives h1 and
  // h3, and the far-end voltage's step response erfc(sqrt(q)), which must
  // reach 1 for the line to keep its DC divider.
  const double step = 10e-12;
  for (double x : {1e-9, 10e-9, 1e-6}) {
    SCOPED_TRACE(x);
    const TConvolution r = Convolve(
        step, x, [](double t) { return t > 0.0 ? 1.0 : 0.0; }, kRcLine);
    const double t = r.X - step / 2, q = kRcLine.Rclsqr / (4.0 * t);
    const double h1 = std::sqrt(kRcLine.COverR / (std::numbers::pi * t));
    EXPECT_NEAR(r.H1, h1, 1e-5 * h1);
    EXPECT_NEAR(r.H2, std::erfc(std::sqrt(q)), 2e-6);
    EXPECT_NEAR(r.H3, h1 * std::exp(-q), 1e-5 * h1);
  }
}

}  // namespace
