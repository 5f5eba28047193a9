// The root search over determinants given as polynomials in s, so that the
// roots are known exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include "PzRootSearch.h"
#include "PzScaledComplex.h"

namespace {

using Complex = std::complex<double>;

// Tests the root search and the scaled complex arithmetic against results known in advance. A host
// stands between them: the search passes it a trial point s, and it evaluates the polynomial there
// and hands back mantissa and exponent. It also counts the evaluations, collects the messages and
// can be set to fail or to ask for a stop. Those settings must be made before Run, and the
// counters and messages are read after it.
class TPolynomialHost : public TPzSearchHost {
public:
  explicit TPolynomialHost(std::function<Complex(Complex)> f) : F(std::move(f)) {}

  int32_t Determinant(const TComplex& s, TComplex& mantissa, int32_t& exponent) override {
    ++Evaluations;
    // The evaluation is already counted here, so a failing call still shows in Evaluations;
    // mantissa and exponent stay unwritten.
    if (FailWith) return FailWith;
    const Complex value = F({s.Real, s.Imag});
    const TPzScaled scaled = PzScaled({value.real(), value.imag()});
    mantissa = scaled.M;
    exponent = scaled.E;
    return 0;
  }
  // Zero means no limit. With StopAfter = 3 the answer turns true once the third evaluation has
  // been made.
  bool StopRequested() override { return StopAfter > 0 && Evaluations >= StopAfter; }
  // The prefix keeps the two message paths apart: a text expected from Report does not match if it
  // arrives here.
  void ShowStrategyError(const std::string& text) override { Reports.push_back("box: " + text); }
  void Report(TReport, const std::string& text) override { Reports.push_back(text); }

  std::function<Complex(Complex)> F;
  int32_t Evaluations = 0;
  int32_t StopAfter = 0;
  int32_t FailWith = 0;
  std::vector<std::string> Reports;
};

// The roots with their conjugates and multiplicities, by real then
// imaginary part.
std::vector<Complex> Expand(const std::vector<TPzRoot>& roots) {
  std::vector<Complex> all;
  for (const TPzRoot& r : roots)
    for (int32_t i = 0; i < r.Multiplicity; ++i) {
      all.emplace_back(r.Real, r.Imag);
      // A complex pair comes as one entry, so its conjugate is added here; a real root must not be
      // doubled.
      if (r.Imag != 0.0) all.emplace_back(r.Real, -r.Imag);
    }
  // Both halves of a pair share the same real part exactly, so the imaginary part decides: -1-2j
  // comes before -1+2j.
  std::sort(all.begin(), all.end(),
            [](Complex a, Complex b) { return a.real() != b.real() ? a.real() < b.real() : a.imag() < b.imag(); });
  return all;
}

}  // namespace

