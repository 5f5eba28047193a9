#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ResultCodes.h"
#include "TListingSink.h"
#include "TMatrixFrame.h"
#include "runtime/EngineHeap.h"

namespace {

using Cplx = std::complex<double>;

// A matrix kept as stamps so that it can be loaded again after factoring
// (which happens in place) and checked against.
struct TStamps {
  int32_t N = 0;
  struct TStamp {
    int32_t Row, Col;
    double Re, Im;
  };
  std::vector<TStamp> Items;
  std::vector<TMatrixElement*> Handles;

  void Add(int32_t r, int32_t c, double re, double im = 0) { Items.push_back({r, c, re, im}); }
  void Conductance(int32_t a, int32_t b, double g, double c = 0) {
    Add(a, a, g, c);
    Add(b, b, g, c);
    Add(a, b, -g, -c);
    Add(b, a, -g, -c);
  }
  void Setup(TMatrixFrame& m) {
    Handles.clear();
    for (auto& s : Items) Handles.push_back(m.GetElement(s.Row, s.Col));
  }
  void Load(TMatrixFrame& m) {
    m.Clear();
    for (size_t i = 0; i < Items.size(); ++i) {
      Handles[i]->Real += Items[i].Re;
      Handles[i]->Imag += Items[i].Im;
    }
  }
  // y = A x (or A^T x), external indices 1..N
  std::vector<Cplx> Apply(const std::vector<Cplx>& x, bool transposed) const {
    std::vector<Cplx> y(N + 1);
    for (auto& s : Items) {
      if (s.Row == 0 || s.Col == 0) continue;
      const Cplx a(s.Re, s.Im);
      if (transposed) y[s.Col] += a * x[s.Row];
      else y[s.Row] += a * x[s.Col];
    }
    return y;
  }
  double NormInf() const {
    std::vector<double> rows(N + 1);
    std::vector<std::vector<Cplx>> dummy;
    std::vector<Cplx> dense;
    // row sums of |a| after summing duplicate stamps
    std::vector<std::vector<std::pair<int32_t, Cplx>>> byRow(N + 1);
    for (auto& s : Items)
      if (s.Row && s.Col) byRow[s.Row].push_back({s.Col, Cplx(s.Re, s.Im)});
    double norm = 0;
    for (int32_t r = 1; r <= N; ++r) {
      std::sort(byRow[r].begin(), byRow[r].end(), [](auto& a, auto& b) { return a.first < b.first; });
      double sum = 0;
      for (size_t i = 0; i < byRow[r].size();) {
        Cplx v = 0;
        size_t j = i;
        for (; j < byRow[r].size() && byRow[r][j].first == byRow[r][i].first; ++j) v += byRow[r][j].second;
        sum += std::abs(v);
        i = j;
      }
      norm = std::max(norm, sum);
    }
    return norm;
  }
};

// Modified nodal analysis of a random circuit: resistors (and capacitors)
// between nearby nodes, a few to ground, and voltage sources whose branch
// rows and columns carry +-1 and a zero diagonal. A chain keeps every node
// connected, node 1 is grounded, and every source starts at its own node and
// ends at ground or the next node, so no loop of sources makes it singular.
TStamps RandomCircuit(int32_t nodes, int32_t sources, uint32_t seed, bool complex) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> g(0.1, 10.0);
  std::uniform_int_distribution<int32_t> near(1, 6);
  TStamps s;
  s.N = nodes + sources;
  // The imaginary part is drawn before the real one, in the order the
  // recorded figures were taken with (a call's arguments have none).
  auto conductance = [&](int32_t a, int32_t b, double imagScale) {
    const double im = complex ? g(rng) * imagScale : 0;
    s.Conductance(a, b, g(rng), im);
  };
  conductance(1, 0, 1);
  for (int32_t a = 1; a <= nodes; ++a) {
    if (a < nodes) conductance(a, a + 1, 0.3);
    for (int k = 0; k < 2; ++k) {
      const int32_t b = a + near(rng);
      if (b <= nodes) conductance(a, b, 0.3);
    }
    if (rng() % 10 == 0) conductance(a, 0, 1);
    if (rng() % 50 == 0) {
      const int32_t b = 1 + rng() % nodes;  // a long-range link
      if (b != a) s.Conductance(a, b, g(rng));
    }
  }
  std::vector<int32_t> starts(nodes);
  for (int32_t i = 0; i < nodes; ++i) starts[i] = i + 1;
  std::shuffle(starts.begin(), starts.end(), rng);
  for (int32_t k = 1; k <= sources; ++k) {
    const int32_t branch = nodes + k;
    const int32_t p = starts[k - 1];
    const int32_t n = (k % 2 || p == nodes) ? 0 : p + 1;
    s.Add(p, branch, 1);
    s.Add(branch, p, 1);
    s.Add(n, branch, -1);
    s.Add(branch, n, -1);
  }
  return s;
}

std::vector<Cplx> RandomVector(int32_t n, uint32_t seed, bool complex) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<Cplx> b(n + 1);
  for (int32_t i = 1; i <= n; ++i) {
    const double im = complex ? u(rng) : 0;  // drawn first, as the recorded figures were
    b[i] = Cplx(u(rng), im);
  }
  return b;
}

double BackwardError(const TStamps& s, const std::vector<Cplx>& x, const std::vector<Cplx>& b, bool transposed) {
  const auto ax = s.Apply(x, transposed);
  double r = 0, xn = 0, bn = 0;
  for (int32_t i = 1; i <= s.N; ++i) {
    r = std::max(r, std::abs(ax[i] - b[i]));
    xn = std::max(xn, std::abs(x[i]));
    bn = std::max(bn, std::abs(b[i]));
  }
  // the infinity norm of A^T is the 1-norm of A; both are bounded by n * max
  const double an = s.NormInf();
  return r / ((transposed ? an * 4 : an) * xn + bn);
}

// Dense LU with partial pivoting as the reference.
std::vector<Cplx> DenseSolve(const TStamps& s, std::vector<Cplx> b, bool transposed) {
  const int32_t n = s.N;
  std::vector<Cplx> a(size_t(n) * n);
  for (auto& e : s.Items)
    if (e.Row && e.Col) {
      const int32_t r = transposed ? e.Col : e.Row, c = transposed ? e.Row : e.Col;
      a[size_t(r - 1) * n + (c - 1)] += Cplx(e.Re, e.Im);
    }
  std::vector<Cplx> x(b.begin() + 1, b.end());
  for (int32_t k = 0; k < n; ++k) {
    int32_t p = k;
    for (int32_t i = k + 1; i < n; ++i)
      if (std::abs(a[size_t(i) * n + k]) > std::abs(a[size_t(p) * n + k])) p = i;
    for (int32_t j = 0; j < n; ++j) std::swap(a[size_t(k) * n + j], a[size_t(p) * n + j]);
    std::swap(x[k], x[p]);
    for (int32_t i = k + 1; i < n; ++i) {
      const Cplx f = a[size_t(i) * n + k] / a[size_t(k) * n + k];
      if (f == Cplx(0)) continue;
      for (int32_t j = k; j < n; ++j) a[size_t(i) * n + j] -= f * a[size_t(k) * n + j];
      x[i] -= f * x[k];
    }
  }
  for (int32_t k = n - 1; k >= 0; --k) {
    for (int32_t j = k + 1; j < n; ++j) x[k] -= a[size_t(k) * n + j] * x[j];
    x[k] /= a[size_t(k) * n + k];
  }
  x.insert(x.begin(), Cplx(0));
  return x;
}

