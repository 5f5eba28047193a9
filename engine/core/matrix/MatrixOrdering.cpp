// Markowitz ordering with threshold pivoting: the pivot search, the row and
// column exchanges and the elimination of a step.
//
// While ordering, the elements keep their labels and the positions are maps;
// nothing is relinked on an exchange. The searches and the elimination walk
// packed per-label entry lists of the active submatrix, in no order; every
// choice that depends on order is made in position order (or label order,
// which is what the sorted lists gave), as if the lists had been exchanged.
#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <limits>

#include "EFatalError.h"
#include "MatrixArithmetic.h"
#include "ResultCodes.h"
#include "TMatrixFrame.h"

namespace {

constexpr int32_t LargestShort = 32766;
constexpr int32_t LargestProduct = 2147483646;
constexpr int32_t TiesMultiplier = 5;

int32_t Product(int32_t rowCount, int32_t colCount) {
  if ((rowCount > LargestShort && colCount != 0) || (colCount > LargestShort && rowCount != 0)) {
    const double p = double(rowCount) * double(colCount);
    return p < double(LargestProduct) ? int32_t(p) : LargestProduct;
  }
  return rowCount * colCount;
}

// The in-place forms of the shared arithmetic that the elimination uses.
template <class A>
bool IsZero(const TMatrixElement* e) {
  return A::IsZero(A::Load(e));
}
template <class A>
void Invert(TMatrixElement* e) {
  A::Store(e, A::Reciprocal(A::Load(e)));
}
template <class A>
void Scale(TMatrixElement* e, const TMatrixElement* by) {
  A::Store(e, A::Mul(A::Load(e), A::Load(by)));
}
template <class A>
void MulSub(TMatrixElement* t, typename A::S a, typename A::S b) {
  typename A::S v = A::Load(t);
  A::MulSub(v, a, b);
  A::Store(t, v);
}

// A column entry's value as the arithmetic of a kind holds it (a complex
// entry's imaginary part lies in the side pool, at the same place).
template <class A>
typename A::S EntryValue(const TMatrixValuedEntry& entry, const double* ims, int32_t k) {
  if constexpr (A::IsComplex) return {entry.Re, ims[k]};
  else return entry.Re;
}
template <class A>
void SetEntryValue(TMatrixValuedEntry& entry, double* ims, int32_t k, typename A::S v) {
  if constexpr (A::IsComplex) {
    entry.Re = v.Re;
    ims[k] = v.Im;
  } else {
    entry.Re = v;
  }
}

constexpr int32_t NoCandidate = std::numeric_limits<int32_t>::max();

void TreeSet(int32_t* tree, int32_t base, int32_t pos, int32_t key) {
  int32_t node = base + pos;
  tree[node] = key;
  // an ancestor that keeps its minimum leaves all above it as they are
  for (node /= 2; node >= 1; node /= 2) {
    const int32_t least = std::min(tree[2 * node], tree[2 * node + 1]);
    if (tree[node] == least) break;
    tree[node] = least;
  }
}

// The highest position in [lo, hi] whose key is at most bound, or -1: up
// from hi's leaf to the first left sibling that holds such a key, then down
// it by the right-hand children where they hold one.
int32_t TreeHighest(const int32_t* tree, int32_t base, int32_t lo, int32_t hi, int32_t bound) {
  if (hi < lo) return -1;
  int32_t node = base + hi;
  if (tree[node] > bound) {
    for (;;) {
      if (node == 1) return -1;
      if ((node & 1) && tree[node - 1] <= bound) {
        --node;
        break;
      }
      node /= 2;
    }
    while (node < base) node = tree[2 * node + 1] <= bound ? 2 * node + 1 : 2 * node;
  }
  const int32_t pos = node - base;
  return pos >= lo ? pos : -1;
}

}  // namespace

int32_t TMatrixFrame::OrderAndFactorImpl(double relThreshold, double absThreshold) {
  if (!IsValid()) return rcInvalidMatrix;
  PutFactorsInElements();
  Loaded.Forget();
  ElementsHoldLoad = false;  // the elimination runs on the elements
  Error = rcOk;
  if (relThreshold <= 0.0 || relThreshold > 1.0) relThreshold = RelThreshold;
  RelThreshold = relThreshold;
  if (absThreshold < 0.0) absThreshold = AbsThreshold;
  AbsThreshold = absThreshold;
  int32_t step = 1;
  try {
    if (!NeedsOrdering) {
      // Keep the old order while its pivots stay large enough: on the plan's
      // flat arrays, which take the same steps as the lists would.
      const int32_t held = PlanValid && OrderWhole ? Plan.FactorWhilePivotsHold(RelThreshold, Complex) : -1;
      if (held > Size) {
        Reordered = true;
        Factored = true;
        return Error;
      }
      if (held >= 1) {
        step = held;
      } else {
        EnsureLinked();
        for (; step <= Size; ++step) {
          TMatrixElement* pivot = Diag[step];
          if (!pivot) break;
          const double largest = FindLargestInCol(pivot->NextInCol);
          if (!(largest * RelThreshold < Magnitude(pivot))) break;
          if (Complex) RowColElimination<TComplexArithmetic>(pivot);
          else RowColElimination<TRealArithmetic>(pivot);
          if (Error > rcFatalLimit) return Error;
        }
        if (step > Size) {
          // (the elimination made every fill-in the order needs)
          OrderWhole = true;
          Reordered = true;
          Factored = true;
          if (PlanValid) Plan.LoadFactors(Complex);
          else if (!BuildPlan()) return Error;
          return Error;
        }
      }
    }
    // (an ordering that starts relinks them, and the plan is about to go)
    EnsureLinked();
    OrderWhole = false;
    if (!InternalVectorsAllocated) CreateInternalVectors();
    PlanValid = false;
    // Whatever way the ordering ends, the lists are left in position order.
    struct TPositionsGuard {
      TMatrixFrame* M;
      ~TPositionsGuard() { M->EndPositions(); }
    } guard{this};
    BeginPositions(step);
    CountedBySteps = step == 1;
    if (CountedBySteps)
      for (int32_t i = 0; i <= Size; ++i) UpperSteps[i] = 0;
    CountMarkowitz(step);
    MarkowitzProducts(step);
    BuildCandidateTrees(step);
    MaxRowCountInLowerTri = -1;
    for (; step <= Size; ++step) {
      TMatrixElement* pivot = SearchForPivot(step);
      if (!pivot) return NoPivotLeft(step);
      ExchangeRowsAndCols(pivot, step);
      if (Dense.On) {
        if (Complex) EliminateDenseStep<TComplexArithmetic>(pivot, step);
        else EliminateDenseStep<TRealArithmetic>(pivot, step);
      } else {
        if (Complex) EliminateStep<TComplexArithmetic>(pivot, step);
        else EliminateStep<TRealArithmetic>(pivot, step);
      }
      if (Error > rcFatalLimit) return Error;
      if (CountedBySteps) CountFactorEntries(step);
      RefreshStep(step);
      if (Dense.On) PackDense(step + 1);
      else if (DenseWorthIt(step + 1)) EnterDense(step + 1);
    }
    EndPositions(true);
  } catch (const EFatalError&) {
    Error = rcOutOfMemory;
    return Error;
  }
  NeedsOrdering = false;
  OrderWhole = true;
  Reordered = true;
  Factored = true;
  if (!PlanValid) BuildPlan();
  return Error;
}

