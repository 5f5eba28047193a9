#include "SeriesResistanceScan.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ApproximateMath.h"
#include "ExtractionMath.h"

namespace {

constexpr double kUnitRoundoff = 0x1p-53;
// The two base currents, the library's and the approximate one, lie within
// a few units in the last place of each other relative to the sum of the
// magnitudes of the terms (the two exponentials agree within one, each
// operation rounds within half of one); the bound allows for over a hundred.
constexpr double kCurrentBound = 0x1p-44;
// Likewise for the two logarithms, times |ln I| + 1: they agree within one unit.
constexpr double kLnBound = 0x1p-46;
// The limits within which the approximate exponential holds and the model
// current stays far from overflow.
constexpr double kExponentLimit = 700;
// Ranges of fewer candidates are taken candidate by candidate.
constexpr size_t kSmallRange = 16;

}  // namespace

TSeriesResistanceScan::TSeriesResistanceScan(const TGummelData& d, const TBJTParameters& p, bool base)
    : d_(d), current_(p), base_(base), fixed_(d.V.size()), inverseLnIb_(d.V.size()) {
  for (size_t i = 0; i < fixed_.size(); ++i) {
    fixed_[i] = base ? d.Other[i] * p.RE : d.V[i] - d.Ib[i] * p.RB;
    inverseLnIb_[i] = 1 / d.LnIb[i];
  }
  inverseForwardVt_ = 1 / current_.ForwardVt();
  inverseLeakageVt_ = 1 / current_.LeakageVt();
  inverseBF_ = 1 / p.BF;
  vbcTerms_ = current_.Reverse() + current_.CollectorLeakage();
}

bool TSeriesResistanceScan::Bounded(double low, double high) const {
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
  return lowest > 1e-100 && highest / current_.ForwardVt() <= kExponentLimit &&
         highest / current_.LeakageVt() <= kExponentLimit;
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
  // Products by reciprocals stand for the divisions: their rounding is in the bounds.
  const TBJTParameters& p = current_.Parameters();
  double a1 = vbe * inverseForwardVt_, a2 = vbe * inverseLeakageVt_;
  double e1 = ApproximateExp(a1), e2 = ApproximateExp(a2);
  double ib = (p.IS * (e1 - 1) + kGmin * vbe) * inverseBF_ + vbcTerms_ + p.ISE * (e2 - 1);
  double size = (p.IS * (e1 + 1) + kGmin * vbe) * inverseBF_ + vbcTerms_ + p.ISE * (e2 + 1);
  // The exponents' own rounding moves the exponentials by up to |a| units.
  double currentBound = (kCurrentBound + 4 * kUnitRoundoff * (std::fabs(a1) + std::fabs(a2))) * size;
  bool bounded = ib >= DBL_MIN && currentBound < 0.5 * ib;
  double ln = ApproximateLn(bounded ? ib : 1.0);
  double lnBound = 2.001 * currentBound / ib + kLnBound * (std::fabs(ln) + 1);
  double m = d_.LnIb[i], inverse = inverseLnIb_[i], am = std::fabs(m);
  double ea = (m - ln) * inverse;
  // The difference, the product and each evaluation's own roundings, twice over.
  double b = 2 * ((lnBound + 2 * kUnitRoundoff * (am + std::fabs(ln) + lnBound)) * std::fabs(inverse) * 1.001 +
                  4 * kUnitRoundoff * std::fabs(ea));
  e = bounded ? ea : 0;
  bound = bounded ? b : HUGE_VAL;
}

std::shared_ptr<const TSeriesResistanceScan::TEnd> TSeriesResistanceScan::End(double candidate,
                                                                               TEndPool& pool) const {
  // An end no range holds any more is taken again: fresh memory for each
  // would cost more than the points.
  std::shared_ptr<TEnd> end;
  for (const auto& held : pool)
    if (held.use_count() == 1) {
      end = held;
      break;
    }
  if (!end) {
    end = pool.emplace_back(std::make_shared<TEnd>());
    end->values = std::make_unique_for_overwrite<double[]>(2 * d_.V.size());
  }
  double* values = end->values.get();
  for (size_t i = 0; i < d_.V.size(); ++i) Point(i, Vbe(i, candidate), values[2 * i], values[2 * i + 1]);
  return end;
}

double TSeriesResistanceScan::Between(const TEnd& a, const TEnd& b) const {
  // Without rounding e moves one way with Vbe, and Vbe with the candidate:
  // between the ends the exact e stays within twice the larger of their
  // bounds of the span of the two approximate ones.
  const size_t n = d_.V.size();
  // The exact sum of squares rounds n times; this one, of smaller terms, as often.
  const double shrink = 1 - 4 * double(n + 4) * kUnitRoundoff, squareShrink = 1 - 4 * kUnitRoundoff;
  double sum = 0;
  const double *x = a.values.get(), *y = b.values.get();
  for (size_t i = 0; i < n; ++i) {
    double spread = 4 * std::fmax(x[2 * i + 1], y[2 * i + 1]);
    double lowest = std::fmin(x[2 * i], y[2 * i]), highest = std::fmax(x[2 * i], y[2 * i]);
    double nearest = lowest > 0 ? lowest - spread : -highest - spread;
    if (nearest > 0) sum += nearest * nearest * squareShrink;
  }
  // The exact error's mean and square round upwards of these: rounding keeps the order.
  double low = sum * shrink, mean = low / d_.Count();
  return mean * mean;
}

bool TSeriesResistanceScan::Search(const std::vector<double>& candidates, const std::function<bool()>& cancelled,
                                   size_t& index, double& error) const {
  // A range of candidates [first, last] with the ends its bound was taken at.
  struct TRange {
    size_t first, last;
    double bound;
    std::shared_ptr<const TEnd> low, high;
  };
  auto later = [](const TRange& x, const TRange& y) {
    return x.bound > y.bound || (x.bound == y.bound && x.first > y.first);
  };
  // The ranges left, the lowest bound last; those a new smallest error rules
  // out go at once, so that their ends are taken again.
  std::vector<TRange> ranges;
  auto add = [&](TRange r) {
    if (r.bound > error) return;
    ranges.insert(std::upper_bound(ranges.begin(), ranges.end(), r, later), std::move(r));
  };
  error = HUGE_VAL;
  index = candidates.size();
  TEndPool pool;
  auto low = End(candidates.front(), pool), high = End(candidates.back(), pool);
  add({0, candidates.size() - 1, Between(*low, *high), low, high});
  while (!ranges.empty()) {
    TRange r = std::move(ranges.back());
    ranges.pop_back();
    if (cancelled()) return false;
    if (r.last - r.first < kSmallRange) {
      // Each candidate on its own bound: a small range keeps no ends, whose
      // memory would cost more than the points.
      for (size_t k = r.first; k <= r.last; ++k) {
        if (r.last > r.first) {
          auto own = End(candidates[k], pool);
          if (Between(*own, *own) > error) continue;
        }
        double e = Exact(candidates[k]);
        if (e < error || (e == error && k < index)) {
          error = e;
          index = k;
          std::erase_if(ranges, [&](const TRange& x) { return x.bound > error; });
        }
      }
      continue;
    }
    size_t middle = r.first + (r.last - r.first) / 2;
    auto end = End(candidates[middle], pool);
    for (TRange half : {TRange{r.first, middle, Between(*r.low, *end), r.low, end},
                        TRange{middle + 1, r.last, Between(*end, *r.high), end, r.high}}) {
      if (half.last - half.first < kSmallRange) half.low = half.high = nullptr;
      add(std::move(half));
    }
  }
  return true;
}