enum class TSolveKind { Real, Complex, Transposed };

std::vector<Cplx> SolveWith(TMatrixFrame& m, TSolveKind kind, const std::vector<Cplx>& b) {
  const size_t n = b.size();
  std::vector<double> re(n), im(n);
  for (size_t i = 0; i < n; ++i) {
    re[i] = b[i].real();
    im[i] = b[i].imag();
  }
  if (kind == TSolveKind::Real) m.Solve(re.data(), nullptr);
  else if (kind == TSolveKind::Complex) m.SolveComplex(re.data(), im.data(), nullptr, nullptr);
  else m.SolveTransposed(re.data(), im.data(), nullptr, nullptr);
  std::vector<Cplx> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = Cplx(re[i], kind == TSolveKind::Real ? 0 : im[i]);
  return x;
}

int32_t OrderAndFactorFor(TMatrixFrame& m, TSolveKind kind) {
  int32_t swaps = 0;
  return kind == TSolveKind::Real ? m.OrderAndFactorGmin(0, 1e-3, 0) : m.OrderAndFactor(swaps, 0, 1e-3);
}

int32_t FactorFor(TMatrixFrame& m, TSolveKind kind) {
  return kind == TSolveKind::Real ? m.FactorGmin(0, 0) : m.Factor(0);
}

TEST(TMatrixFrame, RandomCircuitSystemsSolveToBackwardErrorAndMatchDense) {
  struct Case {
    int32_t Nodes, Sources;
    TSolveKind Kind;
    bool Preorder;
  };
  const Case cases[] = {
      {45, 5, TSolveKind::Real, true},         {45, 5, TSolveKind::Real, false},
      {180, 20, TSolveKind::Real, true},       {90, 10, TSolveKind::Complex, true},
      {180, 20, TSolveKind::Complex, false},   {90, 10, TSolveKind::Transposed, true},
      {180, 20, TSolveKind::Transposed, true}, {900, 100, TSolveKind::Real, true},
      {900, 100, TSolveKind::Complex, true},   {900, 100, TSolveKind::Transposed, false},
  };
  uint32_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE("n=" + std::to_string(c.Nodes + c.Sources) + " kind=" + std::to_string(int(c.Kind)) +
                 " preorder=" + std::to_string(c.Preorder));
    const bool complex = c.Kind != TSolveKind::Real;
    TStamps s = RandomCircuit(c.Nodes, c.Sources, seed++, complex);
    int32_t err = -1;
    TMatrixFrame m(0, err, true);
    ASSERT_EQ(err, rcOk);
    s.Setup(m);
    s.Load(m);
    if (c.Preorder) {
      ASSERT_EQ(m.Preorder(), rcOk);
    }
    ASSERT_EQ(OrderAndFactorFor(m, c.Kind), rcOk);
    EXPECT_EQ(m.GetSize(), s.N);
    const auto b = RandomVector(s.N, seed++, complex);
    const bool transposed = c.Kind == TSolveKind::Transposed;
    auto x = SolveWith(m, c.Kind, b);
    EXPECT_LT(BackwardError(s, x, b, transposed), 1e-12);
    if (s.N <= 200) {
      const auto ref = DenseSolve(s, b, transposed);
      double diff = 0, scale = 0;
      for (int32_t i = 1; i <= s.N; ++i) {
        diff = std::max(diff, std::abs(x[i] - ref[i]));
        scale = std::max(scale, std::abs(ref[i]));
      }
      EXPECT_LT(diff / scale, 1e-9);
    }
    // a refactor over the kept order gives the same result, bit for bit
    s.Load(m);
    ASSERT_EQ(FactorFor(m, c.Kind), rcOk);
    EXPECT_FALSE(m.NeedsReordering());
    const auto y = SolveWith(m, c.Kind, b);
    for (int32_t i = 1; i <= s.N; ++i) ASSERT_EQ(x[i], y[i]) << i;
  }
}