// No pivot is left when the active part is zero. Where the failing row and
// column held nothing but values that rounding loses beside the largest the
// ordering started with, the zeros are what is left of them (an iterate far
// off any solution loads such values): that is the cause to report, not a
// singular circuit. An empty row or column is singular whatever the values.
int32_t TMatrixFrame::NoPivotLeft(int32_t step) {
  MatrixIsSingular(step);
  const double resolved = ActiveLargest * std::numeric_limits<double>::epsilon();
  if (RowSmallest[RowLabelAt[step]] < resolved && ColSmallest[ColLabelAt[step]] < resolved) Error = rcMagnitudeOverflow;
  return Error;
}

void TMatrixFrame::BeginPositions(int32_t step) {
  // the lists, with a quarter more for the first fill-ins; allocated before
  // anything changes, so that running out of memory leaves the matrix as it was
  const int64_t room = (int64_t(Elements) + 4 * int64_t(Size + 1)) * 5 / 4;
  Entries.Reset(Size + 1, room);
  ColEntries.Reset(Size + 1, room, Complex);
  int64_t held = 0;  // (what ForEachElement visits)
  for (int32_t b = 0; b < BlockCount; ++b) held += BlockSizes[b];
  held -= ElementsRemaining + FillinsRemaining;
  ElementById.ResizeUninitialized(size_t(held) + 1);
  FillinRunCount = 0;
  FillinRunNext = nullptr;
  TableIds = 0;
  EnsureFillinRuns(16, 0);
  for (int32_t i = 0; i <= Size + 1; ++i) RowLabelAt[i] = ColLabelAt[i] = RowPosOf[i] = ColPosOf[i] = i;
  // (an ordering that ran out of memory may have left a step's fill-ins half counted)
  for (int32_t i = 0; i <= Size; ++i) LowerFills[i] = 0;
  StepFills.Clear();
  // Counts and entries in the blocks' order, which reads memory in sequence;
  // the order of entries within a list carries no meaning. The rows are
  // linked on the way (in no order) for the relink at the end.
  int32_t* rowCount = MarkowitzRow.Data();
  int32_t* colCount = MarkowitzCol.Data();
  double* const rowSmallest = RowSmallest.Data();
  double* const colSmallest = ColSmallest.Data();
  double largest = 0.0;
  // The leaves of the diagonal tree say here which diagonals are usable
  // (0, else NoCandidate), read on the way through memory rather than from
  // the diagonals one by one; BuildCandidateTrees puts the products in.
  int32_t* const leaves = DiagTree.Data() + TreeBase;
  for (int32_t i = 0; i < TreeBase; ++i) leaves[i] = NoCandidate;
  for (int32_t i = 0; i <= Size; ++i) {
    rowCount[i] = colCount[i] = 0;
    FirstInRow[i] = nullptr;
    rowSmallest[i] = colSmallest[i] = HUGE_VAL;
  }
  ForEachElement([&](TMatrixElement* e) {
    rowCount[e->Row] += e->Col >= step;
    colCount[e->Col] += e->Row >= step;
    e->NextInRow = FirstInRow[e->Row];
    FirstInRow[e->Row] = e;
    if (e->Row < step || e->Col < step) return;
    const double mag = Magnitude(e);
    if (e->Row == e->Col && mag > AbsThreshold && Diag[e->Row] == e) leaves[e->Row] = 0;
    if (mag != 0.0) {
      largest = std::max(largest, mag);
      rowSmallest[e->Row] = std::min(rowSmallest[e->Row], mag);
      colSmallest[e->Col] = std::min(colSmallest[e->Col], mag);
    }
  });
  ActiveLargest = largest;
  InPositions = true;
  for (int32_t col = 1; col <= Size; ++col) ColEntries.Open(col, colCount[col] + 2);
  for (int32_t row = 1; row <= Size; ++row) Entries.Open(row, rowCount[row] + 2);
  // (the numbers counted in a local: a member would be stored and read back
  // at every element)
  TMatrixElement** const table = ElementById.Data();
  int32_t ids = 0;
  ForEachElement([&](TMatrixElement* e) {
    if (e->Row >= step) {
      table[ids] = e;
      ColEntries.Push(e->Col, {e->Row, ids++, e->Real}, e->Imag);
    }
    if (e->Col >= step) Entries.Push(e->Row, e->Col);
  });
  ElementIds = TableIds = ids;
  for (int32_t i = 0; i <= Size + 1; ++i) LowerAt[i] = 0;
  for (int32_t i = 1; i <= Size; ++i) {
    RowStates[i] = i < step ? RowRetired : RowActive;
    ColRetired[i] = i < step;
  }
}

