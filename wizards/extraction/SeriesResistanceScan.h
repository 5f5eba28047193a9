#pragma once
// The base-current log error of the series-resistance search, for one of RB
// and RE swept with the rest of the parameters fixed. Exact gives the error
// BaseCurrentLogError gives, to the bit: the terms the candidate does not
// change are formed once. A lower bound of it over a range of candidates
// comes from approximate exponentials and logarithms at the range's ends and
// a bound on their difference; the search evaluates exactly only the
// candidates no bound rules out.
#include <functional>
#include <memory>
#include <vector>

#include "BJT_DC_Parameter_Extraction.h"

class TSeriesResistanceScan {
public:
  // base: the candidate is RB, else RE.
  TSeriesResistanceScan(const TGummelData& d, const TBJTParameters& p, bool base);
  // Whether the bounds hold for every candidate in [low, high]: there the
  // equations are positive and finite at every point, so that no candidate
  // can raise a fault either.
  bool Bounded(double low, double high) const;
  double Exact(double candidate) const;
  // The first of the candidates (ascending, within a bounded range) whose
  // exact error is the smallest, and that error. Ranges of candidates are
  // ruled out together by a bound from their two ends, the range of the
  // lowest bound split first; false when cancelled() (polled once a range or
  // exact error) stops it.
  bool Search(const std::vector<double>& candidates, const std::function<bool()>& cancelled, size_t& index,
              double& error) const;

private:
  // The approximate e at each point for one candidate, and the bound on its
  // difference from the exact one.
  struct TEnd {
    // e and the bound of each point in turn, written before they are read.
    std::unique_ptr<double[]> values;
  };
  double Vbe(size_t i, double candidate) const {
    // The sum InternalVbe forms: V - Ib·RB + Ie·RE.
    return base_ ? d_.V[i] - d_.Ib[i] * candidate + fixed_[i] : fixed_[i] + d_.Other[i] * candidate;
  }
  void Point(size_t i, double vbe, double& e, double& bound) const;
  using TEndPool = std::vector<std::shared_ptr<TEnd>>;
  std::shared_ptr<const TEnd> End(double candidate, TEndPool& pool) const;
  // Not above the exact error of any candidate between the two ends.
  double Between(const TEnd& a, const TEnd& b) const;

  const TGummelData& d_;
  TBaseCurrentAtVbe current_;
  bool base_;
  // Ie·RE for an RB search, V - Ib·RB for an RE search.
  std::vector<double> fixed_;
  // For the approximate points.
  std::vector<double> inverseLnIb_;
  double inverseForwardVt_, inverseLeakageVt_, inverseBF_, vbcTerms_;
};
