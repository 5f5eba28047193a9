#pragma once
// The base-current log error of the series-resistance search, for one of RB
// and RE swept with the rest of the parameters fixed. Exact gives the error
// BaseCurrentLogError gives, to the bit: the terms the candidate does not
// change are formed once. LowerBound gives a value no greater than it at a
// fraction of the cost, from approximate exponentials and logarithms and a
// bound on their difference; the search evaluates exactly only the
// candidates whose bound does not rule them out.
#include <vector>

#include "BJT_DC_Parameter_Extraction.h"

class TSeriesResistanceScan {
public:
  // base: the candidate is RB, else RE.
  TSeriesResistanceScan(const TGummelData& d, const TBJTParameters& p, bool base);
  // Whether the bound holds for every candidate in [low, high]: there the
  // equations are positive and finite at every point, so that no candidate
  // can raise a fault either.
  // It also sets up the bound over the range.
  bool Bounded(double low, double high);
  double Exact(double candidate) const;
  // Not above Exact(candidate); it stops, with a value above limit, once the
  // points so far rule the candidate out.
  double LowerBound(double candidate, double limit) const;
  // An estimate, to find where the smallest error lies.
  double Approximate(double candidate) const;

private:
  double Vbe(size_t i, double candidate) const {
    // The sum InternalVbe forms: V - Ib·RB + Ie·RE.
    return base_ ? d_.V[i] - d_.Ib[i] * candidate + fixed_[i] : fixed_[i] + d_.Other[i] * candidate;
  }
  // e of the approximate point and the bound on its difference from the exact one.
  void Point(size_t i, double vbe, double& e, double& bound) const;

  const TGummelData& d_;
  TBaseCurrentAtVbe current_;
  bool base_;
  // Ie·RE for an RB search, V - Ib·RB for an RE search.
  std::vector<double> fixed_;
  // The points, those the candidate moves most first, and for each place in
  // that order the sum of the least squares the remaining points can take
  // anywhere in the range.
  std::vector<size_t> order_;
  std::vector<double> rest_;
};