// Gives every element its position as index and relinks all lists sorted by
// position, as the exchanges would have left them. With withPlan the relink
// also builds the refactor plan; when that runs out of memory the plan is
// left invalid.
void TMatrixFrame::EndPositions(bool withPlan) {
  if (!InPositions) return;
  PutActiveValuesInElements();
  LeaveDense(withPlan);
  // the entries are done with: the plan is built in their memory, whose
  // pages are touched already, or it goes back to the heap
  if (withPlan) {
    auto reuse = [this](auto& array) { Plan.Reuse(array); };
    Entries.Release(reuse);
    ColEntries.Release(reuse);
    Plan.Reuse(ElementById);
  } else {
    Entries.Release();
    ColEntries.Release();
    ElementById.Free();
  }
  InPositions = false;
  PlanValid = false;
  LinksPending = false;
  RowsLinked = true;
  bool changed = false;
  try {
    if (withPlan) RelinkWithPlan(changed);
    else RelinkByWalk();
  } catch (const EFatalError&) {
    Error = rcOutOfMemory;
    PlanValid = false;
    if (!changed) RelinkByWalk();
  }
}

// The plan is counted by the steps (or, after an ordering that began further
// on, from the element blocks), then every element is put in its column of
// the plan and the columns are sorted by row; the linked lists are set from
// them later (EnsureLinked). Only the counting allocates, before
// any element changes (changed tells), so that running out of memory still
// leaves the lists to the walk. The plan's arrays are the only sorting room.
void TMatrixFrame::RelinkWithPlan(bool& changed) {
  Plan.BeginCounts(Size, Complex);
  if (CountedBySteps)
    for (int32_t pos = 1; pos <= Size; ++pos)
      Plan.SetCounts(pos, LowersAt[pos], UpperSteps[ColLabelAt[pos]], UppersAt[pos]);
  else ForEachElement([&](TMatrixElement* e) { Plan.Count(RowPosOf[e->Row], ColPosOf[e->Col]); });
  Plan.EndCounts();
  changed = true;
  ForEachElement([&](TMatrixElement* e) {
    e->Row = RowPosOf[e->Row];
    e->Col = ColPosOf[e->Col];
    Plan.Put(e, e->Row, e->Col);
  });
  Plan.Arrange();
  Plan.Finish(*this);
  PlanValid = true;
  // the refactors and solves read only the plan: the lists follow when something walks them
  LinksPending = true;
}

// Links the lists from the plan, where an ordering left them to it. The
// plan then stays valid until they are linked: whatever makes it invalid
// links them first.
void TMatrixFrame::EnsureLinked() {
  if (!LinksPending) return;
  LinksPending = false;
  for (int32_t i = 1; i <= Size; ++i) FirstInRow[i] = FirstInCol[i] = nullptr;
  Plan.ForEachFromLast([this](TMatrixElement* e, int32_t row, int32_t col) {
    e->NextInCol = FirstInCol[col];
    FirstInCol[col] = e;
    e->NextInRow = FirstInRow[row];
    FirstInRow[row] = e;
  });
}

// The relink without memory of its own: the rows' lists, walked from the
// last position up, give sorted columns, and the columns sorted rows.
void TMatrixFrame::RelinkByWalk() {
  for (int32_t i = 1; i <= Size; ++i) FirstInCol[i] = nullptr;
  for (int32_t pos = Size; pos >= 1; --pos) {
    for (TMatrixElement* e = FirstInRow[RowLabelAt[pos]]; e; e = e->NextInRow) {
      e->Row = pos;
      e->Col = ColPosOf[e->Col];
      e->NextInCol = FirstInCol[e->Col];
      FirstInCol[e->Col] = e;
    }
  }
  LinkRows();
}

// An ordering that ends before its last step (singular, out of memory)
// leaves the active part's values only in the column entries.
void TMatrixFrame::PutActiveValuesInElements() {
  if (Dense.On) {
    PutDenseValuesInElements();
    return;
  }
  const uint8_t* rows = RowStates.Data();
  for (int32_t col = 1; col <= Size; ++col) {
    if (ColRetired[col]) continue;
    TMatrixValuedEntry* items = ColEntries.Items(col);
    const int32_t count = ColEntries.Size(col);
    for (int32_t k = 0; k < count; ++k)
      if (rows[items[k].Label] != RowRetired) Current(&items[k]);
  }
}

// (a real matrix's elements keep their imaginary parts as they are)
TMatrixElement* TMatrixFrame::Current(TMatrixValuedEntry* entry) {
  TMatrixElement* e = ElementOf(entry->Id);
  e->Real = entry->Re;
  if (Complex) e->Imag = *ImOf(entry);
  return e;
}

void TMatrixFrame::EnsureFillinRuns(int32_t runs, int32_t ids) {
  const size_t needed = size_t(FillinRunCount) + size_t(runs);
  if (needed > FillinRunFirst.Size() || needed > FillinRunStart.Size()) {
    const size_t size = std::max(needed, FillinRunFirst.Size() * 2);
    FillinRunFirst.ResizeUninitialized(size);
    FillinRunStart.ResizeUninitialized(size);
  }
  const size_t chunks = size_t((int64_t(ElementIds) + ids - TableIds) >> ChunkBits) + 1;
  if (chunks > RunOfChunk.Size()) RunOfChunk.ResizeUninitialized(std::max(chunks, RunOfChunk.Size() * 2));
}

int32_t TMatrixFrame::NumberFillin(TMatrixElement* e) {
  const int32_t id = ElementIds++;
  if (e != FillinRunNext) {
    EnsureFillinRuns(1, 1);
    FillinRunFirst[FillinRunCount] = id;
    FillinRunStart[FillinRunCount++] = e;
  }
  FillinRunNext = e + 1;
  const int32_t n = id - TableIds;
  if ((n & ((1 << ChunkBits) - 1)) == 0) {
    EnsureFillinRuns(0, 1);
    RunOfChunk[n >> ChunkBits] = FillinRunCount - 1;
  }
  return id;
}

// The active element of two labels, brought up to date, or nil.
TMatrixElement* TMatrixFrame::CurrentAt(int32_t rowLabel, int32_t colLabel) {
  if (Dense.On) return DenseCurrentAt(rowLabel, colLabel);
  int32_t count;
  TMatrixValuedEntry* items = ActiveCol(colLabel, count);
  for (int32_t k = 0; k < count; ++k)
    if (items[k].Label == rowLabel) return Current(&items[k]);
  return nullptr;
}

