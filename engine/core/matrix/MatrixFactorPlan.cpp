#include "MatrixFactorPlan.h"

#include <algorithm>

#include "EFatalError.h"

#include "TMatrixFrame.h"

// The shared element arithmetic, with where each kind keeps its packed
// factors and how it reads and writes the right-hand side.
struct TRealKind : TRealArithmetic {
  static S Get(const double* rhs, const double*, int32_t i) { return rhs[i]; }
  static void Put(double* rhs, double*, int32_t i, S v) { rhs[i] = v; }
  static S* D(TMatrixFactorPlan& p) { return p.DInv.Data(); }
  static S* L(TMatrixFactorPlan& p) { return p.LVal.Data(); }
  static S* R(TMatrixFactorPlan& p) { return p.RVal.Data(); }
  static S* W(TMatrixFactorPlan& p) { return p.Work.Data(); }
};

struct TComplexKind : TComplexArithmetic {
  static S Get(const double* rhs, const double* irhs, int32_t i) { return {rhs[i], irhs[i]}; }
  static void Put(double* rhs, double* irhs, int32_t i, S v) {
    rhs[i] = v.Re;
    irhs[i] = v.Im;
  }
  static S* D(TMatrixFactorPlan& p) { return p.DInvC.Data(); }
  static S* L(TMatrixFactorPlan& p) { return p.LValC.Data(); }
  static S* R(TMatrixFactorPlan& p) { return p.RValC.Data(); }
  static S* W(TMatrixFactorPlan& p) { return p.WorkC.Data(); }
};

void TMatrixFactorPlan::Build(TMatrixFrame& frame) {
  BeginCounts(frame.Size, frame.Complex);
  for (int32_t j = 1; j <= N; ++j)
    for (TMatrixElement* e = frame.FirstInCol[j]; e; e = e->NextInCol) Count(e->Row, j);
  EndCounts();
  for (int32_t j = N; j >= 1; --j)
    for (TMatrixElement* e = frame.FirstInCol[j]; e; e = e->NextInCol) Place(e, e->Row, j);
  Finish(frame);
}

void TMatrixFactorPlan::BeginCounts(int32_t n, bool complex) {
  N = n;
  PlacedComplex = complex;
  UStart.Resize(n + 2);
  LStart.Resize(n + 2);
  RStart.Resize(n + 2);
  for (int32_t i = 0; i <= n + 1; ++i) UStart[i] = LStart[i] = RStart[i] = 0;
}