// A refactor of the very values last factored is skipped; it must give what
// the refactor gives, bit for bit, and any change in the values must
// refactor. Each case loads the circuit again, changes it, and factors once
// after a factor of the same circuit (where a refactor may be skipped) and
// once after a factor of other values (where it must run).
TEST(TMatrixFrame, RefactorOfUnchangedValuesMatchesTheRefactorAndAChangeRefactors) {
  struct Case {
    const char* Name;
    bool Complex;         // the kind of the factor after the change
    bool EarlierComplex;  // the kind of the factors before it
    double Gmin;
    std::function<void(TMatrixFrame&, TStamps&)> Change;
  };
  // (handles 1 to 3 are ground's)
  auto nextUp = [](TMatrixElement* e) { e->Real = std::nextafter(e->Real, 1e300); };
  // a stamped element of the first internal column at or after a fraction of the size (the refactor starts there)
  auto inColumnFrom = [](TStamps& s, double fraction) {
    const int32_t from = std::max(2, int32_t(fraction * s.N));
    TMatrixElement* picked = nullptr;
    for (TMatrixElement* e : s.Handles)
      if (e->Col >= from && (!picked || e->Col < picked->Col)) picked = e;
    return picked;
  };
  const Case cases[] = {
      {"unchanged", false, false, 0, [](TMatrixFrame&, TStamps&) {}},
      {"unchanged complex", true, true, 0, [](TMatrixFrame&, TStamps&) {}},
      {"an off-diagonal one ulp up", false, false, 0, [&](TMatrixFrame&, TStamps& s) { nextUp(s.Handles[6]); }},
      {"a diagonal one ulp up", false, false, 0, [&](TMatrixFrame&, TStamps& s) { nextUp(s.Handles[0]); }},
      {"one in a middle column", false, false, 0, [&](TMatrixFrame&, TStamps& s) { nextUp(inColumnFrom(s, 0.5)); }},
      {"one in the last column", false, false, 0, [&](TMatrixFrame&, TStamps& s) { nextUp(inColumnFrom(s, 1.0)); }},
      {"one in a late column, complex", true, true, 0,
       [&](TMatrixFrame&, TStamps& s) { inColumnFrom(s, 0.8)->Imag *= 1.5; }},
      {"an imaginary part", true, true, 0, [](TMatrixFrame&, TStamps& s) { s.Handles[6]->Imag *= 1.5; }},
      {"gmin added", false, false, 1e-3, [](TMatrixFrame&, TStamps&) {}},
      {"complex after real", true, false, 0, [](TMatrixFrame&, TStamps&) {}},
      {"real after complex", false, true, 0, [](TMatrixFrame&, TStamps&) {}},
      {"a fill-in stamped", false, false, 0,
       [](TMatrixFrame& m, TStamps& s) {
         // the first position that no stamp has and the ordering filled in
         for (int32_t r = 1; r <= s.N; ++r)
           for (int32_t c = 1; c <= s.N; ++c) {
             auto stamped = [&](const TStamps::TStamp& it) { return it.Row == r && it.Col == c; };
             if (std::any_of(s.Items.begin(), s.Items.end(), stamped)) continue;
             if (TMatrixElement* e = m.FindElement(r, c, false)) {
               e->Real = 1e-3;
               return;
             }
           }
         FAIL() << "no fill-in";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSolveKind kind = c.Complex ? TSolveKind::Complex : TSolveKind::Real;
    const TSolveKind earlier = c.EarlierComplex ? TSolveKind::Complex : TSolveKind::Real;
    TStamps s = RandomCircuit(40, 6, 11, true);
    TStamps other = s;
    for (auto& it : other.Items) it.Re *= 2;
    int32_t err;
    TMatrixFrame m(0, err, true);
    s.Setup(m);
    // a real load leaves the imaginary parts alone, as the devices' loads do
    auto load = [&](const TStamps& stamps, bool complex) {
      m.Clear();
      for (size_t i = 0; i < stamps.Items.size(); ++i) {
        s.Handles[i]->Real += stamps.Items[i].Re;
        if (complex) s.Handles[i]->Imag += stamps.Items[i].Im;
      }
    };
    load(s, c.EarlierComplex);
    ASSERT_EQ(m.Preorder(), rcOk);
    ASSERT_EQ(OrderAndFactorFor(m, earlier), rcOk);
    const auto b = RandomVector(s.N, 12, c.Complex);
    struct TResult {
      std::vector<Cplx> X;
      std::vector<double> Elements;
      TComplex Mantissa;
      int32_t Exponent;
    };
    auto factorAfter = [&](const TStamps& before) {
      load(before, c.EarlierComplex);
      EXPECT_EQ(FactorFor(m, earlier), rcOk);
      load(s, c.Complex);
      c.Change(m, s);
      EXPECT_EQ(c.Complex ? m.Factor(0) : m.FactorGmin(0, c.Gmin), rcOk);
      TResult r;
      r.X = SolveWith(m, kind, b);
      EXPECT_EQ(m.Determinant(r.Mantissa, r.Exponent), rcOk);
      for (TMatrixElement* e : s.Handles) r.Elements.insert(r.Elements.end(), {e->Real, e->Imag});
      return r;
    };
    const TResult same = factorAfter(s), forced = factorAfter(other);
    ASSERT_EQ(same.X.size(), forced.X.size());
    EXPECT_EQ(std::memcmp(same.X.data(), forced.X.data(), same.X.size() * sizeof(Cplx)), 0);
    EXPECT_EQ(std::memcmp(same.Elements.data(), forced.Elements.data(), same.Elements.size() * sizeof(double)), 0);
    EXPECT_EQ(same.Mantissa.Real, forced.Mantissa.Real);
    EXPECT_EQ(same.Mantissa.Imag, forced.Mantissa.Imag);
    EXPECT_EQ(same.Exponent, forced.Exponent);
  }
}

TEST(TMatrixFrame, GroundGoesToTheTrashCanAndHandlesStay) {
  int32_t err = -1;
  TMatrixFrame m(0, err, false);
  TMatrixElement* t = m.GetElement(0, 3);
  EXPECT_EQ(m.GetElement(2, 0), t);
  EXPECT_EQ(m.GetSize(), 0);  // ground stamps create nothing
  TMatrixElement* a = m.GetElement(1, 1);
  TMatrixElement* b = m.GetElement(1, 2);
  TMatrixElement* c = m.GetElement(2, 1);
  TMatrixElement* d = m.GetElement(2, 2);
  EXPECT_EQ(m.GetElement(1, 2), b);
  EXPECT_EQ(m.FindElement(2, 1, false), c);
  EXPECT_EQ(m.FindElement(5, 1, true), nullptr);  // never seen
  a->Real = 4;
  b->Real = 1;
  c->Real = 2;
  d->Real = 3;
  t->Real = 1e30;  // absorbed, never reaches the system
  ASSERT_EQ(m.OrderAndFactorGmin(0, 1e-3, 0), rcOk);
  EXPECT_EQ(m.GetElement(2, 2), d);
  double rhs[3] = {0, 5, 5};
  m.Solve(rhs, nullptr);
  EXPECT_DOUBLE_EQ(rhs[1], 1.0);
  EXPECT_DOUBLE_EQ(rhs[2], 1.0);
  m.Clear();
  EXPECT_EQ(t->Real, 0.0);
  EXPECT_EQ(a->Real, 0.0);
}

TEST(TMatrixFrame, NegativeSizeIsAnInvalidMatrix) {
  int32_t err = 0;
  TMatrixFrame m(-1, err, false);
  EXPECT_EQ(err, rcInvalidMatrix);
  EXPECT_EQ(m.GetError(), rcInvalidMatrix);
  EXPECT_FALSE(m.IsValid());
}

// Nodes 1-3 form a grounded chain; nodes 4 and 5 are broken in one of two ways.
TEST(TMatrixFrame, SingularSystemsNameTheirRow) {
  for (bool structural : {true, false}) {
    SCOPED_TRACE(structural ? "structural" : "numerical");
    TStamps s;
    s.N = 5;
    s.Conductance(1, 0, 1);
    s.Conductance(1, 2, 2);
    s.Conductance(2, 3, 3);
    if (structural) {
      // rows 4 and 5 both reach column 1 only
      s.Add(4, 1, 1);
      s.Add(5, 1, 2);
      s.Add(1, 4, 1);
      s.Add(2, 5, 1);
    } else {
      s.Conductance(4, 5, 1);  // floating pair
    }
    int32_t err;
    TMatrixFrame m(0, err, true);
    s.Setup(m);
    s.Load(m);
    EXPECT_EQ(m.OrderAndFactorGmin(0, 1e-3, 0), rcSingularMatrix);
    EXPECT_EQ(m.GetError(), rcSingularMatrix);
    int32_t row, col;
    m.WhereSingular(row, col);
    EXPECT_TRUE(row == 4 || row == 5) << row;
    EXPECT_GE(col, 1);
    EXPECT_LE(col, 5);
    TComplex det{1, 1};
    int32_t exponent = 7;
    m.Determinant(det, exponent);
    EXPECT_EQ(det.Real, 0.0);
    EXPECT_EQ(det.Imag, 0.0);
    if (!structural) {
      // gmin on the diagonal ties the floating pair to ground
      s.Load(m);
      EXPECT_EQ(m.OrderAndFactorGmin(0, 1e-3, 1e-12), rcOk);
      m.WhereSingular(row, col);
      EXPECT_EQ(row, 0);
      EXPECT_EQ(col, 0);
    }
  }
}

// Rows and columns 1 and 2 couple by G, with 1e-3 more on their diagonals
// and 1e-3 links to rows and columns that pivot first (3 to 6, singletons).
// The matrix is regular for any G, but beside G = 1e29 the 1e-3 rounds away:
// the ordering runs out of pivots at 1 or 2 and tells that, rather than a
// singular circuit.
TEST(TMatrixFrame, PivotsThatRoundingWipedOutAreNoSingularCircuit) {
  struct TCase {
    double G;
    int32_t Code;
  };
  for (const TCase c : {TCase{1e3, rcOk}, TCase{1e29, rcMagnitudeOverflow}}) {
    SCOPED_TRACE(c.G);
    TStamps s;
    s.N = 6;
    s.Add(1, 1, c.G + 1e-3);
    s.Add(1, 2, -c.G);
    s.Add(2, 1, -c.G);
    s.Add(2, 2, c.G + 1e-3);
    for (int32_t k = 3; k <= 6; ++k) s.Add(k, k, 1);
    s.Add(2, 3, 1e-3);
    s.Add(4, 2, 1e-3);
    s.Add(1, 5, 1e-3);
    s.Add(6, 1, 1e-3);
    int32_t err;
    TMatrixFrame m(0, err, false);
    s.Setup(m);
    s.Load(m);
    EXPECT_EQ(m.OrderAndFactorGmin(0, 1e-3, 0), c.Code);
    int32_t row, col;
    m.WhereSingular(row, col);
    if (c.Code == rcOk) {
      EXPECT_EQ(row, 0);
      const auto b = RandomVector(s.N, 3, false);
      EXPECT_LT(BackwardError(s, SolveWith(m, TSolveKind::Real, b), b, false), 1e-12);
    } else {
      EXPECT_TRUE(row == 1 || row == 2) << row;
      EXPECT_EQ(col, row);
    }
  }
}

TEST(TMatrixFrame, RefactorKeepsOrderAndOrderingReordersFromTheFailingStep) {
  // [[2 1 0] [1 2 1] [0 1 2]]: diagonal pivots first.
  TStamps s;
  s.N = 3;
  s.Add(1, 1, 2);
  s.Add(1, 2, 1);
  s.Add(2, 1, 1);
  s.Add(2, 2, 2);
  s.Add(2, 3, 1);
  s.Add(3, 2, 1);
  s.Add(3, 3, 2);
  int32_t err;
  TMatrixFrame m(0, err, false);
  s.Setup(m);
  s.Load(m);
  ASSERT_EQ(m.OrderAndFactorGmin(0, 1e-3, 0), rcOk);
  std::vector<int32_t> before;
  for (int32_t e = 1; e <= 3; ++e) before.push_back(m.InternalRow(e));
  // a pivot that has become tiny: the plain refactor keeps the order...
  const int32_t firstPivotRow = std::find(before.begin(), before.end(), 1) - before.begin() + 1;
  for (auto& it : s.Items)
    if (it.Row == firstPivotRow && it.Col == firstPivotRow) it.Re = 1e-9;
  s.Load(m);
  ASSERT_EQ(m.FactorGmin(0, 0), rcOk);
  for (int32_t e = 1; e <= 3; ++e) EXPECT_EQ(m.InternalRow(e), before[e - 1]);
  // ...while ordering again rejects the step and picks another pivot there
  s.Load(m);
  ASSERT_EQ(m.OrderAndFactorGmin(0, 1e-3, 0), rcOk);
  EXPECT_NE(m.InternalRow(firstPivotRow), 1);
  const auto b = RandomVector(3, 9, false);
  const auto x = SolveWith(m, TSolveKind::Real, b);
  EXPECT_LT(BackwardError(s, x, b, false), 1e-12);
  // an exact zero pivot in a refactor is reported, not reordered
  for (auto& it : s.Items)
    if (it.Row == it.Col) it.Re = 0;
  for (auto& it : s.Items)
    if (it.Row != it.Col) it.Re = 0;
  s.Load(m);
  EXPECT_EQ(m.FactorGmin(0, 0), rcSingularMatrix);
  int32_t row, col;
  m.WhereSingular(row, col);
  EXPECT_GE(row, 1);
}

TEST(TMatrixFrame, ThresholdsOutsideTheirRangeKeepThePreviousOnes) {
  int32_t err;
  TMatrixFrame m(0, err, false);
  m.GetElement(1, 1)->Real = 2;
  EXPECT_EQ(m.RelativeThreshold(), 1e-3);
  ASSERT_EQ(m.OrderAndFactorGmin(0, 0, 0), rcOk);
  EXPECT_EQ(m.RelativeThreshold(), 1e-3);
  m.GetElement(1, 1)->Real = 2;
  ASSERT_EQ(m.OrderAndFactorGmin(-1, 1.5, 0), rcOk);
  EXPECT_EQ(m.RelativeThreshold(), 1e-3);
  EXPECT_EQ(m.AbsoluteThreshold(), 0.0);
  m.GetElement(1, 1)->Real = 2;
  ASSERT_EQ(m.OrderAndFactorGmin(1e-20, 0.5, 0), rcOk);
  EXPECT_EQ(m.RelativeThreshold(), 0.5);
  EXPECT_EQ(m.AbsoluteThreshold(), 1e-20);
}

TEST(TMatrixFrame, GminIsAddedToEveryDiagonal) {
  int32_t err;
  TMatrixFrame m(0, err, false);
  TMatrixElement* d = m.GetElement(1, 1);
  d->Real = 2;
  ASSERT_EQ(m.FactorGmin(0, 0), rcOk);  // orders first
  EXPECT_EQ(d->Real, 0.5);              // the stored reciprocal of 2
  d->Real = 2;
  ASSERT_EQ(m.FactorGmin(0, 2), rcOk);
  EXPECT_EQ(d->Real, 0.25);
}

// A load far off any solution (tiny diagonals beside huge couplings) leads
// the pivot search off the diagonal, and later orderings start from that
// order. A sane load with gmin must still give the matrix plus gmin on the
// circuit's own diagonal (the twin columns of Preorder included), and a
// fresh ordering must leave the matrix as a new one would be.
TEST(TMatrixFrame, GminAndFreshOrdersFollowTheCircuitsDiagonalNotThePivots) {
  const TStamps sane = RandomCircuit(40, 10, 5, false);
  TStamps wild = sane;
  for (auto& it : wild.Items) it.Re *= it.Row == it.Col ? 1e-12 : 1e6;
  int32_t err;
  TMatrixFrame m(0, err, false), fresh(0, err, false);
  TStamps forM = sane, forFresh = sane;
  wild.Setup(m);
  forM.Setup(m);
  forFresh.Setup(fresh);
  ASSERT_EQ(m.Preorder(), rcOk);
  ASSERT_EQ(fresh.Preorder(), rcOk);
  auto order = [&](TMatrixFrame& f) {
    std::vector<int32_t> rows;
    for (int32_t e = 1; e <= sane.N; ++e) rows.push_back(f.InternalRow(e) * 1000 + f.InternalCol(e));
    return rows;
  };

  const double gmin = 0.3;
  const auto b = RandomVector(sane.N, 11, false);
  forFresh.Load(fresh);
  ASSERT_EQ(fresh.FactorGmin(0, gmin), rcOk);  // orders first
  const auto expected = SolveWith(fresh, TSolveKind::Real, b);

  wild.Load(m);
  ASSERT_EQ(m.OrderAndFactorGmin(0, 1e-3, 0), rcOk);
  ASSERT_NE(order(m), order(fresh));
  // (ordering again, since a refactor on that order would be unstable)
  forM.Load(m);
  ASSERT_EQ(m.OrderAndFactorGmin(0, 1e-3, gmin), rcOk);
  const auto x = SolveWith(m, TSolveKind::Real, b);
  for (int32_t i = 1; i <= sane.N; ++i) EXPECT_NEAR(x[i].real(), expected[i].real(), 1e-9) << "equation " << i;

  m.OrderAfresh();
  EXPECT_EQ(m.FillinCount(), 0);
  EXPECT_TRUE(m.NeedsReordering());
  forM.Load(m);
  ASSERT_EQ(m.FactorGmin(0, gmin), rcOk);
  EXPECT_EQ(order(m), order(fresh));
  EXPECT_EQ(m.FillinCount(), fresh.FillinCount());
  const auto again = SolveWith(m, TSolveKind::Real, b);
  for (int32_t i = 1; i <= sane.N; ++i) EXPECT_EQ(again[i].real(), expected[i].real()) << "equation " << i;
}

TEST(TMatrixFrame, PreorderPutsVoltageSourceTwinsOnTheDiagonal) {
  TStamps s = RandomCircuit(40, 10, 77, false);
  int32_t err;
  TMatrixFrame m(0, err, false);
  s.Setup(m);
  s.Load(m);
  ASSERT_EQ(m.Preorder(), rcOk);
  int32_t missing = 0;
  for (int32_t r = 1; r <= s.N; ++r) {
    bool found = false;
    for (int32_t c = 1; c <= s.N && !found; ++c)
      found = m.InternalRow(r) == m.InternalCol(c) && m.FindElement(r, c, false);
    missing += !found;
  }
  EXPECT_EQ(missing, 0);
}

TEST(TMatrixFrame, DeterminantAsMantissaAndBinaryExponent) {
  struct Case {
    std::vector<TStamps::TStamp> Items;
    bool Complex;
    Cplx Expected;
  };
  const Case cases[] = {
      {{{1, 1, 2, 0}, {1, 2, 1, 0}, {2, 1, 3, 0}, {2, 2, 4, 0}}, false, Cplx(5, 0)},
      {{{1, 2, 1, 0}, {2, 1, 1, 0}}, false, Cplx(-1, 0)},  // one interchange
      {{{1, 1, 1, 1}, {1, 2, 2, 0}, {2, 1, 0, 1}, {2, 2, 3, -1}}, true, Cplx(4, 0)},
  };
  for (const Case& c : cases) {
    int32_t err;
    TMatrixFrame m(0, err, c.Complex);
    for (auto& it : c.Items) {
      TMatrixElement* e = m.GetElement(it.Row, it.Col);
      e->Real = it.Re;
      e->Imag = it.Im;
    }
    int32_t swaps;
    ASSERT_EQ(c.Complex ? m.OrderAndFactor(swaps, 0, 1e-3) : m.OrderAndFactorGmin(0, 1e-3, 0), rcOk);
    TComplex mant;
    int32_t e2;
    m.Determinant(mant, e2);
    const Cplx det = Cplx(mant.Real, mant.Imag) * std::ldexp(1.0, e2);
    EXPECT_NEAR(det.real(), c.Expected.real(), 1e-12);
    EXPECT_NEAR(det.imag(), c.Expected.imag(), 1e-12);
  }
  // far beyond the range of a double
  int32_t err;
  TMatrixFrame big(0, err, false);
  for (int32_t i = 1; i <= 100; ++i) big.GetElement(i, i)->Real = 1e10;
  ASSERT_EQ(big.OrderAndFactorGmin(0, 1e-3, 0), rcOk);
  TComplex mant;
  int32_t e2;
  big.Determinant(mant, e2);
  EXPECT_NEAR(std::log10(mant.Real) + e2 * std::log10(2.0), 1000.0, 1e-9);
  // an infinite pivot ends with an infinite mantissa instead of scaling for ever
  TMatrixFrame inf(0, err, false);
  inf.GetElement(1, 1)->Real = std::numeric_limits<double>::infinity();
  if (inf.OrderAndFactorGmin(0, 1e-3, 0) == rcOk) {
    inf.Determinant(mant, e2);
    EXPECT_FALSE(std::isfinite(mant.Real));
  }
}

TEST(TMatrixFrame, AddAndZeroColumns) {
  int32_t err;
  TMatrixFrame m(0, err, true);
  m.GetElement(1, 1)->Real = 1;
  m.GetElement(2, 1)->Imag = 2;
  m.GetElement(1, 2)->Real = 3;
  ASSERT_EQ(m.AddColumn(2, 1), rcOk);
  EXPECT_EQ(m.FindElement(1, 2, false)->Real, 4);
  EXPECT_EQ(m.FindElement(2, 2, false)->Imag, 2);  // created
  ASSERT_EQ(m.ZeroColumn(1), rcOk);
  EXPECT_EQ(m.FindElement(1, 1, false)->Real, 0);
  EXPECT_EQ(m.FindElement(2, 1, false)->Imag, 0);
}

struct TCapture : TListingSink {
  std::vector<std::string> Lines;
  void WriteLine(std::string_view line) override { Lines.emplace_back(line); }
};

TEST(TMatrixFrame, ListingWithAndWithoutData) {
  int32_t err;
  TMatrixFrame m(0, err, false);
  m.GetElement(1, 1)->Real = 2;
  m.GetElement(2, 2)->Real = -0.5;
  m.GetElement(1, 2)->Real = 1;
  std::vector<std::string> lines;
  m.PrintToStrings(lines, false, false, true);
  const std::vector<std::string> expected = {"....................",
                                             "MATRIX SUMMARY",
                                             "",
                                             "Size of matrix = 2 x 2.",
                                             "",
                                             "Matrix before factorization:",
                                             "Columns 1 to 2.",
                                             "   1 xx",
                                             "   2 .x",
                                             "Largest element in matrix = 2.00000E+00.",
                                             "Smallest element in matrix = 5.00000E-01.",
                                             "Largest pivot element = 2.00000E+00.",
                                             "Smallest pivot element = 5.00000E-01.",
                                             "Density = 75.00%.",
                                             "....................",
                                             ""};
  EXPECT_EQ(lines, expected);

  TCapture capture;
  m.Print(false, true, false);  // no sink: nothing happens
  SetMatrixListing(&capture);
  m.Print(false, true, false);
  ResetMatrixFrameUnit();
  ASSERT_EQ(capture.Lines.size(), 4u);
  EXPECT_EQ(capture.Lines[0], "              1          2");
  EXPECT_EQ(capture.Lines[2], "   1 2.0000E+00 1.0000E+00");
  EXPECT_EQ(capture.Lines[3], "   2        ... -5.0000E-01");
}

}  // namespace

namespace {

// Everything an ordering decides, folded into one number: where each external
// row and column went, the fill-ins, the return code and singular place, the
// structure listing and the solution bit for bit.
struct TFingerprint {
  uint64_t Hash = 1469598103934665603ull;
  void Add(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      Hash ^= (v >> (8 * i)) & 0xff;
      Hash *= 1099511628211ull;
    }
  }
  void AddDouble(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    Add(bits);
  }
};

void AddOrdering(TFingerprint& f, TMatrixFrame& m, TStamps& s, int32_t code, bool complex, bool listing) {
  f.Add(uint64_t(code));
  f.Add(uint64_t(m.FillinCount()));
  int32_t row, col;
  m.WhereSingular(row, col);
  f.Add(uint64_t(row));
  f.Add(uint64_t(col));
  for (int32_t i = 1; i <= s.N; ++i) {
    f.Add(uint64_t(m.InternalRow(i)));
    f.Add(uint64_t(m.InternalCol(i)));
  }
  if (listing) {
    std::vector<std::string> lines;
    m.PrintToStrings(lines, true, false, false);
    for (auto& l : lines)
      for (char c : l) f.Add(uint64_t(c));
  }
  if (code != rcOk) return;
  const auto b = RandomVector(s.N, 77, complex);
  const auto x = SolveWith(m, complex ? TSolveKind::Complex : TSolveKind::Real, b);
  for (int32_t i = 1; i <= s.N; ++i) {
    f.AddDouble(x[i].real());
    f.AddDouble(x[i].imag());
  }
}

// Orders, then makes the first pivot tiny and orders again, then one in the
// middle (the ordering restarts at the failing step).
uint64_t OrderingFingerprint(TStamps& s, bool complex, bool preorder, double rel, double abs, bool listing) {
  TFingerprint f;
  int32_t err;
  TMatrixFrame m(0, err, complex);
  s.Setup(m);
  s.Load(m);
  if (preorder) m.Preorder();
  int32_t swaps;
  auto order = [&]() { return complex ? m.OrderAndFactor(swaps, abs, rel) : m.OrderAndFactorGmin(abs, rel, 0); };
  AddOrdering(f, m, s, order(), complex, listing);
  for (int32_t step : {1, (s.N + 1) / 2}) {
    // the pivot of that step
    int32_t row = 1, col = 1;
    while (row < s.N && m.InternalRow(row) != step) ++row;
    while (col < s.N && m.InternalCol(col) != step) ++col;
    for (auto& it : s.Items)
      if (it.Row == row && it.Col == col) it.Re *= 1e-7;
    s.Load(m);
    AddOrdering(f, m, s, order(), complex, listing);
  }
  return f.Hash;
}

TStamps GridCircuit(int32_t side) {
  TStamps s;
  s.N = side * side + 1;
  auto node = [side](int32_t x, int32_t y) { return y * side + x + 1; };
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      if (x + 1 < side) s.Conductance(node(x, y), node(x + 1, y), 1.0);
      if (y + 1 < side) s.Conductance(node(x, y), node(x, y + 1), 1.0);
    }
  s.Conductance(node(0, 0), 0, 1e-3);
  s.Add(node(side - 1, side - 1), s.N, 1);
  s.Add(s.N, node(side - 1, side - 1), 1);
  return s;
}