void TMatrixFrame::CountMarkowitz(int32_t step) {
  for (int32_t i = step; i <= Size; ++i) {
    MarkowitzRow[i] = Entries.Size(RowLabelAt[i]) - 1;
    MarkowitzCol[i] = ColEntries.Size(ColLabelAt[i]) - 1;
  }
}

// The leaves from the products and the usable diagonals BeginPositions
// marked, then every node the least of its two children.
void TMatrixFrame::BuildCandidateTrees(int32_t step) {
  int32_t* const diag = DiagTree.Data();
  int32_t* const zero = ZeroTree.Data();
  const int32_t* prod = MarkowitzProd.Data();
  for (int32_t i = 0; i < TreeBase; ++i) {
    const bool active = i >= step && i <= Size;
    if (diag[TreeBase + i] != NoCandidate) diag[TreeBase + i] = active ? prod[i] : NoCandidate;
    zero[TreeBase + i] = active && prod[i] == 0 ? 0 : 1;
  }
  for (int32_t node = TreeBase - 1; node >= 1; --node) {
    diag[node] = std::min(diag[2 * node], diag[2 * node + 1]);
    zero[node] = std::min(zero[2 * node], zero[2 * node + 1]);
  }
}

void TMatrixFrame::RefreshCandidate(int32_t pos) {
  const TMatrixElement* diag = Diag[pos];
  const int32_t product = MarkowitzProd[pos];
  const int32_t key = diag && Magnitude(diag) > AbsThreshold ? product : NoCandidate;
  if (DiagTree[TreeBase + pos] != key) TreeSet(DiagTree.Data(), TreeBase, pos, key);
  const int32_t zero = product == 0 ? 0 : 1;
  if (ZeroTree[TreeBase + pos] != zero) TreeSet(ZeroTree.Data(), TreeBase, pos, zero);
}

// A position whose product changed and whose diagonal did not: whether the
// diagonal is usable is what its leaf says (no product is NoCandidate), and
// its element, seldom in cache, is not read.
void TMatrixFrame::RefreshCount(int32_t pos) {
  const int32_t product = MarkowitzProd[pos];
  const int32_t leaf = DiagTree[TreeBase + pos];
  if (leaf != NoCandidate && leaf != product) TreeSet(DiagTree.Data(), TreeBase, pos, product);
  const int32_t zero = product == 0 ? 0 : 1;
  if (ZeroTree[TreeBase + pos] != zero) TreeSet(ZeroTree.Data(), TreeBase, pos, zero);
}

// After a step: the counts of the rows below and the columns right of its
// pivot, and every position whose counts or diagonal it changed. A diagonal
// changes (value, or a fill-in) only where a lower row meets an upper
// column, so only those positions read it, once their two counts are new;
// the positions the exchange moved come first, their leaves being those of
// what was there (what the counts change after is refreshed again).
void TMatrixFrame::RefreshStep(int32_t step) {
  RefreshCandidate(PivotsOriginalRow);
  RefreshCandidate(PivotsOriginalCol);
  // the step's position leaves the candidates
  if (DiagTree[TreeBase + step] != NoCandidate) TreeSet(DiagTree.Data(), TreeBase, step, NoCandidate);
  if (ZeroTree[TreeBase + step] != 1) TreeSet(ZeroTree.Data(), TreeBase, step, 1);
  int32_t* const prod = MarkowitzProd.Data();
  int32_t* const rowCounts = MarkowitzRow.Data();
  int32_t* const colCounts = MarkowitzCol.Data();
  uint8_t* const marks = UpperMarks.Data();
  for (int32_t k = 0; k < UpperCount; ++k) marks[ColPosOf[Uppers[k]]] = 1;
  for (int32_t k = 0; k < LowerCount; ++k) {
    const int32_t pos = RowPosOf[Lowers[k]];
    --rowCounts[pos];
    prod[pos] = Product(rowCounts[pos], colCounts[pos]);
    if (rowCounts[pos] == 0) ++Singletons;
    if (marks[pos]) marks[pos] = 2;
    else RefreshCount(pos);
  }
  for (int32_t k = 0; k < UpperCount; ++k) {
    const int32_t pos = ColPosOf[Uppers[k]];
    --colCounts[pos];
    prod[pos] = Product(rowCounts[pos], colCounts[pos]);
    if (colCounts[pos] == 0 && rowCounts[pos] != 0) ++Singletons;
    if (marks[pos] == 2) RefreshCandidate(pos);
    else RefreshCount(pos);
    marks[pos] = 0;
  }
}

void TMatrixFrame::MarkowitzProducts(int32_t step) {
  Singletons = 0;
  for (int32_t i = step; i <= Size; ++i) {
    MarkowitzProd[i] = Product(MarkowitzRow[i], MarkowitzCol[i]);
    if (MarkowitzProd[i] == 0) ++Singletons;
  }
}

TMatrixElement* TMatrixFrame::SearchForPivot(int32_t step) {
  if (Singletons != 0) {
    if (TMatrixElement* p = SearchForSingleton(step)) {
      SelectionMethod = 's';
      return p;
    }
  }
  if (TMatrixElement* p = QuicklySearchDiagonal(step)) {
    SelectionMethod = 'q';
    return p;
  }
  if (TMatrixElement* p = SearchDiagonal(step)) {
    SelectionMethod = 'd';
    return p;
  }
  SelectionMethod = 'e';
  return SearchEntireMatrix(step);
}

double TMatrixFrame::FindLargestInCol(TMatrixElement* e) const {
  double largest = 0.0;
  for (; e; e = e->NextInCol) largest = std::max(largest, Magnitude(e));
  return largest;
}

// Largest magnitude of the active part of e's column other than e itself.
// By the labels, where they are known without the element: its value and
// the column's entries are then fetched side by side, not one after the other.
double TMatrixFrame::FindBiggestInColExclude(int32_t rowLabel, int32_t colLabel) {
  double largest = 0.0;
  int32_t count;
  const TMatrixValuedEntry* items = ActiveCol(colLabel, count);
  for (int32_t k = 0; k < count; ++k)
    if (items[k].Label != rowLabel) largest = std::max(largest, Magnitude(&items[k]));
  return largest;
}