void TMatrixFactorPlan::EndCounts() {
  const int32_t n = N;
  for (int32_t i = 1; i <= n + 1; ++i) {
    UStart[i] += UStart[i - 1];
    LStart[i] += LStart[i - 1];
    RStart[i] += RStart[i - 1];
  }
  const int32_t nu = UStart[n + 1], nl = LStart[n + 1];
  // these Place fills whole: the index lists together into the spare
  // nearest above their size, then the widest into the others, largest to
  // largest (the four parts let go of the old array first: the call may
  // free it and then fail)
  for (TIndexPart* part : {&URow, &UPos, &RCol, &LRow}) *part = {};
  SizeFromSpare(Indices, 3 * size_t(nu) + size_t(nl), true);
  int32_t* indices = Indices.Data();
  for (TIndexPart* part : {&URow, &UPos, &RCol, &LRow}) {
    part->Items = indices;
    part->Count = size_t(part == &LRow ? nl : nu);
    indices += part->Count;
  }
  if (nu >= nl) {
    SizeFromSpare(UElem, nu);
    SizeFromSpare(RVal, nu);
    SizeFromSpare(LElem, nl);
    SizeFromSpare(LVal, nl);
  } else {
    SizeFromSpare(LElem, nl);
    SizeFromSpare(LVal, nl);
    SizeFromSpare(UElem, nu);
    SizeFromSpare(RVal, nu);
  }
  // A real plan puts its values with their entries: those below the
  // diagonal into their own list, those above into a spare left over, or
  // into a block of their own while that stays below a large page (a large
  // grid's would add its size to the peak of memory and to the pages the
  // system clears afresh: its values are read from the elements once
  // sorted). A small plan reads them all from its elements, which the
  // cache holds.
  LowerValuesPut = UpperValuesPut = false;
  if (!PlacedComplex && int64_t(nu) + nl >= ValuesPutFrom) {
    LowerValuesPut = true;
    const size_t bytes = size_t(nu) * sizeof(double);
    int32_t room = -1;
    for (int32_t k = 0; k < SpareCount; ++k)
      if (Spares[k].Size() >= bytes && (room < 0 || Spares[k].Size() < Spares[room].Size())) room = k;
    if (room >= 0) UValues.TakeOver(Spares[room]);
    try {
      if (room >= 0 || bytes < EngineLargePage) {
        if (UValues.Size() < size_t(nu)) UValues.ResizeUninitialized(size_t(nu));
        UpperValuesPut = true;
      }
    } catch (const EFatalError&) {
      UValues.Free();
    }
  }
  for (int32_t k = 0; k < SpareCount; ++k) Spares[k].Free();
  SpareCount = 0;
  UNext.Resize(n + 1);
  LNext.Resize(n + 1);
  RNext.Resize(n + 1);
  for (int32_t i = 1; i <= n; ++i) {
    UNext[i] = UStart[i];
    LNext[i] = LStart[i];
    RNext[i] = RStart[i + 1];
  }
  int32_t longest = 0;
  for (int32_t i = 1; i <= n; ++i) longest = std::max({longest, UStart[i + 1] - UStart[i], LStart[i + 1] - LStart[i]});
  SortRoom.ResizeUninitialized(size_t(longest) + 1);
  RowExt.Resize(n + 1);
  ColExt.Resize(n + 1);
  DElem.Resize(n + 1);
  for (int32_t i = 0; i <= n; ++i) DElem[i] = nullptr;
  DInv.Resize(n + 1);
  Work.Resize(n + 1);
  // complex storage only once a complex factorisation needs it
  DInvC.Free();
  LValC.Free();
  RValC.Free();
  WorkC.Free();
  if (PlacedComplex) EnsureComplexStorage();
}

// The array sized to count items in the largest spare left, if any; with
// nearest, in the smallest that holds them if one does.
template <class T>
void TMatrixFactorPlan::SizeFromSpare(THeapArray<T>& array, std::size_t count, bool nearest) {
  const size_t bytes = count * sizeof(T);
  auto better = [&](size_t size, size_t than) {
    if (nearest && (size >= bytes) != (than >= bytes)) return size >= bytes;
    return nearest && size >= bytes ? size < than : size > than;
  };
  int32_t best = -1;
  for (int32_t k = 0; k < SpareCount; ++k)
    if (best < 0 || better(Spares[k].Size(), Spares[best].Size())) best = k;
  if (best >= 0) {
    array.TakeOver(Spares[best]);
    Spares[best].Swap(Spares[--SpareCount]);
  }
  array.ResizeUninitialized(size_t(count));
}