TStamps Ladder(int32_t sections) {
  TStamps s;
  s.N = sections + 2;
  for (int32_t i = 1; i <= sections; ++i) {
    s.Conductance(i, i + 1, 1e-3);
    s.Conductance(i + 1, 0, 1e-3);
  }
  s.Add(1, s.N, 1);
  s.Add(s.N, 1, 1);
  return s;
}

// Unstructured: missing diagonals, exact zeros, small integers (many ties) or
// values over twelve decades (threshold rejections).
TStamps RandomSparse(int32_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  TStamps s;
  s.N = n;
  const bool wide = seed % 2;
  const double density = 1.5 + rng() % 4;
  auto value = [&]() {
    if (wide) return std::pow(10.0, int32_t(rng() % 13) - 6) * ((rng() % 2) ? 1 : -1);
    return double(int32_t(rng() % 7) - 3);
  };
  for (int32_t i = 1; i <= n; ++i) {
    if (rng() % 4) s.Add(i, i, value());
    const int32_t k = int32_t(rng() % uint32_t(2 * density));
    for (int32_t j = 0; j < k; ++j) {
      const double v = value();  // before the column, as the recorded figures were drawn
      s.Add(i, 1 + rng() % n, v);
    }
  }
  return s;
}

}  // namespace

// The pivot order is the matrix's behaviour: these figures were taken from
// the straightforward full-scan ordering and must not change.
TEST(TMatrixFrame, PivotOrderFillinsAndResultsStayAsRecorded) {
  const bool print = std::getenv("MATRIX_PRINT_FINGERPRINTS") != nullptr;
  struct Case {
    const char* Name;
    std::function<TStamps()> Make;
    bool Complex, Preorder;
    double Rel, Abs;
    uint64_t Expected;
  };
  const std::vector<Case> cases = {
      {"grid30", [] { return GridCircuit(30); }, false, true, 1e-3, 0, 0xbf3dccd0fb43b811ull},
      {"grid12complex", [] { return GridCircuit(12); }, true, false, 0.5, 0, 0x75c0d1693a491a27ull},
      {"ladder300", [] { return Ladder(300); }, false, true, 1e-3, 0, 0x2e0f0612250387d5ull},
      {"random500", [] { return RandomCircuit(450, 50, 11, false); }, false, true, 1e-3, 0, 0xa89394f3f50080faull},
      {"random500complex", [] { return RandomCircuit(450, 50, 12, true); }, true, false, 1e-3, 0,
       0x5410c014b91c52ffull},
      {"random2000", [] { return RandomCircuit(1800, 200, 13, false); }, false, true, 1e-3, 0, 0x8e8cf3f95b1c1c30ull},
      {"random2000strict", [] { return RandomCircuit(1800, 200, 14, false); }, false, false, 0.9, 0.5,
       0xab568be07a949378ull},
  };
  for (const Case& c : cases) {
    TStamps s = c.Make();
    const uint64_t got = OrderingFingerprint(s, c.Complex, c.Preorder, c.Rel, c.Abs, s.N <= 200);
    if (print) std::printf("%s 0x%016llxull\n", c.Name, (unsigned long long)got);
    else EXPECT_EQ(got, c.Expected) << c.Name;
  }
  // many small unstructured ones, some singular, with various thresholds
  const double rels[] = {1e-3, 0.1, 0.5, 0.9};
  TFingerprint all;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    TStamps s = RandomSparse(5 + int32_t(seed % 56), seed);
    all.Add(OrderingFingerprint(s, seed % 5 == 0, seed % 3 == 0, rels[seed % 4], seed % 7 == 0 ? 0.5 : 0, true));
  }
  if (print) std::printf("small 0x%016llxull\n", (unsigned long long)all.Hash);
  else EXPECT_EQ(all.Hash, 0x2bf72c05a914912eull);
}