// The entries of a column label, those of retired rows dropped (the last
// entry takes a dropped one's place: the order carries no meaning, and the
// entries that stay are not moved).
TMatrixValuedEntry* TMatrixFrame::ActiveCol(int32_t label, int32_t& count) {
  if (Dense.On) return DenseActiveCol(label, count);
  TMatrixValuedEntry* items = ColEntries.Items(label);
  const int32_t& size = ColEntries.Size(label);
  const uint8_t* rows = RowStates.Data();
  for (int32_t k = 0; k < size;)
    if (rows[items[k].Label] != RowRetired) ++k;
    else ColEntries.Drop(label, k);
  count = size;
  return items;
}

// The entries of a row label, those of retired columns dropped.
int32_t* TMatrixFrame::ActiveRow(int32_t label, int32_t& count) {
  if (Dense.On) return DenseActiveRow(label, count);
  int32_t* items = Entries.Items(label);
  int32_t& size = Entries.Size(label);
  const uint8_t* retired = ColRetired.Data();
  for (int32_t k = 0; k < size;)
    if (!retired[items[k]]) ++k;
    else items[k] = items[--size];
  count = size;
  return items;
}

// The entry of lowest label other than except (the first of the list in
// label order), or nil. Labels are unique within a list.
TMatrixValuedEntry* TMatrixFrame::FirstExcept(TMatrixValuedEntry* items, int32_t count, int32_t except) {
  TMatrixValuedEntry* first = nullptr;
  for (int32_t k = 0; k < count; ++k)
    if (items[k].Label != except && (!first || items[k].Label < first->Label)) first = &items[k];
  return first;
}

int32_t TMatrixFrame::FirstExcept(const int32_t* labels, int32_t count, int32_t except) {
  int32_t first = -1;
  for (int32_t k = 0; k < count; ++k)
    if (labels[k] != except && (first < 0 || labels[k] < first)) first = labels[k];
  return first;
}

// The first active element of the column (row) at a position; the callers
// use it only where the active part holds at most one element.
TMatrixElement* TMatrixFrame::FirstActiveInCol(int32_t col) {
  int32_t count;
  TMatrixValuedEntry* items = ActiveCol(ColLabelAt[col], count);
  TMatrixValuedEntry* first = FirstExcept(items, count, -1);
  return first ? Current(first) : nullptr;
}

TMatrixElement* TMatrixFrame::FirstActiveInRow(int32_t row) {
  int32_t count;
  const int32_t label = RowLabelAt[row];
  const int32_t* items = ActiveRow(label, count);
  const int32_t first = FirstExcept(items, count, -1);
  return first >= 0 ? CurrentAt(label, first) : nullptr;
}

// The element at two active positions, or nil.
TMatrixElement* TMatrixFrame::FindAt(int32_t row, int32_t col) { return CurrentAt(RowLabelAt[row], ColLabelAt[col]); }

TMatrixElement* TMatrixFrame::SearchForSingleton(int32_t step) {
  int32_t* prod = MarkowitzProd.Data();
  int32_t singletons = Singletons--;
  // zero products in scan order: the step first, then from the end down
  bool first = true;
  int32_t high = Size;
  auto next = [&]() {
    if (first) {
      first = false;
      if (prod[step] == 0) return step;
    }
    const int32_t i = TreeHighest(ZeroTree.Data(), TreeBase, step, high, 0);
    high = i - 1;
    return i;
  };
  auto acceptable = [&](TMatrixElement* p) {
    const double mag = Magnitude(p);
    return mag > AbsThreshold && mag > RelThreshold * FindBiggestInColExclude(p);
  };
  while (singletons-- > 0) {
    const int32_t i = next();
    if (i < step) break;
    if (TMatrixElement* p = Diag[i]) {
      const double mag = Magnitude(p);
      if (mag > AbsThreshold && mag > RelThreshold * FindBiggestInColExclude(RowLabelAt[i], ColLabelAt[i])) return p;
      continue;
    }
    if (MarkowitzCol[i] == 0) {
      TMatrixElement* p = FirstActiveInCol(i);
      if (!p) break;  // the reduced column is empty: singular
      if (acceptable(p)) return p;
      if (MarkowitzRow[i] == 0) {
        p = FirstActiveInRow(i);
        if (!p) break;
        if (acceptable(p)) return p;
      }
    } else {
      TMatrixElement* p = FirstActiveInRow(i);
      if (!p) break;
      if (acceptable(p)) return p;
    }
  }
  ++Singletons;
  return nullptr;
}

// The scan (the step first, then from the end down, each usable diagonal
// whose product is below the best so far) would end at the highest
// position of least product, or at the step when none above it is less;
// on the way, a product of 1 it meets may be taken at once. It meets one
// at most: the highest of product at most 1, when that is 1 and below the
// step's. The others it would meet decide nothing, so the tree gives the
// two it must look at, and the root (every retired leaf is no candidate)
// the least product.
TMatrixElement* TMatrixFrame::QuicklySearchDiagonal(int32_t step) {
  const int32_t* prod = MarkowitzProd.Data();
  const int32_t* tree = DiagTree.Data();
  // One other element in the row and one in the column, placed
  // symmetrically and no larger: take it without further search.
  auto takeAtOnce = [&](int32_t i) {
    // (the value is read only here: a candidate's element is seldom in cache)
    const double mag = Magnitude(Diag[i]);
    const int32_t row = RowLabelAt[i], col = ColLabelAt[i];
    int32_t count;
    const int32_t* rowItems = ActiveRow(row, count);
    const int32_t rowFirst = FirstExcept(rowItems, count, col);
    TMatrixElement* inRow = rowFirst >= 0 ? CurrentAt(row, rowFirst) : nullptr;
    TMatrixValuedEntry* colItems = ActiveCol(col, count);
    TMatrixValuedEntry* colFirst = FirstExcept(colItems, count, row);
    TMatrixElement* inCol = colFirst ? Current(colFirst) : nullptr;
    return inRow && inCol && ColPosOf[inRow->Col] == RowPosOf[inCol->Row] &&
           mag >= std::max(Magnitude(inRow), Magnitude(inCol));
  };
  const int32_t atStep = tree[TreeBase + step];
  if (atStep == 1 && takeAtOnce(step)) return Diag[step];
  if (atStep > 1 && tree[1] <= 1) {
    const int32_t i = TreeHighest(tree, TreeBase, step + 1, Size, 1);
    if (i >= 0 && prod[i] == 1 && takeAtOnce(i)) return Diag[i];
  }
  int32_t at = -1;
  if (atStep != NoCandidate && atStep <= tree[1]) at = step;
  else if (tree[1] != NoCandidate) at = TreeHighest(tree, TreeBase, step + 1, Size, tree[1]);
  if (at < 0) return nullptr;
  TMatrixElement* chosen = Diag[at];
  if (Magnitude(chosen) <= RelThreshold * FindBiggestInColExclude(RowLabelAt[at], ColLabelAt[at])) chosen = nullptr;
  return chosen;
}