void TMatrixFactorPlan::SortByRow(int32_t* rows, TMatrixElement** elems, double* values, int32_t count) {
  bool sorted = true;
  for (int32_t k = 1; k < count && sorted; ++k) sorted = rows[k - 1] < rows[k];
  if (sorted) return;
  // most columns are short: sorted in place, without the copies through the room
  if (count <= 24) {
    for (int32_t k = 1; k < count; ++k) {
      const int32_t row = rows[k];
      TMatrixElement* e = elems[k];
      const double v = values ? values[k] : 0.0;
      int32_t at = k;
      for (; at > 0 && rows[at - 1] > row; --at) {
        rows[at] = rows[at - 1];
        elems[at] = elems[at - 1];
        if (values) values[at] = values[at - 1];
      }
      rows[at] = row;
      elems[at] = e;
      if (values) values[at] = v;
    }
    return;
  }
  TRowEntry* room = SortRoom.Data();
  auto take = [&](int32_t k) { return TRowEntry{rows[k], elems[k], values ? values[k] : 0.0}; };
  auto put = [&](int32_t k, const TRowEntry& r) {
    rows[k] = r.Row;
    elems[k] = r.E;
    if (values) values[k] = r.V;
  };
  if (count < RadixFrom) {
    for (int32_t k = 0; k < count; ++k) room[k] = take(k);
    std::sort(room, room + count, [](const TRowEntry& a, const TRowEntry& b) { return a.Row < b.Row; });
    for (int32_t k = 0; k < count; ++k) put(k, room[k]);
    return;
  }
  // The long columns (a grid's are hundreds of rows) by their rows' bytes
  // from the lowest, as many as the largest row has: each pass moves the
  // entries between the column and the room, in one sequence and without the
  // comparisons' mispredicted branches. (Rows are unique within a column, so
  // every sort leaves the same order.)
  int32_t passes = 1;
  while (passes < 4 && (N >> (8 * passes)) != 0) ++passes;
  int32_t starts[256];
  for (int32_t pass = 0; pass < passes; ++pass) {
    const int32_t shift = 8 * pass;
    const bool fromColumn = pass % 2 == 0;
    for (int32_t& c : starts) c = 0;
    for (int32_t k = 0; k < count; ++k) ++starts[((fromColumn ? rows[k] : room[k].Row) >> shift) & 0xff];
    for (int32_t b = 0, at = 0; b < 256; ++b) {
      const int32_t n = starts[b];
      starts[b] = at;
      at += n;
    }
    if (fromColumn) {
      for (int32_t k = 0; k < count; ++k) room[starts[(rows[k] >> shift) & 0xff]++] = take(k);
    } else {
      for (int32_t k = 0; k < count; ++k) put(starts[(room[k].Row >> shift) & 0xff]++, room[k]);
    }
  }
  if (passes % 2 != 0)
    for (int32_t k = 0; k < count; ++k) put(k, room[k]);
}

void TMatrixFactorPlan::Arrange() {
  // The values are read through the elements, which lie anywhere in the
  // blocks: each is asked for this many reads ahead, so that the misses overlap.
  constexpr int32_t ahead = 8;
  for (int32_t col = N; col >= 1; --col) {
    const int32_t u0 = UStart[col], u1 = UStart[col + 1];
    const int32_t l0 = LStart[col], l1 = LStart[col + 1];
    if (LowerValuesPut) {
      SortByRow(LRow.Data() + l0, LElem.Data() + l0, LVal.Data() + l0, l1 - l0);
    } else {
      SortByRow(LRow.Data() + l0, LElem.Data() + l0, nullptr, l1 - l0);
      for (int32_t p = l0; p < std::min(l1, l0 + ahead); ++p) __builtin_prefetch(LElem[p]);
      for (int32_t p = l0; p < l1; ++p) {
        if (p + ahead < l1) __builtin_prefetch(LElem[p + ahead]);
        const TMatrixElement* e = LElem[p];
        if (PlacedComplex) LValC[p] = {e->Real, e->Imag};
        else LVal[p] = e->Real;
      }
    }
    if (UpperValuesPut) {
      SortByRow(URow.Data() + u0, UElem.Data() + u0, UValues.Data() + u0, u1 - u0);
      for (int32_t q = u1 - 1; q >= u0; --q) {
        const int32_t at = --RNext[URow[q]];  // columns come descending: the row fills from its end
        UPos[q] = at;
        RCol[at] = col;
        RVal[at] = UValues[q];
      }
      continue;
    }
    SortByRow(URow.Data() + u0, UElem.Data() + u0, nullptr, u1 - u0);
    for (int32_t q = u1 - 1; q >= std::max(u0, u1 - ahead); --q) __builtin_prefetch(UElem[q]);
    for (int32_t q = u1 - 1; q >= u0; --q) {
      if (q - ahead >= u0) __builtin_prefetch(UElem[q - ahead]);
      const TMatrixElement* e = UElem[q];
      const int32_t at = --RNext[URow[q]];  // columns come descending: the row fills from its end
      UPos[q] = at;
      RCol[at] = col;
      if (PlacedComplex) RValC[at] = {e->Real, e->Imag};
      else RVal[at] = e->Real;
    }
  }
}