// Larger matrices of the benchmark's shapes, where the searches meet wide
// fronts and long runs of ties: the same pivots, fill-ins and results as the
// order recorded from the full-scan ordering.
TEST(TMatrixFrame, PivotOrderOfLargerCircuitsStaysAsRecorded) {
  const bool print = std::getenv("MATRIX_PRINT_FINGERPRINTS") != nullptr;
  struct Case {
    const char* Name;
    std::function<TStamps()> Make;
    bool Complex;
    uint64_t Expected;
  };
  const std::vector<Case> cases = {
      {"grid64", [] { return GridCircuit(64); }, false, 0x39c6009e58fd96e3ull},
      {"grid40complex", [] { return GridCircuit(40); }, true, 0xbcb6171207f19ee5ull},
      {"ladder3000", [] { return Ladder(3000); }, false, 0x74f4ec4427682fb6ull},
      {"random6000", [] { return RandomCircuit(5400, 600, 21, false); }, false, 0xcd3090b8799500dfull},
      {"random3000complex", [] { return RandomCircuit(2700, 300, 22, true); }, true, 0xdafd8094974b2b91ull},
  };
  for (const Case& c : cases) {
    TStamps s = c.Make();
    const uint64_t got = OrderingFingerprint(s, c.Complex, true, 1e-3, 0, false);
    if (print) std::printf("%s 0x%016llxull\n", c.Name, (unsigned long long)got);
    else EXPECT_EQ(got, c.Expected) << c.Name;
  }
}