TMatrixElement* TMatrixFrame::SearchDiagonal(int32_t step) {
  int32_t* prod = MarkowitzProd.Data();
  int32_t minProduct = std::numeric_limits<int32_t>::max();
  TMatrixElement* chosen = nullptr;
  double ratioOfAccepted = 0.0;
  int32_t ties = 0;
  // usable diagonals with a product not above the best so far, in scan
  // order: the step first, then from the end down
  bool first = true;
  int32_t high = Size;
  for (;;) {
    const int32_t bound = std::min(minProduct, NoCandidate - 1);
    int32_t i = -1;
    if (first) {
      first = false;
      if (DiagTree[TreeBase + step] <= bound) i = step;
    }
    if (i < 0) {
      i = TreeHighest(DiagTree.Data(), TreeBase, step + 1, high, bound);
      if (i < 0) break;
      high = i - 1;
    }
    const int32_t product = prod[i];
    TMatrixElement* diag = Diag[i];
    const double mag = Magnitude(diag);
    const double largest = FindBiggestInColExclude(RowLabelAt[i], ColLabelAt[i]);
    if (mag <= RelThreshold * largest) continue;
    if (product < minProduct) {
      chosen = diag;
      minProduct = product;
      ratioOfAccepted = largest / mag;
      ties = 0;
    } else {
      ++ties;
      const double ratio = largest / mag;
      if (ratio < ratioOfAccepted) {
        chosen = diag;
        ratioOfAccepted = ratio;
      }
      if (int64_t(ties) >= int64_t(minProduct) * TiesMultiplier) return chosen;
    }
  }
  return chosen;
}

TMatrixElement* TMatrixFrame::SearchEntireMatrix(int32_t step) {
  TMatrixElement* chosen = nullptr;
  TMatrixElement* largestElement = nullptr;
  double largestMag = 0.0, ratioOfAccepted = 0.0;
  int64_t minProduct = std::numeric_limits<int64_t>::max();
  int64_t ties = 0;
  TMatrixElement** active = Scratch.Data();
  for (int32_t i = step; i <= Size; ++i) {
    // the active part of the column in position order
    int32_t count;
    TMatrixValuedEntry* items = ActiveCol(ColLabelAt[i], count);
    double largestInCol = 0.0;
    for (int32_t k = 0; k < count; ++k) {
      active[k] = Current(&items[k]);
      largestInCol = std::max(largestInCol, Magnitude(&items[k]));
    }
    if (largestInCol == 0.0) continue;
    std::sort(active, active + count,
              [this](const TMatrixElement* a, const TMatrixElement* b) { return RowPosOf[a->Row] < RowPosOf[b->Row]; });
    for (int32_t k = 0; k < count; ++k) {
      TMatrixElement* e = active[k];
      const double mag = Magnitude(e);
      if (mag > largestMag) {
        largestMag = mag;
        largestElement = e;
      }
      const int64_t product = int64_t(MarkowitzRow[RowPosOf[e->Row]]) * MarkowitzCol[i];
      if (product <= minProduct && mag > RelThreshold * largestInCol && mag > AbsThreshold) {
        if (product < minProduct) {
          chosen = e;
          minProduct = product;
          ratioOfAccepted = largestInCol / mag;
          ties = 0;
        } else {
          ++ties;
          const double ratio = largestInCol / mag;
          if (ratio < ratioOfAccepted) {
            chosen = e;
            ratioOfAccepted = ratio;
          }
          if (ties >= minProduct * TiesMultiplier) return chosen;
        }
      }
    }
  }
  if (chosen) return chosen;
  if (largestMag == 0.0) {
    Error = rcSingularMatrix;
    return nullptr;
  }
  Error = rcOk;
  return largestElement;
}

void TMatrixFrame::ExchangeRowsAndCols(TMatrixElement* pivot, int32_t step) {
  const int32_t row = RowPosOf[pivot->Row], col = ColPosOf[pivot->Col];
  PivotsOriginalRow = row;
  PivotsOriginalCol = col;
  if (row == step && col == step) return;
  if (HomeSize == 0) KeepHomeOrder();
  int32_t* prod = MarkowitzProd.Data();
  auto track = [&](int32_t i, int32_t old) {
    prod[i] = Product(MarkowitzRow[i], MarkowitzCol[i]);
    if ((prod[i] == 0) != (old == 0)) {
      if (old == 0) --Singletons;
      else ++Singletons;
    }
  };
  if (row == col) {
    RowExchange(step, row);
    ColExchange(step, col);
    std::swap(prod[step], prod[row]);
    std::swap(Diag[row], Diag[step]);
    return;
  }
  const int32_t oldStep = prod[step], oldRow = prod[row], oldCol = prod[col];
  if (row != step) {
    RowExchange(step, row);
    NumberOfInterchangesIsOdd = !NumberOfInterchangesIsOdd;
    track(row, oldRow);
  }
  if (col != step) {
    ColExchange(step, col);
    NumberOfInterchangesIsOdd = !NumberOfInterchangesIsOdd;
    track(col, oldCol);
    Diag[col] = FindAt(col, col);
  }
  if (row != step) Diag[row] = FindAt(row, row);
  Diag[step] = FindAt(step, step);
  track(step, oldStep);
}