void TMatrixFactorPlan::Finish(TMatrixFrame& frame) {
  // (the values put above the diagonal are in the plan now)
  UValues.Free();
  LowerValuesPut = UpperValuesPut = false;
  for (int32_t j = 1; j <= N; ++j) {
    RowExt[j] = frame.IntToExtRowMap[j];
    ColExt[j] = frame.IntToExtColMap[j];
    DElem[j] = frame.Diag[j];
  }
  if (PlacedComplex)
    for (int32_t j = 1; j <= N; ++j) DInvC[j] = {DElem[j]->Real, DElem[j]->Imag};
  else
    for (int32_t j = 1; j <= N; ++j) DInv[j] = DElem[j]->Real;
}

void TMatrixFactorPlan::EnsureComplexStorage() {
  if (DInvC.Size() == size_t(N) + 1 && LValC.Size() == LRow.Size() && RValC.Size() == RCol.Size()) return;
  DInvC.Resize(N + 1);
  LValC.Resize(LRow.Size());
  RValC.Resize(RCol.Size());
  WorkC.Resize(N + 1);
}

void TMatrixFactorPlan::LoadFactors(bool complex) {
  if (complex) {
    EnsureComplexStorage();
    LoadImpl<TComplexKind>();
  } else {
    LoadImpl<TRealKind>();
  }
}

template <class Kind>
void TMatrixFactorPlan::LoadImpl() {
  auto* d = Kind::D(*this);
  auto* l = Kind::L(*this);
  auto* r = Kind::R(*this);
  for (int32_t j = 1; j <= N; ++j) d[j] = Kind::Load(DElem[j]);
  for (size_t p = 0; p < LRow.Size(); ++p) l[p] = Kind::Load(LElem[p]);
  for (size_t q = 0; q < URow.Size(); ++q) r[UPos[q]] = Kind::Load(UElem[q]);
}

void TMatrixFactorPlan::StoreFactors(bool complex) {
  if (complex) StoreImpl<TComplexKind>(1, N);
  else StoreImpl<TRealKind>(1, N);
}

template <class Kind>
void TMatrixFactorPlan::StoreImpl(int32_t firstCol, int32_t lastCol) {
  if (firstCol > lastCol) return;
  const auto* d = Kind::D(*this);
  const auto* l = Kind::L(*this);
  const auto* r = Kind::R(*this);
  for (int32_t j = firstCol; j <= lastCol; ++j) Kind::Store(DElem[j], d[j]);
  for (int32_t p = LStart[firstCol]; p < LStart[lastCol + 1]; ++p) Kind::Store(LElem[p], l[p]);
  for (int32_t q = UStart[firstCol]; q < UStart[lastCol + 1]; ++q) Kind::Store(UElem[q], r[UPos[q]]);
}

int32_t TMatrixFactorPlan::FactorReal(int32_t first) { return FactorImpl<TRealKind>(first); }

int32_t TMatrixFactorPlan::FactorComplex(int32_t first) {
  EnsureComplexStorage();
  return FactorImpl<TComplexKind>(first);
}

int32_t TMatrixFactorPlan::FactorWhilePivotsHold(double relThreshold, bool complex) {
  if (complex) {
    EnsureComplexStorage();
    return FactorWhilePivotsHoldImpl<TComplexKind>(relThreshold);
  }
  return FactorWhilePivotsHoldImpl<TRealKind>(relThreshold);
}