// An ordering takes its fill-ins in runs counted by each step, from blocks
// of large pages; taken one at a time from the smallest blocks they must give
// the same pivots, fill-ins, factors and solutions, bit for bit: after a
// first ordering, after elements added to an ordered matrix (its pattern
// changed) or an order started afresh, and in a refactor after each.
TEST(TMatrixFrame, FillinRunsOrderAsFillinsMadeOneAtATime) {
  enum TChange { None, NewElements, Afresh };
  struct Case {
    const char* Name;
    std::function<TStamps()> Make;
    bool Complex;
    TChange Change;
  };
  const std::vector<Case> cases = {
      // (enough fill-ins for blocks of large pages, and a dense tail)
      {"grid80", [] { return GridCircuit(80); }, false, None},
      {"grid30complex", [] { return GridCircuit(30); }, true, None},
      {"grid40 with new elements", [] { return GridCircuit(40); }, false, NewElements},
      {"random3000 with new elements", [] { return RandomCircuit(2700, 300, 31, false); }, false, NewElements},
      {"random2000complex afresh", [] { return RandomCircuit(1800, 200, 32, true); }, true, Afresh},
      {"grid50 afresh", [] { return GridCircuit(50); }, false, Afresh},
  };
  auto fingerprint = [](const Case& c, bool oneAtATime, int32_t& fillins) {
    SetMatrixFillinsOneAtATime(oneAtATime);
    TStamps s = c.Make();
    TFingerprint f;
    int32_t err;
    TMatrixFrame m(0, err, c.Complex);
    s.Setup(m);
    s.Load(m);
    m.Preorder();
    int32_t swaps;
    auto order = [&] { return c.Complex ? m.OrderAndFactor(swaps, 0, 1e-3) : m.OrderAndFactorGmin(0, 1e-3, 0); };
    auto add = [&](int32_t code) {
      AddOrdering(f, m, s, code, c.Complex, false);
      f.Add(uint64_t(m.ElementCount()));
      TComplex mantissa;
      int32_t exponent;
      m.Determinant(mantissa, exponent);
      f.AddDouble(mantissa.Real);
      f.AddDouble(mantissa.Imag);
      f.Add(uint64_t(exponent));
    };
    add(order());
    fillins = m.FillinCount();
    if (c.Change == NewElements) {
      // links between far nodes, which the old order has no fill-ins for
      const int32_t n = s.N - 1;
      for (int32_t k = 0; k < 12; ++k) {
        const int32_t a = 1 + (k * 7919) % n, b = 1 + (k * 104729 + n / 2) % n;
        if (a != b) s.Conductance(a, b, 0.5 + k, c.Complex ? 0.25 : 0);
      }
      s.Setup(m);
    } else if (c.Change == Afresh) {
      m.OrderAfresh();
    }
    if (c.Change != None) {
      s.Load(m);
      add(order());
    }
    for (auto& it : s.Items) it.Re *= 1.0 + 1e-3 * double(it.Row % 7);
    s.Load(m);
    add(c.Complex ? m.Factor(0) : m.FactorGmin(0, 0));
    SetMatrixFillinsOneAtATime(false);
    return f.Hash;
  };
  for (const Case& c : cases) {
    int32_t runFillins = 0, singleFillins = 0;
    const uint64_t runs = fingerprint(c, false, runFillins);
    const uint64_t single = fingerprint(c, true, singleFillins);
    EXPECT_GT(runFillins, 0) << c.Name;
    EXPECT_EQ(runFillins, singleFillins) << c.Name;
    EXPECT_EQ(runs, single) << c.Name;
  }
}