TEST(PzRootSearch, FindsTheRootsOfPolynomials) {
  struct TCase {
    const char* name;
    std::function<Complex(Complex)> f;
    std::vector<Complex> roots;  // sorted as Expand sorts
  } cases[] = {
      {"one real root", [](Complex s) { return 1e-3 + 1e-6 * s; }, {{-1000, 0}}},
      {"three real roots, one in the right half plane",
       [](Complex s) { return (s + 1.0) * (s + 1000.0) * (s - 50.0); },
       {{-1000, 0}, {-1, 0}, {50, 0}}},
      {"a complex pair beside a real root",
       [](Complex s) { return (s * s + 2.0 * s + 5.0) * (s + 3.0); },
       {{-3, 0}, {-1, -2}, {-1, 2}}},
      {"two complex pairs",
       [](Complex s) { return (s * s + 2.0 * s + 5.0) * (s * s + 20.0 * s + 10100.0); },
       {{-10, -100}, {-10, 100}, {-1, -2}, {-1, 2}}},
      {"a double root", [](Complex s) { return (s + 10.0) * (s + 10.0); }, {{-10, 0}, {-10, 0}}},
      {"tiny values of a large matrix", [](Complex s) { return 1e-200 * (s + 7.0) * (s + 7e5); }, {{-7e5, 0}, {-7, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPolynomialHost host(c.f);
    TPzRootSearch search(host);
    std::vector<TPzRoot> roots;
    ASSERT_EQ(search.Run(static_cast<int32_t>(c.roots.size()) + 2, roots), 0);
    const std::vector<Complex> found = Expand(roots);
    // Must end the test on a mismatch, since the loop below indexes both lists by one counter.
    ASSERT_EQ(found.size(), c.roots.size());
    // The tolerance is absolute up to magnitude 1 and relative above it: 1e-6 for the root at -1,
    // 0.7 for the one at -7e5.
    for (std::size_t i = 0; i < found.size(); ++i)
      EXPECT_LE(std::abs(found[i] - c.roots[i]), 1e-6 * std::max(1.0, std::abs(c.roots[i]))) << found[i];
    // Counts conjugates and repeats, so two complex pairs give 4 although the list holds one entry
    // for each pair.
    EXPECT_EQ(search.RootCount(), static_cast<int32_t>(c.roots.size()));
    EXPECT_TRUE(host.Reports.empty()) << host.Reports.front();
  }
}

TEST(PzRootSearch, ADeterminantThatIsZeroEverywhereMeansAShortedInput) {
  TPolynomialHost host([](Complex) { return Complex(0.0, 0.0); });
  TPzRootSearch search(host);
  std::vector<TPzRoot> roots;
  EXPECT_EQ(search.Run(4, roots), 109);
  EXPECT_TRUE(roots.empty());
  ASSERT_EQ(host.Reports.size(), 1u);
  EXPECT_EQ(host.Reports[0], "The input signal is shorted on the way to the output");
}

TEST(PzRootSearch, StopsWhenAskedAndSaysHowFarItGot) {
  TPolynomialHost host([](Complex s) { return (s + 5.0) * (s + 1000.0); });
  host.StopAfter = 3;
  TPzRootSearch search(host);
  std::vector<TPzRoot> roots;
  EXPECT_EQ(search.Run(4, roots), -1);
  // The stop has to be polled between evaluations; a fourth one would show here.
  EXPECT_EQ(host.Evaluations, 3);
  ASSERT_EQ(host.Reports.size(), 1u);
  EXPECT_EQ(host.Reports[0], "Pole-Zero analysis interrupted; 3 trials, 0 roots");
}

TEST(PzRootSearch, AFailingDeterminantEndsTheSearchWithItsCode) {
  TPolynomialHost host([](Complex s) { return s + 1.0; });
  host.FailWith = 8;
  TPzRootSearch search(host);
  std::vector<TPzRoot> roots;
  EXPECT_EQ(search.Run(4, roots), 8);
  // The first failure ends the search, with no retry at another point.
  EXPECT_EQ(host.Evaluations, 1);
}

TEST(PzScaledComplex, KeepsMantissasNormalisedAndSumsAligned) {
  const TPzScaled x = PzScaledReal(6.0);  // 0.75 * 2^3
  EXPECT_EQ(x.M.Real, 0.75);
  EXPECT_EQ(x.E, 3);
  const TPzScaled one = PzScaledReal(1.0);  // 1 stays 1, not 0.5 * 2
  EXPECT_EQ(one.M.Real, 1.0);
  EXPECT_EQ(one.E, 0);
  // Zero cannot be scaled into the mantissa range, so its exponent is fixed at 0.
  EXPECT_EQ(PzScaledReal(0.0).E, 0);
  // A zero term does not drag the sum to its exponent.
  const TPzScaled small{{0.75, 0.0}, -300};
  // Aligning to the larger exponent, 0, would shift the small term out entirely.
  EXPECT_EQ(PzAdd(PzScaledReal(0.0), small).E, -300);
  // A term more than 50 binary places below drops out.
  EXPECT_EQ(PzAdd(one, TPzScaled{{1.0, 0.0}, -60}).M.Real, 1.0);
  // Far beyond the range of a double, normalised: (0.5 + 0.5j) 2^2000 is
  // (1 + j) 2^1999.
  const TPzScaled product = PzMul(TPzScaled{{0.5, 0.5}, 1000}, TPzScaled{{1.0, 0.0}, 1000});
  // Scaling goes by the larger part, not the modulus: a part of exactly 0.5 is doubled to 1 and
  // the exponent drops from 2000 to 1999.
  EXPECT_EQ(product.M.Real, 1.0);
  EXPECT_EQ(product.M.Imag, 1.0);
  EXPECT_EQ(product.E, 1999);
  const TComplex root = PzSqrt({-4.0, 0.0});
  EXPECT_EQ(root.Real, 0.0);
  EXPECT_EQ(root.Imag, 2.0);
  // Of the two roots the one with positive real part is expected: (2 - j)^2 = 4 - 4j - 1 = 3 - 4j.
  const TComplex r = PzSqrt({3.0, -4.0});  // 2 - j
  EXPECT_DOUBLE_EQ(r.Real, 2.0);
  EXPECT_DOUBLE_EQ(r.Imag, -1.0);
}