// Column j into the work vector from its elements, with the updates of the
// steps before until applied (its uppers there scaled, stored in their
// elements and in the row-wise copy).
// (a column reads the work vector only where it wrote it first)
template <class Kind>
void TMatrixFactorPlan::EliminateColumn(int32_t j, int32_t until) {
  using S = typename Kind::S;
  S* const x = Kind::W(*this);
  const S* const d = Kind::D(*this);
  const S* const l = Kind::L(*this);
  S* const r = Kind::R(*this);
  const int32_t* const urow = URow.Data();
  const int32_t* const upos = UPos.Data();
  TMatrixElement* const* const uelem = UElem.Data();
  const int32_t* const lrow = LRow.Data();
  TMatrixElement* const* const lelem = LElem.Data();
  const int32_t* const ls = LStart.Data();
  const int32_t u0 = UStart[j], u1 = UStart[j + 1];
  for (int32_t q = u0; q < u1; ++q) x[urow[q]] = Kind::Load(uelem[q]);
  x[j] = Kind::Load(DElem[j]);
  for (int32_t p = ls[j], pe = ls[j + 1]; p < pe; ++p) x[lrow[p]] = Kind::Load(lelem[p]);
  for (int32_t q = u0; q < u1 && urow[q] < until; ++q) {
    const int32_t k = urow[q];
    const S u = Kind::Mul(x[k], d[k]);
    Kind::Store(uelem[q], u);
    r[upos[q]] = u;
    for (int32_t p = ls[k], pe = ls[k + 1]; p < pe; ++p) Kind::MulSub(x[lrow[p]], u, l[p]);
  }
}

// Column j's lowers, as the work vector holds them after its elimination,
// into the packed factors and their elements.
template <class Kind>
void TMatrixFactorPlan::StoreLowers(int32_t j) {
  using S = typename Kind::S;
  const S* const x = Kind::W(*this);
  S* const l = Kind::L(*this);
  const int32_t* const lrow = LRow.Data();
  TMatrixElement* const* const lelem = LElem.Data();
  for (int32_t p = LStart[j], pe = LStart[j + 1]; p < pe; ++p) {
    const S v = x[lrow[p]];
    l[p] = v;
    Kind::Store(lelem[p], v);
  }
}

template <class Kind>
int32_t TMatrixFactorPlan::FactorImpl(int32_t first) {
  using S = typename Kind::S;
  S* const x = Kind::W(*this);
  S* const d = Kind::D(*this);
  first = std::max(first, 1);
  StoreImpl<Kind>(1, first - 1);
  for (int32_t j = first; j <= N; ++j) {
    EliminateColumn<Kind>(j, j);
    StoreLowers<Kind>(j);
    if (Kind::IsZero(x[j])) return j;
    d[j] = Kind::Reciprocal(x[j]);
    Kind::Store(DElem[j], d[j]);
  }
  return 0;
}

// As the ordering's elimination over an order that stands: a step is taken
// while its pivot is larger than the rest of its column times the threshold.
// Where one is not, the columns from there on are left in their elements as
// the steps before would have left them, for the ordering to go on from it.
template <class Kind>
int32_t TMatrixFactorPlan::FactorWhilePivotsHoldImpl(double relThreshold) {
  using S = typename Kind::S;
  for (int32_t j = 1; j <= N; ++j)
    if (!DElem[j]) return -1;
  S* const x = Kind::W(*this);
  S* const d = Kind::D(*this);
  const int32_t* const lrow = LRow.Data();
  TMatrixElement* const* const lelem = LElem.Data();
  int32_t stop = N + 1;
  for (int32_t j = 1; j <= N; ++j) {
    EliminateColumn<Kind>(j, j);
    double largest = 0.0;
    for (int32_t p = LStart[j], pe = LStart[j + 1]; p < pe; ++p)
      largest = std::max(largest, Kind::Magnitude(x[lrow[p]]));
    if (!(largest * relThreshold < Kind::Magnitude(x[j]))) {
      stop = j;
      break;
    }
    StoreLowers<Kind>(j);
    d[j] = Kind::Reciprocal(x[j]);
    Kind::Store(DElem[j], d[j]);
  }
  for (int32_t j = stop; j <= N; ++j) {
    if (j > stop) EliminateColumn<Kind>(j, stop);
    for (int32_t q = UStart[j], qe = UStart[j + 1]; q < qe; ++q)
      if (URow[q] >= stop) Kind::Store(UElem[q], x[URow[q]]);
    Kind::Store(DElem[j], x[j]);
    for (int32_t p = LStart[j], pe = LStart[j + 1]; p < pe; ++p) Kind::Store(lelem[p], x[lrow[p]]);
  }
  return stop;
}