// Every allocation of an ordering's steps failing in turn (the dense tail's
// fill-ins among them): out of memory or done, and the next ordering works.
TEST(TMatrixFrame, AnAllocationFailingInAnOrderingStepEndsInOutOfMemory) {
  TStamps s = GridCircuit(12);
  for (int nth = 1; nth <= 80; ++nth) {
    int32_t err;
    TMatrixFrame m(0, err, false);
    s.Setup(m);
    s.Load(m);
    FailEngineAllocation(nth);
    const int32_t code = m.OrderAndFactorGmin(0, 1e-3, 0);
    FailEngineAllocation(0);
    EXPECT_TRUE(code == rcOk || code == rcOutOfMemory) << nth;
    s.Load(m);
    EXPECT_EQ(m.OrderAndFactorGmin(0, 1e-3, 0), rcOk) << nth;
  }
}

// After an ordering the lists are linked from the plan on first use: every
// element, fill-ins among them, is found where it lies, and a column added
// after it joins the lists in order.
TEST(TMatrixFrame, ListsAfterAnOrderingHoldEveryElement) {
  TStamps s = GridCircuit(5);
  int32_t err;
  TMatrixFrame m(0, err, false);
  s.Setup(m);
  s.Load(m);
  ASSERT_EQ(m.OrderAndFactorGmin(0, 1e-3, 0), rcOk);
  ASSERT_GT(m.FillinCount(), 0);
  auto found = [&] {
    int32_t n = 0;
    for (int32_t r = 1; r <= s.N; ++r)
      for (int32_t c = 1; c <= s.N; ++c) n += m.FindElement(r, c, false) != nullptr;
    return n;
  };
  EXPECT_EQ(found(), m.ElementCount());
  ASSERT_EQ(m.AddColumn(1, s.N), rcOk);
  EXPECT_EQ(found(), m.ElementCount());
}