void TMatrixFrame::RowExchange(int32_t row1, int32_t row2) {
  std::swap(RowLabelAt[row1], RowLabelAt[row2]);
  RowPosOf[RowLabelAt[row1]] = row1;
  RowPosOf[RowLabelAt[row2]] = row2;
  std::swap(MarkowitzRow[row1], MarkowitzRow[row2]);
  std::swap(IntToExtRowMap[row1], IntToExtRowMap[row2]);
  ExtToIntRowMap[IntToExtRowMap[row1]] = row1;
  ExtToIntRowMap[IntToExtRowMap[row2]] = row2;
}

void TMatrixFrame::ColExchange(int32_t col1, int32_t col2) {
  std::swap(ColLabelAt[col1], ColLabelAt[col2]);
  ColPosOf[ColLabelAt[col1]] = col1;
  ColPosOf[ColLabelAt[col2]] = col2;
  std::swap(MarkowitzCol[col1], MarkowitzCol[col2]);
  std::swap(IntToExtColMap[col1], IntToExtColMap[col2]);
  ExtToIntColMap[IntToExtColMap[col1]] = col1;
  ExtToIntColMap[IntToExtColMap[col2]] = col2;
}

// Elimination over an order that stands: the lists are in position order.
template <class Kind>
void TMatrixFrame::RowColElimination(TMatrixElement* pivot) {
  if (IsZero<Kind>(pivot)) {
    MatrixIsSingular(pivot->Row);
    return;
  }
  Invert<Kind>(pivot);
  for (TMatrixElement* upper = pivot->NextInRow; upper; upper = upper->NextInRow) {
    Scale<Kind>(upper, pivot);
    const typename Kind::S upperValue = Kind::Load(upper);
    TMatrixElement** above = &upper->NextInCol;
    for (TMatrixElement* lower = pivot->NextInCol; lower; lower = lower->NextInCol) {
      const int32_t row = lower->Row;
      while (*above && (*above)->Row < row) above = &(*above)->NextInCol;
      TMatrixElement* sub = *above;
      // (an order that stands has all its fill-ins already)
      if (!sub || sub->Row > row) sub = CreateElement(row, upper->Col, above, true);
      MulSub<Kind>(sub, upperValue, Kind::Load(lower));
      above = &sub->NextInCol;
    }
  }
}