void TMatrixFactorPlan::SolveReal(double* rhs) { SolveImpl<TRealKind>(rhs, nullptr); }

void TMatrixFactorPlan::SolveComplex(double* rhs, double* irhs) { SolveImpl<TComplexKind>(rhs, irhs); }

void TMatrixFactorPlan::SolveComplexTransposed(double* rhs, double* irhs) {
  SolveTransposedImpl<TComplexKind>(rhs, irhs);
}

template <class Kind>
void TMatrixFactorPlan::SolveImpl(double* rhs, double* irhs) {
  using S = typename Kind::S;
  S* const x = Kind::W(*this);
  const S* const d = Kind::D(*this);
  const S* const l = Kind::L(*this);
  const S* const r = Kind::R(*this);
  const int32_t* const lrow = LRow.Data();
  const int32_t* const ls = LStart.Data();
  const int32_t* const rcol = RCol.Data();
  const int32_t* const rs = RStart.Data();
  for (int32_t i = 1; i <= N; ++i) x[i] = Kind::Get(rhs, irhs, RowExt[i]);
  // L c = b
  for (int32_t i = 1; i <= N; ++i) {
    S t = x[i];
    if (Kind::IsZero(t)) continue;
    t = Kind::Mul(t, d[i]);
    x[i] = t;
    for (int32_t p = ls[i], pe = ls[i + 1]; p < pe; ++p) Kind::MulSub(x[lrow[p]], t, l[p]);
  }
  // U x = c
  for (int32_t i = N; i >= 1; --i) {
    S t = x[i];
    for (int32_t q = rs[i], qe = rs[i + 1]; q < qe; ++q) Kind::MulSub(t, r[q], x[rcol[q]]);
    x[i] = t;
  }
  for (int32_t i = 1; i <= N; ++i) Kind::Put(rhs, irhs, ColExt[i], x[i]);
}

template <class Kind>
void TMatrixFactorPlan::SolveTransposedImpl(double* rhs, double* irhs) {
  using S = typename Kind::S;
  S* const x = Kind::W(*this);
  const S* const d = Kind::D(*this);
  const S* const l = Kind::L(*this);
  const S* const r = Kind::R(*this);
  const int32_t* const lrow = LRow.Data();
  const int32_t* const ls = LStart.Data();
  const int32_t* const rcol = RCol.Data();
  const int32_t* const rs = RStart.Data();
  for (int32_t i = 1; i <= N; ++i) x[i] = Kind::Get(rhs, irhs, ColExt[i]);
  // U^T c = b
  for (int32_t i = 1; i <= N; ++i) {
    const S t = x[i];
    if (Kind::IsZero(t)) continue;
    for (int32_t q = rs[i], qe = rs[i + 1]; q < qe; ++q) Kind::MulSub(x[rcol[q]], t, r[q]);
  }
  // L^T x = c
  for (int32_t i = N; i >= 1; --i) {
    S t = x[i];
    for (int32_t p = ls[i], pe = ls[i + 1]; p < pe; ++p) Kind::MulSub(t, l[p], x[lrow[p]]);
    x[i] = Kind::Mul(t, d[i]);
  }
  for (int32_t i = 1; i <= N; ++i) Kind::Put(rhs, irhs, RowExt[i], x[i]);
}