// An ordering that keeps the old order (every pivot holds) factors as the
// first ordering did: the same solutions and, in the elements, the same
// factors, bit for bit, real and complex.
TEST(TMatrixFrame, AnOrderThatStandsFactorsAsTheFirstOrdering) {
  for (const TSolveKind kind : {TSolveKind::Real, TSolveKind::Complex}) {
    const bool complex = kind == TSolveKind::Complex;
    TStamps s = GridCircuit(6);
    int32_t err;
    TMatrixFrame m(0, err, complex);
    s.Setup(m);
    s.Load(m);
    ASSERT_EQ(OrderAndFactorFor(m, kind), rcOk);
    const auto b = RandomVector(s.N, 5, complex);
    const auto first = SolveWith(m, kind, b);
    std::vector<std::string> firstLines, againLines;
    m.PrintToStrings(firstLines, true, true, false);
    s.Load(m);
    ASSERT_EQ(OrderAndFactorFor(m, kind), rcOk);
    EXPECT_EQ(SolveWith(m, kind, b), first);
    m.PrintToStrings(againLines, true, true, false);
    EXPECT_EQ(againLines, firstLines);
  }
}

// An ordering that stops part way (its active part all zero) leaves an order
// whose last steps made no fill-ins. The next factor must not run on a
// structure without them: it makes them, and solves right.
TEST(TMatrixFrame, AFactorAfterAnOrderingThatStoppedPartWaySolvesRight) {
  int32_t failures = 0, stopped = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    TStamps s = RandomSparse(6 + int32_t(seed % 20), seed);
    int32_t err;
    TMatrixFrame m(0, err, false);
    s.Setup(m);
    s.Load(m);
    if (m.OrderAndFactorGmin(0, 1e-3, 0) != rcOk) continue;
    // every entry of the last third of the rows and columns zero
    TStamps zeroed = s;
    const int32_t from = s.N - s.N / 3;
    for (auto& it : zeroed.Items)
      if (it.Row >= from && it.Col >= from) it.Re = 0;
    zeroed.Load(m);
    if (m.OrderAndFactorGmin(0, 1e-3, 0) != rcSingularMatrix) continue;
    ++stopped;
    s.Load(m);
    const bool ordered = seed % 2 ? m.FactorGmin(0, 0) == rcOk : m.OrderAndFactorGmin(0, 1e-3, 0) == rcOk;
    if (!ordered) continue;
    const auto b = RandomVector(s.N, seed, false);
    const auto x = SolveWith(m, TSolveKind::Real, b);
    failures += !(BackwardError(s, x, b, false) < 1e-9);
  }
  EXPECT_GT(stopped, 20);
  EXPECT_EQ(failures, 0);
}

// A load that starts from the kept constant part (the stamps fetched as
// constant ones) and adds the varying stamps solves bit for bit as a load
// into a cleared matrix; whatever leaves the elements other than the last
// factored load left them makes the next load start from a cleared matrix.
TEST(TMatrixFrame, LoadsFromTheKeptConstantPartSolveAsLoadsFromZero) {
  struct Case {
    const char* Name;
    double Gmin;  // of the factor before the event
    std::function<void(TMatrixFrame&)> Event;
    int Restores;  // the load after the event: 0, 1, or -1 where fill-ins decide
  };
  auto absent = [](TMatrixFrame& m, int32_t n) {
    for (int32_t r = 1; r <= n; ++r)
      for (int32_t c = n; c >= 1; --c)
        if (!m.FindElement(r, c, false)) return std::pair{r, c};
    return std::pair{0, 0};
  };
  const int32_t n = 46;
  const Case cases[] = {
      {"nothing between", 0, [](TMatrixFrame&) {}, 1},
      {"an ordering", 0, [](TMatrixFrame& m) { m.OrderAndFactorGmin(0, 1e-3, 0); }, -1},
      {"gmin added", 1e-3, [](TMatrixFrame&) {}, 1},
      {"an element made", 0, [&](TMatrixFrame& m) { m.GetElement(absent(m, n).first, absent(m, n).second); }, 0},
      {"the listing", 0,
       [](TMatrixFrame& m) {
         std::vector<std::string> lines;
         m.PrintToStrings(lines, false, true, true);
       },
       1},
      {"a complex factor", 0, [](TMatrixFrame& m) { m.Factor(0); }, 0},
      {"a clear", 0, [](TMatrixFrame& m) { m.Clear(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TStamps s = RandomCircuit(40, 6, 11, false);
    ASSERT_EQ(s.N, n);
    // every third stamp varies from load to load; the elements it shares with constant ones vary too
    auto varies = [](size_t i) { return i % 3 == 0; };
    int32_t err;
    TMatrixFrame m(0, err, false), reference(0, err, false);
    std::vector<TMatrixElement*> handles, referenceHandles;
    for (size_t i = 0; i < s.Items.size(); ++i) {
      m.FetchConstantStamps(!varies(i));
      handles.push_back(m.GetElement(s.Items[i].Row, s.Items[i].Col));
      referenceHandles.push_back(reference.GetElement(s.Items[i].Row, s.Items[i].Col));
    }
    m.FetchConstantStamps(false);
    auto stamp = [&](const std::vector<TMatrixElement*>& to, bool varying, double scale) {
      for (size_t i = 0; i < s.Items.size(); ++i)
        if (varies(i) == varying) to[i]->Real += s.Items[i].Re * (varying ? scale : 1.0);
    };
    const auto b = RandomVector(n, 5, false);
    // the varying stamps' scale at each load: changed, the same again, changed
    const double scales[] = {1.0, 1.5, 2.0, 2.5, 2.5, 0.75, 0.75};
    for (int32_t load = 0; load < 7; ++load) {
      SCOPED_TRACE(load);
      // (an ordering's fill-ins move the elements the part was kept for: the
      // loads after the first ordering and after an event may start afresh)
      const bool restored = m.RestoreConstantPart();
      if (load == 0) {
        EXPECT_FALSE(restored);
      } else if (load == 3 && c.Restores >= 0) {
        EXPECT_EQ(restored, c.Restores == 1);
      } else if (load != 1 && load != 3 && (load != 4 || c.Restores == 1)) {
        EXPECT_TRUE(restored);
      }
      if (!restored) {
        m.Clear();
        stamp(handles, false, 1.0);
        m.KeepConstantPart();
      }
      stamp(handles, true, scales[load]);
      reference.Clear();
      stamp(referenceHandles, false, 1.0);
      stamp(referenceHandles, true, scales[load]);
      const double gmin = load == 2 ? c.Gmin : 0.0;
      if (load == 0) {
        ASSERT_EQ(m.Preorder(), rcOk);
        ASSERT_EQ(reference.Preorder(), rcOk);
        ASSERT_EQ(m.OrderAndFactorGmin(0, 1e-3, gmin), rcOk);
        ASSERT_EQ(reference.OrderAndFactorGmin(0, 1e-3, gmin), rcOk);
      } else {
        ASSERT_EQ(m.FactorGmin(0, gmin), reference.FactorGmin(0, gmin));
      }
      const auto x = SolveWith(m, TSolveKind::Real, b), expected = SolveWith(reference, TSolveKind::Real, b);
      EXPECT_EQ(std::memcmp(x.data(), expected.data(), x.size() * sizeof(Cplx)), 0);
      if (load == 2) {
        c.Event(m);
        c.Event(reference);
      }
    }
  }
}