// Elimination of an ordering step, on the entry lists. Each target is
// updated once per step, so the order of the walk does not change any value.
// The targets are updated in the column entries; only a diagonal's element
// follows at once (the searches read it), the others get their value when
// their row or column retires, or when an element is handed out.
template <class Kind>
void TMatrixFrame::EliminateStep(TMatrixElement* pivot, int32_t step) {
  LowerCount = UpperCount = 0;
  if (IsZero<Kind>(pivot)) {
    MatrixIsSingular(step);
    return;
  }
  Invert<Kind>(pivot);
  uint8_t* const rows = RowStates.Data();
  int32_t* const lowerAt = LowerAt.Data();
  TMatrixComplexValue* const lowerValues = LowerValues.Data();
  double* const lowerReals = LowerReals.Data();
  int32_t* const lowerHits = LowerHits.Data();
  int32_t* const lowers = Lowers.Data();
  int32_t* const lowerFills = LowerFills.Data();
  int32_t* const uppers = Uppers.Data();
  // a lower's value by its index
  auto lowerValue = [lowerValues, lowerReals](int32_t k) -> typename Kind::S {
    if constexpr (Kind::IsComplex) return lowerValues[k];
    else return lowerReals[k + 1];
  };
  const int32_t pivotRow = pivot->Row;
  int32_t count;
  TMatrixValuedEntry* const pivotCol = ActiveCol(pivot->Col, count);
  for (int32_t k = 0; k < count; ++k) {
    TMatrixValuedEntry& entry = pivotCol[k];
    if (entry.Label == pivotRow) continue;
    // The lower values are final and stay as they are through the step;
    // they are taken from the entry (the element is written, not read back:
    // reading it waits for memory).
    Current(&entry);
    lowerAt[entry.Label] = LowerCount + 1;
    if constexpr (Kind::IsComplex) lowerValues[LowerCount] = {entry.Re, *ImOf(&entry)};
    else lowerReals[LowerCount + 1] = entry.Re;
    lowers[LowerCount++] = entry.Label;
  }
  const int32_t* rowItems = ActiveRow(pivotRow, count);
  for (int32_t k = 0; k < count; ++k)
    if (rowItems[k] != pivot->Col) uppers[UpperCount++] = rowItems[k];
  ColRetired[pivot->Col] = 1;
  rows[pivotRow] = RowRetired;
  for (int32_t u = 0; u < UpperCount; ++u) {
    const int32_t col = uppers[u];
    // the next column's entries are on their way while this one is walked
    if (u + 1 < UpperCount) __builtin_prefetch(ColEntries.Items(uppers[u + 1]));
    const int32_t diagRow = RowLabelAt[ColPosOf[col]];
    if (HitSerial == std::numeric_limits<int32_t>::max()) {
      for (int32_t i = 0; i <= Size; ++i) lowerHits[i] = 0;
      HitSerial = 0;
    }
    const int32_t serial = ++HitSerial;
    TMatrixValuedEntry* colItems = ColEntries.Items(col);
    double* colIms = Kind::IsComplex ? ColEntries.SideItems(col) : nullptr;
    int32_t& size = ColEntries.Size(col);
    // (the walks keep the count in a register: the stores they make could
    // alias it for the compiler)
    int32_t n = size;
    // the upper first: a search on the label alone, which reads no row state
    int32_t at = 0;
    while (at < n && colItems[at].Label != pivotRow) ++at;
    if (at == n) {  // (the row's and the column's entries mirror each other)
      ActiveCol(col, count);
      continue;
    }
    const typename Kind::S upperValue = Kind::Mul(EntryValue<Kind>(colItems[at], colIms, at), Kind::Load(pivot));
    Kind::Store(ElementOf(colItems[at].Id), upperValue);
    // The upper's entry leaves the column (the last entry takes its place):
    // no other row of the column has retired, since a row leaves every
    // column it holds as the upper of its step.
    colItems[at] = colItems[--n];
    if constexpr (Kind::IsComplex) colIms[at] = colIms[n];
    // then one walk updates the lowers, their index found by label (0 for a
    // row that is not one)
    int32_t hits = 0;
    if constexpr (!Kind::IsComplex) {
      // Without a branch on the row: the rows of a column mix lowers and
      // others in no order a prediction could follow. An entry that is no
      // lower keeps its bits (its product with the dummy is dropped).
      const double u = upperValue;
      for (int32_t k = 0; k < n; ++k) {
        TMatrixValuedEntry& entry = colItems[k];
        const int32_t slot = lowerAt[entry.Label];
        const double updated = entry.Re - u * lowerReals[slot];
        uint64_t was, now;
        std::memcpy(&was, &entry.Re, sizeof was);
        std::memcpy(&now, &updated, sizeof now);
        const uint64_t keep = uint64_t(slot != 0) - 1;
        const uint64_t bits = (now & ~keep) | (was & keep);
        std::memcpy(&entry.Re, &bits, sizeof bits);
        hits += slot != 0;
        if (entry.Label == diagRow && slot) Kind::Store(ElementOf(entry.Id), entry.Re);
      }
    } else {
      for (int32_t k = 0; k < n; ++k) {
        TMatrixValuedEntry& entry = colItems[k];
        const int32_t slot = lowerAt[entry.Label];
        if (!slot) continue;
        typename Kind::S v = EntryValue<Kind>(entry, colIms, k);
        Kind::MulSub(v, upperValue, lowerValue(slot - 1));
        SetEntryValue<Kind>(entry, colIms, k, v);
        if (entry.Label == diagRow) Kind::Store(ElementOf(entry.Id), v);
        lowerHits[slot] = serial;
        ++hits;
      }
    }
    size = n;
    if (hits == LowerCount) continue;
    // which lowers the column lacks: a second walk, for the few columns that
    // take fill-ins (the first one marks nothing)
    if constexpr (!Kind::IsComplex)
      for (int32_t k = 0; k < n; ++k) lowerHits[lowerAt[colItems[k].Label]] = serial;
    // The column's fill-ins are known now: one room and one run of elements
    // for all of them; the rows get theirs at the end of the step.
    const int32_t fills = LowerCount - hits;
    // (nothing to drop: a row leaves every column it holds as the upper of
    // its step, and the columns not walked yet still need the pivot row's)
    ColEntries.Reserve(col, fills);
    // (whatever may run out of memory comes before the run is taken: every
    // element of it is written before anything else can fail)
    StepFills.Reserve(fills);
    TMatrixElement* run = TakeFillinRun(fills);
    colItems = ColEntries.Items(col);
    colIms = Kind::IsComplex ? ColEntries.SideItems(col) : nullptr;
    AddToCounts(MarkowitzCol.Data(), ColPosOf[col], fills);
    for (int32_t k = 0; k < LowerCount; ++k) {
      if (lowerHits[k + 1] == serial) continue;
      TMatrixElement* e = LinkFillin(NextFillinOf(run), lowers[k], col);
      // a fill-in starts at zero
      typename Kind::S v{};
      Kind::MulSub(v, upperValue, lowerValue(k));
      Kind::Store(e, v);
      const int32_t at = size;
      ColEntries.Push(col, {lowers[k], NumberFillin(e), 0.0}, 0.0);
      SetEntryValue<Kind>(colItems[at], colIms, at, v);
      ++lowerFills[k];
      StepFills.Push(k, col);
    }
  }
  // the lower rows' fill-ins, each row's room made once (a room made for
  // one row is gone when the next one's packs the lists: a row takes its
  // fill-ins right after its room is made)
  if (StepFills.Count != 0) {
    int32_t* cols = StepFills.Grouped(lowerFills, LowerCount);
    for (int32_t k = 0; k < LowerCount; ++k) {
      const int32_t n = lowerFills[k];
      if (n == 0) continue;
      lowerFills[k] = 0;
      const int32_t row = lowers[k];
      Entries.Reserve(row, n, [this](int32_t, int32_t col) { return !ColRetired[col]; });
      AddToCounts(MarkowitzRow.Data(), RowPosOf[row], n);
      for (int32_t j = 0; j < n; ++j) Entries.Push(row, cols[j]);
      cols += n;
    }
    StepFills.Clear();
  }
  for (int32_t k = 0; k < LowerCount; ++k) lowerAt[lowers[k]] = 0;
  Entries.Close(pivotRow);
  ColEntries.Close(pivot->Col);
}

// A fill-in element of two labels in the element e taken for it, in front
// of its row's linked list; the counts follow apart (AddToCounts).
TMatrixElement* TMatrixFrame::LinkFillin(TMatrixElement* e, int32_t row, int32_t col) {
  ++Fillins;
  ++Elements;
  *e = TMatrixElement{0.0, 0.0, row, col, FirstInRow[row], nullptr};
  FirstInRow[row] = e;
  const int32_t r = RowPosOf[row];
  if (r == ColPosOf[col]) Diag[r] = e;
  return e;
}

// A row's (column's) count at a position, grown by added fill-ins, with its
// product; a count that leaves zero is one singleton fewer, as it was when
// the fill-ins were counted one at a time.
void TMatrixFrame::AddToCounts(int32_t* counts, int32_t pos, int32_t added) {
  if (counts[pos] == 0) --Singletons;
  counts[pos] += added;
  MarkowitzProd[pos] = Product(MarkowitzRow[pos], MarkowitzCol[pos]);
}

// Every element but the pivots leaves the active part once, as a lower of
// its column's step or an upper of its row's: so the steps count the plan.
void TMatrixFrame::CountFactorEntries(int32_t step) {
  LowersAt[step] = LowerCount;
  UppersAt[step] = UpperCount;
  for (int32_t k = 0; k < UpperCount; ++k) ++UpperSteps[Uppers[k]];
}
