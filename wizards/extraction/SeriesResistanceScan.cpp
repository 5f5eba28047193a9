#include "SeriesResistanceScan.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ApproximateMath.h"
#include "ExtractionMath.h"

namespace {

constexpr double kUnitRoundoff = 0x1p-53;
// The two base currents, the library's and the approximate one, each lie
// within a few units in the last place of the exact value of the equation
// at the same Vbe, relative to the sum of the magnitudes of its terms; the
// bounds allow for thousands, so that they hold with room to spare.
constexpr double kCurrentBound = 0x1p-40;
// Likewise for the two logarithms, times |ln I| + 1.
constexpr double kLnBound = 0x1p-40;
// The limits within which the approximate exponential holds and the model
// current stays far from overflow.
constexpr double kExponentLimit = 700;
// Points taken between two looks at whether a candidate is ruled out; the
// high-current end, which tells the candidates apart, comes first.
constexpr size_t kBlock = 64;

}  // namespace

TSeriesResistanceScan::TSeriesResistanceScan(const TGummelData& d, const TBJTParameters& p, bool base)
    : d_(d), current_(p), base_(base), fixed_(d.V.size()) {
  for (size_t i = 0; i < fixed_.size(); ++i) fixed_[i] = base ? d.Other[i] * p.RE : d.V[i] - d.Ib[i] * p.RB;
}

bool TSeriesResistanceScan::Bounded(double low, double high) {
  const TBJTParameters& p = current_.Parameters();
  auto finite = [](double v) { return std::isfinite(v); };
  if (d_.Count() == 0 || !(low <= high) || !finite(low) || !finite(high) || current_.Whole()) return false;
  // Every term of the base current non-negative, so that it is positive, and
  // its size bounded, so that it is finite.
  if (!(p.IS > 0 && p.IS <= 1 && p.ISE >= 0 && p.ISE <= 1 && p.BF >= 1e-3 && finite(p.BF))) return false;
  if (!(current_.ForwardVt() > 0 && finite(current_.ForwardVt()) && current_.LeakageVt() > 0 &&
        finite(current_.LeakageVt())))
    return false;
  if (!(current_.Reverse() >= 0 && current_.CollectorLeakage() >= 0)) return false;
  // Vbe moves one way with the candidate at every point (each rounding keeps
  // the order), so the two ends of the range hold its extremes.
  double lowest = HUGE_VAL, highest = -HUGE_VAL;
  for (size_t i = 0; i < d_.V.size(); ++i) {
    if (!finite(d_.V[i]) || !finite(d_.Ib[i]) || !finite(d_.Other[i]) || !finite(d_.LnIb[i]) || d_.LnIb[i] == 0)
      return false;
    for (double v : {Vbe(i, low), Vbe(i, high)}) {
      lowest = std::fmin(lowest, v);
      highest = std::fmax(highest, v);
    }
  }
  if (!(lowest > 1e-100 && highest / current_.ForwardVt() <= kExponentLimit &&
        highest / current_.LeakageVt() <= kExponentLimit))
    return false;
  // The exact e at a point lies within the bound of the approximate one, and
  // without rounding it moves one way with Vbe: over the range it stays
  // within twice the larger of the two ends' bounds of the span between them.
  const size_t n = d_.V.size();
  std::vector<double> least(n), moves(n);
  for (size_t i = 0; i < n; ++i) {
    double a, boundA, b, boundB;
    Point(i, Vbe(i, low), a, boundA);
    Point(i, Vbe(i, high), b, boundB);
    double spread = 4 * std::fmax(boundA, boundB);
    double nearest = std::fmin(a, b) > 0 ? std::fmin(a, b) - spread : -std::fmax(a, b) - spread;
    least[i] = nearest > 0 ? nearest * nearest * (1 - 4 * kUnitRoundoff) : 0;
    moves[i] = std::fabs(a * a - b * b);
  }
  order_.resize(n);
  for (size_t i = 0; i < n; ++i) order_[i] = i;
  std::stable_sort(order_.begin(), order_.end(), [&](size_t x, size_t y) { return moves[x] > moves[y]; });
  rest_.assign(n + 1, 0.0);
  for (size_t k = n; k > 0; --k) rest_[k - 1] = rest_[k] + least[order_[k - 1]];
  return true;
}

double TSeriesResistanceScan::Exact(double candidate) const {
  double sum = 0;
  for (size_t i = 0; i < d_.V.size(); ++i) {
    double e = RelativeError(d_.LnIb[i], CheckedLn(current_(Vbe(i, candidate))));
    sum += e * e;
  }
  double mean = sum / d_.Count();
  return mean * mean;
}

void TSeriesResistanceScan::Point(size_t i, double vbe, double& e, double& bound) const {
  const TBJTParameters& p = current_.Parameters();
  double e1 = ApproximateExp(vbe / current_.ForwardVt()), e2 = ApproximateExp(vbe / current_.LeakageVt());
  double ib = (p.IS * (e1 - 1) + kGmin * vbe) / p.BF + current_.Reverse() + p.ISE * (e2 - 1) +
              current_.CollectorLeakage();
  double size = (p.IS * (e1 + 1) + kGmin * vbe) / p.BF + current_.Reverse() + p.ISE * (e2 + 1) +
                current_.CollectorLeakage();
  double currentBound = kCurrentBound * size;
  if (!(ib >= DBL_MIN && currentBound < 0.5 * ib)) {
    e = 0;
    bound = HUGE_VAL;
    return;
  }
  double ln = ApproximateLn(ib);
  double lnBound = 2 * currentBound / ib + kLnBound * (std::fabs(ln) + 1);
  double m = d_.LnIb[i], am = std::fabs(m);
  e = (m - ln) / m;
  // The difference, the division and each evaluation's own roundings, twice over.
  bound = 2 * ((lnBound + 2 * kUnitRoundoff * (am + std::fabs(ln) + lnBound)) / am + 2 * kUnitRoundoff * std::fabs(e));
}

double TSeriesResistanceScan::LowerBound(double candidate, double limit) const {
  const size_t n = order_.size();
  // The exact sum of squares rounds n times; this one, of smaller terms, as often.
  const double shrink = 1 - 4 * double(n + 4) * kUnitRoundoff, squareShrink = 1 - 4 * kUnitRoundoff;
  double sum = 0, value = 0;
  for (size_t k = 0; k < n;) {
    for (size_t stop = std::min(n, k + kBlock); k < stop; ++k) {
      size_t i = order_[k];
      double e, bound;
      Point(i, Vbe(i, candidate), e, bound);
      double least = std::fabs(e) - bound;
      if (least > 0) sum += least * least * squareShrink;
    }
    // The exact error's mean and square round upwards of these: rounding keeps the order.
    double low = (sum + rest_[k]) * shrink, mean = low / d_.Count();
    value = mean * mean;
    if (value > limit) return value;
  }
  return value;
}

double TSeriesResistanceScan::Approximate(double candidate) const {
  double sum = 0;
  for (size_t i = 0; i < d_.V.size(); ++i) {
    double e, bound;
    Point(i, Vbe(i, candidate), e, bound);
    sum += e * e;
  }
  double mean = sum / d_.Count();
  return mean * mean;
}
