/*
 * Maps external row and column numbers to dense internal indices, keeps the elements in column
 * lists sorted by row, and carries a load through ordering, factoring and solving. A caller
 * fetches elements, calls Clear, writes values, factors, then solves; Preorder belongs before the
 * rows are linked. Elements live in blocks owned by the frame, so pointers to them last until its
 * destruction. Refactors run on a flat plan that stays usable while PlanValid holds, and when no
 * value has changed the factors stay in the plan until something needs them in the elements.
 */
#include "TMatrixFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "EFatalError.h"
#include "MatrixArithmetic.h"
#include "ResultCodes.h"
#include "math/EngineMath.h"

namespace {

constexpr int32_t MinimumAllocatedSize = 6;
constexpr int32_t ElementsPerBlock = 31;
constexpr double ExpansionFactor = 1.5;
// The largest fill-in block grown to: its mapping (with the block's header)
// stays below the size whose mappings the engine heap keeps when freed
// (32 MiB), so that a fresh ordering after this one (a new matrix, an order
// made afresh) takes its pages again instead of fresh ones.
constexpr int32_t MaximumFillinBlock = int32_t(((size_t(30) << 20) - 64) / sizeof(TMatrixElement));

bool fillinsOneAtATime = false;

}  // namespace

void SetMatrixFillinsOneAtATime(bool on) { fillinsOneAtATime = on; }

TMatrixFrame::TMatrixFrame(int32_t size, int32_t& error, bool complex) {
  error = rcOk;
  // A negative size leaves IdentityMark at 0, so IsValid stays false and later calls refuse to
  // work; no arrays or blocks exist for the destructor to free.
  if (size < 0) {
    Error = rcInvalidMatrix;
    error = Error;
    return;
  }
  IdentityMark = ValidMark;
  Complex = complex;
  ExtSize = size;
  Size = size;
  AllocatedSize = std::max(size, MinimumAllocatedSize);
  AllocatedExtSize = AllocatedSize;
  try {
    // Indices count from 1, hence one slot more than AllocatedSize. A size of 0 still gets room
    // for 6, with 36 elements and 24 fill-ins asked for below.
    const size_t n = size_t(AllocatedSize) + 1;
    Diag.Resize(n);
    FirstInCol.Resize(n);
    FirstInRow.Resize(n);
    IntToExtColMap.Resize(n);
    IntToExtRowMap.Resize(n);
    ExtToIntColMap.Resize(n);
    ExtToIntRowMap.Resize(n);
    for (size_t i = 0; i < n; ++i) {
      IntToExtColMap[i] = IntToExtRowMap[i] = int32_t(i);
      // -1 marks an external number not seen yet, which Translate tests; 0 maps to itself.
      ExtToIntColMap[i] = ExtToIntRowMap[i] = -1;
    }
    ExtToIntColMap[0] = ExtToIntRowMap[0] = 0;
    int32_t elements = 6 * AllocatedSize, fillins = 4 * AllocatedSize;
    NextElement = NewBlock(elements, false);
    ElementBlock = BlockCount - 1;
    ElementsRemaining = elements;
    NextFillin = NewBlock(fillins, true);
    FillinBlock = BlockCount - 1;
    FillinsRemaining = fillins;
  } catch (const EFatalError&) {
    Error = rcOutOfMemory;
  }
  error = Error;
}

TMatrixFrame::~TMatrixFrame() {
  for (int32_t i = 0; i < BlockCount; ++i) EngineFree(Blocks[i]);
  IdentityMark = 0;
}

TMatrixElement* TMatrixFrame::NewBlock(int32_t& count, bool fillins) {
  if (size_t(BlockCount) == Blocks.Size()) {
    Blocks.Resize(std::max<size_t>(16, Blocks.Size() * 2));
    BlockSizes.Resize(Blocks.Size());
    BlockHoldsFillins.Resize(Blocks.Size());
  }
  // count is in and out: callers must take the value that comes back as the capacity, since the
  // rounding below can raise it.
  count = std::max(count, 1);
  TMatrixElement* block;
  if (fillins && !fillinsOneAtATime && sizeof(TMatrixElement) * size_t(count) >= EngineLargePage) {
    // Fill-ins come in large pages, whose first touch faults once per 2 MiB
    // (fresh 4 KiB pages cost more than the elimination writing them); what
    // rounding to whole pages adds is room for more.
    constexpr size_t header = 64;
    // The header is counted into the rounding. With 2 MiB pages, elements filling exactly 2 MiB
    // need 64 bytes more, so the mapping becomes 4 MiB and count grows to fill it.
    const size_t bytes = (sizeof(TMatrixElement) * size_t(count) + header + EngineLargePage - 1) / EngineLargePage *
                         EngineLargePage;
    count = int32_t(std::min<size_t>((bytes - header) / sizeof(TMatrixElement), size_t(std::numeric_limits<int32_t>::max())));
    block = static_cast<TMatrixElement*>(EngineAllocMapped(sizeof(TMatrixElement) * size_t(count), false));
  } else if (sizeof(TMatrixElement) * size_t(count) >= THeapArray<TMatrixElement>::MappedFrom) {
    // (as the arrays of that size: the next matrix's blocks reuse its pages)
    block = static_cast<TMatrixElement*>(EngineAllocMapped(sizeof(TMatrixElement) * size_t(count), false));
  } else {
    // every element is written whole when it is taken
    block = static_cast<TMatrixElement*>(EngineAllocUninitialized(sizeof(TMatrixElement) * size_t(count)));
  }
  // Bookkeeping starts once the allocation has returned, so a failed one leaves BlockCount and the
  // block tables describing existing blocks only.
  ++LayoutChanges;
  Blocks[BlockCount] = block;
  BlockHoldsFillins[BlockCount] = fillins;
  BlockSizes[BlockCount++] = count;
  return block;
}

TMatrixElement* TMatrixFrame::TakeElement() {
  // A new element block is taken only when the present one is used up, so the old BlockSizes entry
  // needs no cut, unlike in ReserveFillins.
  if (ElementsRemaining == 0) {
    int32_t count = ElementsPerBlock;
    NextElement = NewBlock(count, false);
    ElementBlock = BlockCount - 1;
    ElementsRemaining = count;
  }
  --ElementsRemaining;
  ++StructureChanges;
  ++LayoutChanges;
  return NextElement++;
}

// Room for count more fill-ins in one run of the present block: a new block
// when it lacks them, for at least count. Blocks grow with the fill-ins made
// so far (an ordering can make many times the elements it started with), so
// that a few allocations hold them all; the old block ends where its last
// run did, once the new one stands.
void TMatrixFrame::ReserveFillins(int32_t count) {
  if (FillinsRemaining >= count) return;
  // With 1000 fill-ins made, 10 places left and 40 wanted, the new block asks for 1000.
  // MaximumFillinBlock limits that growth only: a larger count still gets its whole run.
  int32_t size = fillinsOneAtATime ? std::max(ElementsPerBlock, count)
                                   : std::max({ElementsPerBlock, std::min(Fillins, MaximumFillinBlock), count});
  TMatrixElement* block = NewBlock(size, true);
  // ForEachElement subtracts FillinsRemaining from the present fill-in block alone, so the places
  // abandoned here must leave the old block's size. Otherwise it would visit elements that were
  // never written.
  if (FillinBlock >= 0) BlockSizes[FillinBlock] -= FillinsRemaining;
  NextFillin = block;
  FillinBlock = BlockCount - 1;
  FillinsRemaining = size;
}

TMatrixElement* TMatrixFrame::TakeFillinRun(int32_t count) {
  // A null run makes NextFillinOf take each fill-in by itself.
  if (fillinsOneAtATime) return nullptr;
  // (a run lies in one block: one more run of numbers at most)
  EnsureFillinRuns(1, count);
  return TakeFillins(count);
}

TMatrixElement* TMatrixFrame::TakeFillins(int32_t count) {
  ReserveFillins(count);
  FillinsRemaining -= count;
  ++LayoutChanges;
  TMatrixElement* run = NextFillin;
  NextFillin += count;
  return run;
}

void TMatrixFrame::ExpandTranslationArrays(int32_t newSize) {
  const int32_t old = AllocatedExtSize;
  // Growth is at least by half, so numbers arriving one by one do not copy the arrays each time:
  // from 6, asking for 7 gives 9, while asking for 100 gives 100.
  newSize = std::max(newSize, int32_t(ExpansionFactor * old));
  ExtToIntRowMap.Resize(size_t(newSize) + 1);
  ExtToIntColMap.Resize(size_t(newSize) + 1);
  for (int32_t i = old + 1; i <= newSize; ++i) ExtToIntRowMap[i] = ExtToIntColMap[i] = -1;
  AllocatedExtSize = newSize;
}

void TMatrixFrame::EnlargeMatrix(int32_t newSize) {
  const int32_t old = AllocatedSize;
  Size = newSize;
  // Size is the part in use and AllocatedSize the room behind it; most growth only moves Size.
  if (newSize <= old) return;
  newSize = std::max(newSize, int32_t(ExpansionFactor * old));
  const size_t n = size_t(newSize) + 1;
  IntToExtColMap.Resize(n);
  IntToExtRowMap.Resize(n);
  Diag.Resize(n);
  FirstInCol.Resize(n);
  FirstInRow.Resize(n);
  for (int32_t i = old + 1; i <= newSize; ++i) IntToExtColMap[i] = IntToExtRowMap[i] = i;
  AllocatedSize = newSize;
  // the next ordering recreates them at the new size
  MarkowitzRow.Free();
  MarkowitzCol.Free();
  MarkowitzProd.Free();
  RowLabelAt.Free();
  ColLabelAt.Free();
  RowPosOf.Free();
  ColPosOf.Free();
  RowStates.Free();
  LowerAt.Free();
  LowerValues.Free();
  LowerReals.Free();
  LowerHits.Free();
  LowerFills.Free();
  ColRetired.Free();
  Lowers.Free();
  LowersAt.Free();
  UppersAt.Free();
  UpperSteps.Free();
  Uppers.Free();
  Scratch.Free();
  RowSmallest.Free();
  ColSmallest.Free();
  DiagTree.Free();
  ZeroTree.Free();
  UpperMarks.Free();
  // The work arrays just freed had the old length; this flag records that CreateInternalVectors
  // has to run again before they are used.
  InternalVectorsAllocated = false;
}

bool TMatrixFrame::Translate(int32_t& row, int32_t& col) {
  // Both numbers must be non-negative external ones; they are replaced by internal ones in the
  // order first seen. On an empty matrix, (5, 9) becomes (1, 2).
  const int32_t ext = std::max(row, col);
  if (ext > AllocatedExtSize) ExpandTranslationArrays(ext);
  if (ext > ExtSize) ExtSize = ext;
  for (int32_t* index : {&row, &col}) {
    const int32_t e = *index;
    int32_t i = (index == &row) ? ExtToIntRowMap[e] : ExtToIntColMap[e];
    if (i == -1) {
      i = ++CurrentSize;
      // Row and column maps are set together, so a number new as a row is already known as a
      // column, and an external diagonal starts as an internal one. Column swaps can part the two
      // maps later.
      ExtToIntRowMap[e] = ExtToIntColMap[e] = i;
      if (i > Size) EnlargeMatrix(i);
      IntToExtRowMap[i] = IntToExtColMap[i] = e;
    }
    *index = i;
  }
  return true;
}

TMatrixElement* TMatrixFrame::GetElement(int32_t row, int32_t col) {
  // Anything stamped in row or column 0 lands in one shared element outside the blocks, so callers
  // need no test of their own and the value never reaches the factors.
  if (row == 0 || col == 0) return &TrashCan;
  if (row < 0 || col < 0 || !IsValid()) return nullptr;
  try {
    Translate(row, col);
    TMatrixElement* e = row == col && Diag[row] ? Diag[row] : FindInCol(row, col, true);
    NoteFetch(e);
    return e;
  } catch (const EFatalError&) {
    Error = rcOutOfMemory;
    return nullptr;
  }
}

TMatrixElement* TMatrixFrame::FindElement(int32_t row, int32_t col, bool create) {
  if (row == 0 || col == 0) return &TrashCan;
  if (row < 0 || col < 0 || row > ExtSize || col > ExtSize) return nullptr;
  row = ExtToIntRowMap[row];
  col = ExtToIntColMap[col];
  // Even with create set, a number that was never translated gives null: this call can add an
  // element between known equations but no new equation.
  if (row == -1 || col == -1) return nullptr;
  try {
    TMatrixElement* e = row == col && Diag[row] ? Diag[row] : FindInCol(row, col, create);
    if (create) NoteFetch(e);
    return e;
  } catch (const EFatalError&) {
    Error = rcOutOfMemory;
    return nullptr;
  }
}

int32_t TMatrixFrame::InternalRow(int32_t extRow) const {
  return extRow >= 0 && extRow <= ExtSize ? ExtToIntRowMap[extRow] : -1;
}

int32_t TMatrixFrame::InternalCol(int32_t extCol) const {
  return extCol >= 0 && extCol <= ExtSize ? ExtToIntColMap[extCol] : -1;
}

TMatrixElement* TMatrixFrame::FindInCol(int32_t row, int32_t col, bool create) {
  EnsureLinked();
  // above points at the link to the first element whose row is not less than the wanted one. When
  // nothing matches, that is where CreateElement inserts, which keeps the column sorted.
  TMatrixElement** above = &FirstInCol[col];
  for (TMatrixElement* e = *above; e; e = *above) {
    if (e->Row < row) {
      above = &e->NextInCol;
    } else if (e->Row == row) {
      return e;
    } else {
      break;
    }
  }
  return create ? CreateElement(row, col, above, false) : nullptr;
}

TMatrixElement* TMatrixFrame::CreateElement(int32_t row, int32_t col, TMatrixElement** above, bool fillin) {
  // Factors held only by the plan must reach the elements now: PlanValid drops below, and the next
  // BuildPlan replaces the plan that holds them.
  PutFactorsInElements();
  TMatrixElement* e;
  if (fillin) {
    e = TakeFillins(1);
    ++Fillins;
  } else {
    e = TakeElement();
    // An element from outside an ordering may change which fill-ins are needed, so the present
    // order no longer serves. A fill-in belongs to the order being made and leaves this flag
    // alone.
    NeedsOrdering = true;
  }
  // the plan's structure lacks the new entry either way
  PlanValid = false;
  *e = TMatrixElement{0.0, 0.0, row, col, nullptr, *above};
  *above = e;
  if (row == col) Diag[row] = e;
  if (RowsLinked) {
    TMatrixElement** left = &FirstInRow[row];
    while (*left && (*left)->Col < col) left = &(*left)->NextInRow;
    e->NextInRow = *left;
    *left = e;
  }
  ++Elements;
  return e;
}

void TMatrixFrame::LinkRows() {
  for (int32_t i = 1; i <= Size; ++i) FirstInRow[i] = nullptr;
  // Going from the last column to the first and pushing at the head leaves each row sorted by
  // column with no searching: a row with entries in columns 1 and 3 gets 3 first, then 1 in front
  // of it.
  for (int32_t col = Size; col >= 1; --col) {
    for (TMatrixElement* e = FirstInCol[col]; e; e = e->NextInCol) {
      e->Col = col;
      e->NextInRow = FirstInRow[e->Row];
      FirstInRow[e->Row] = e;
    }
  }
  RowsLinked = true;
}

void TMatrixFrame::CreateInternalVectors() {
  const size_t n = size_t(AllocatedSize) + 2;
  MarkowitzRow.Resize(n);
  MarkowitzCol.Resize(n);
  MarkowitzProd.Resize(n + 1);
  RowLabelAt.Resize(n);
  ColLabelAt.Resize(n);
  RowPosOf.Resize(n);
  ColPosOf.Resize(n);
  RowStates.Resize(n);
  LowerAt.Resize(n);
  LowerValues.Resize(n);
  LowerReals.Resize(n);
  LowerHits.Resize(n);
  LowerFills.Resize(n);
  ColRetired.Resize(n);
  Lowers.Resize(n);
  Uppers.Resize(n);
  LowersAt.Resize(n);
  UppersAt.Resize(n);
  UpperSteps.Resize(n);
  Scratch.Resize(n);
  RowSmallest.Resize(n);
  ColSmallest.Resize(n);
  // The trees are sized from a power of two: AllocatedSize 6 gives n = 8, TreeBase 8 and 16
  // entries in each tree.
  TreeBase = 1;
  while (size_t(TreeBase) < n) TreeBase *= 2;
  DiagTree.Resize(2 * size_t(TreeBase));
  ZeroTree.Resize(2 * size_t(TreeBase));
  UpperMarks.Resize(n);
  InternalVectorsAllocated = true;
}

void TMatrixFrame::Clear() {
  // in memory order over the blocks, fill-ins included, rather than down the lists
  if (Complex || PreviousMatrixWasComplex) {
    ForEachElement([](TMatrixElement* e) { e->Real = e->Imag = 0.0; });
  } else {
    ForEachElement([](TMatrixElement* e) { e->Real = 0.0; });
  }
  // Factors still waiting in the plan are dropped, because storing them later would overwrite the
  // new load. The structure and the order stay.
  FactorsOnlyInPlan = false;
  ConstantKept = ElementsHoldLoad = GminInElements = LoadFromKept = false;
  TrashCan.Real = TrashCan.Imag = 0.0;
  Error = rcOk;
  Factored = false;
  SingularRow = SingularCol = 0;
  PreviousMatrixWasComplex = Complex;
}

int32_t TMatrixFrame::Factor(double) {
  Complex = true;
  // The kept constant part has one double per element, so it cannot stand for a complex load.
  ConstantKept = false;
  return FactorImpl();
}

int32_t TMatrixFrame::FactorGmin(double, double gmin) {
  Complex = false;
  // gmin goes in before FactorImpl compares the values, so a changed gmin counts as a changed
  // load.
  AddGmin(gmin);
  return FactorImpl();
}

int32_t TMatrixFrame::OrderAndFactor(int32_t& swapCount, double pivtol, double pivrel) {
  swapCount = 1;
  Complex = true;
  ConstantKept = false;
  // The thresholds change places here: callers pass the absolute one first, OrderAndFactorImpl
  // takes the relative one first.
  return OrderAndFactorImpl(pivrel, pivtol);
}

int32_t TMatrixFrame::OrderAndFactorGmin(double pivtol, double pivrel, double gmin) {
  Complex = false;
  AddGmin(gmin);
  return OrderAndFactorImpl(pivrel, pivtol);
}

int32_t TMatrixFrame::MatrixIsSingular(int32_t step) {
  // step is an internal position; it is turned back into the external numbers that WhereSingular
  // reports.
  SingularRow = IntToExtRowMap[step];
  SingularCol = IntToExtColMap[step];
  Error = rcSingularMatrix;
  return Error;
}

bool TMatrixFrame::BuildPlan() {
  EnsureLinked();
  // The remembered values describe factors in the plan about to be replaced. If they were kept, an
  // unchanged load could skip the refactor on a plan holding no factors for it.
  Loaded.Forget();
  try {
    Plan.Build(*this);
    PlanValid = true;
  } catch (const EFatalError&) {
    PlanValid = false;
    Error = rcOutOfMemory;
  }
  return PlanValid;
}

int32_t TMatrixFrame::FactorImpl() {
  if (!IsValid()) return rcInvalidMatrix;
  // An ordering that stopped part way left steps without pivots or fill-ins:
  // no plan can be built on them, so the next factor orders, as the first does.
  if (NeedsOrdering || !OrderWhole) return OrderAndFactorImpl(0.0, 0.0);
  if (!PlanValid && !BuildPlan()) return Error;
  if (Size == 0) {
    Factored = true;
    Error = rcOk;
    return Error;
  }
  const int32_t first = FirstChangedColumn();
  // For Size 10, a result of 11 means nothing changed and the plan's factors serve again, while 4
  // refactors from column 4 and reuses columns 1 to 3.
  if (first > Size) {
    FactorsOnlyInPlan = true;
    FactorsInPlanAreComplex = Complex;
    ElementsHoldLoad = !GminInElements;
  } else {
    FactorsOnlyInPlan = false;
    const int32_t zeroStep = Complex ? Plan.FactorComplex(first) : Plan.FactorReal(first);
    // Zero means every pivot held; any other value is the step that failed. Matched is called only
    // past this point, so a failed refactor is not recorded as a completed one.
    if (zeroStep != 0) return MatrixIsSingular(zeroStep);
    Loaded.Matched();
  }
  Factored = true;
  Error = rcOk;
  return Error;
}

void TMatrixFrame::PutFactorsInElements() {
  if (!FactorsOnlyInPlan) return;
  FactorsOnlyInPlan = false;
  ElementsHoldLoad = false;
  // The mode saved when the refactor was skipped is used, since Complex may have changed in the
  // meantime.
  Plan.StoreFactors(FactorsInPlanAreComplex);
}

int32_t TMatrixFrame::FirstChangedColumn() {
  // A load from the kept part after one compared from it differs from that one in the varying elements only.
  const bool fromKept = LoadFromKept && !Complex;
  // The short comparison needs two loads in a row from the kept part, the earlier one already
  // compared. LoadFromKept is used up here and becomes KeptCompared for the next call.
  const bool among = fromKept && KeptCompared;
  LoadFromKept = false;
  KeptCompared = fromKept;
  if (among) {
    const TVaryingElement* varying = Varying.Data();
    const size_t count = VaryingCount;
    const int32_t first = Loaded.FirstChangedAmong(
        [&](auto&& f) {
          for (size_t k = 0; k < count; ++k) f(varying[k].E, varying[k].Index);
        },
        Elements, Size + 1);
    // A negative answer means the short comparison could not decide, and all elements are compared
    // instead.
    if (first >= 0) return first;
  }
  try {
    return Loaded.FirstChangedColumn([this](auto&& f) { ForEachElement(f); }, Elements, Complex, Size + 1);
  } catch (const EFatalError&) {
    return 1;  // no room to keep them: every refactor runs whole
  }
}

void TMatrixFrame::Solve(double* rhs, double*) {
  // Without valid factors the right-hand side is left as it was and no error is set, so callers
  // must check the factor's result first.
  if (IsValid() && Factored && PlanValid && rhs) Plan.SolveReal(rhs);
}

void TMatrixFrame::SolveComplex(double* rhs, double* irhs, double*, double*) {
  if (IsValid() && Factored && PlanValid && rhs && irhs) Plan.SolveComplex(rhs, irhs);
}

void TMatrixFrame::SolveTransposed(double* rhs, double* irhs, double*, double*) {
  if (IsValid() && Factored && PlanValid && rhs && irhs) Plan.SolveComplexTransposed(rhs, irhs);
}

void TMatrixFrame::WhereSingular(int32_t& row, int32_t& col) {
  if (Error == rcSingularMatrix || Error == rcMagnitudeOverflow) {
    row = SingularRow;
    col = SingularCol;
  } else {
    row = col = 0;
  }
}

// Modified nodal analysis leaves zero diagonals at voltage-source branches,
// with symmetric +-1 pairs beside them; swapping those columns puts them on
// the diagonal before the first ordering sees the matrix.
int32_t TMatrixFrame::CountTwins(int32_t col, TMatrixElement*& twin1, TMatrixElement*& twin2) {
  // A twin pair is the entries (row, col) and (col, row), both of magnitude exactly 1. Counting
  // stops at 2, which means ambiguous, and twin1 and twin2 then hold the first pair found.
  int32_t twins = 0;
  for (TMatrixElement* t1 = FirstInCol[col]; t1; t1 = t1->NextInCol) {
    if (std::fabs(t1->Real) != 1.0) continue;
    const int32_t row = t1->Row;
    TMatrixElement* t2 = FirstInCol[row];
    while (t2 && t2->Row != col) t2 = t2->NextInCol;
    if (t2 && std::fabs(t2->Real) == 1.0) {
      if (++twins >= 2) return twins;
      twin1 = t1;
      twin1->Col = col;
      twin2 = t2;
      twin2->Col = row;
    }
  }
  return twins;
}

void TMatrixFrame::SwapCols(TMatrixElement* twin1, TMatrixElement* twin2) {
  EnsureLinked();
  const int32_t col1 = twin1->Col, col2 = twin2->Col;
  // Only list heads move, rows stay. For twins at (5, 3) and (3, 5), column 3 receives the old
  // column 5, so the entry in row 3 lands on the diagonal; that is why Diag[col1] takes twin2.
  std::swap(FirstInCol[col1], FirstInCol[col2]);
  for (int32_t col : {col1, col2})
    for (TMatrixElement* e = FirstInCol[col]; e; e = e->NextInCol) e->Col = col;
  std::swap(IntToExtColMap[col1], IntToExtColMap[col2]);
  ExtToIntColMap[IntToExtColMap[col2]] = col2;
  ExtToIntColMap[IntToExtColMap[col1]] = col1;
  Diag[col1] = twin2;
  Diag[col2] = twin1;
  // Each swap flips the determinant's sign, which Determinant puts right from this flag.
  NumberOfInterchangesIsOdd = !NumberOfInterchangesIsOdd;
  PlanValid = false;
  NeedsOrdering = true;
}

int32_t TMatrixFrame::Preorder() {
  if (!IsValid()) return rcInvalidMatrix;
  // SwapCols mends the column lists but not the row lists, so no swap is possible once the rows
  // are linked.
  if (RowsLinked) return Error;
  Reordered = true;
  int32_t startAt = 1;
  bool anotherPass;
  do {
    anotherPass = false;
    bool swapped = false;
    TMatrixElement *t1 = nullptr, *t2 = nullptr;
    for (int32_t j = startAt; j <= Size; ++j) {
      if (Diag[j]) continue;
      const int32_t twins = CountTwins(j, t1, t2);
      if (twins == 1) {
        SwapCols(t1, t2);
        swapped = true;
      } else if (twins > 1 && !anotherPass) {
        anotherPass = true;
        startAt = j;
      }
    }
    if (anotherPass) {
      // When a pass swapped nothing, the first undecided column takes its first twin, so that the
      // next pass meets a changed matrix.
      for (int32_t j = startAt; !swapped && j <= Size; ++j) {
        if (Diag[j]) continue;
        CountTwins(j, t1, t2);
        SwapCols(t1, t2);
        swapped = true;
      }
    }
  } while (anotherPass);
  return Error;
}

int32_t TMatrixFrame::Determinant(TComplex& mantissa, int32_t& exponent) {
  exponent = 0;
  mantissa = {0.0, 0.0};
  if (Error == rcSingularMatrix || !Factored) return Error;
  PutFactorsInElements();
  int32_t e10 = 0;
  double re = 1.0, im = 0.0;
  auto norm = [&]() { return Complex ? std::max(std::fabs(re), std::fabs(im)) : std::fabs(re); };
  auto scale = [&](double f) {
    re *= f;
    im *= f;
  };
  for (int32_t i = 1; i <= Size; ++i) {
    const TMatrixElement* d = Diag[i];
    if (Complex) {
      // the pivot is the reciprocal of what is stored
      using A = TComplexArithmetic;
      const A::S product = A::Mul({re, im}, A::Reciprocal(A::Load(d)));
      re = product.Re;
      im = product.Im;
    } else {
      // Division multiplies by the pivot, because the diagonal stores reciprocals here too.
      re /= d->Real;
    }
    // An infinite pivot's product stays infinite: scaling it would never end.
    while (norm() >= 1e12 && std::isfinite(norm())) {
      scale(1e-12);
      e10 += 12;
    }
    while (norm() > 0.0 && norm() < 1e-12) {
      scale(1e12);
      e10 -= 12;
    }
  }
  if (norm() != 0.0 && std::isfinite(norm())) {
    while (norm() >= 10.0) {
      scale(0.1);
      ++e10;
    }
    while (norm() < 1.0) {
      scale(10.0);
      --e10;
    }
  }
  if (NumberOfInterchangesIsOdd) scale(-1.0);
  // The decimal exponent becomes a binary one. For 3e13, re is 3 and e10 is 13, so x is about
  // 43.185: 43 goes to the exponent and re is scaled by 2^0.185 to about 3.41.
  const double x = e10 * std::log(10.0) / std::log(2.0);
  const double whole = std::trunc(x);
  scale(std::pow(2.0, x - whole));
  const int32_t m = std::max(EngineMath::BinaryExponent(re), EngineMath::BinaryExponent(im));
  exponent = int32_t(whole) + m;
  mantissa = {EngineMath::ScaleByPowerOfTwo(-m, re), EngineMath::ScaleByPowerOfTwo(-m, im)};
  return Error;
}

int32_t TMatrixFrame::AddColumn(int32_t target, int32_t source) {
  if (target <= 0 || source <= 0 || target > ExtSize || source > ExtSize) return Error;
  const int32_t t = ExtToIntColMap[target], s = ExtToIntColMap[source];
  if (t == -1 || s == -1) return Error;
  PutFactorsInElements();
  EnsureLinked();
  try {
    // Both columns are sorted by row, so above only moves forward and one pass merges them. Rows
    // the target lacks are created in place, which calls for a new ordering. Unknown columns
    // change nothing.
    TMatrixElement** above = &FirstInCol[t];
    for (TMatrixElement* e = FirstInCol[s]; e; e = e->NextInCol) {
      while (*above && (*above)->Row < e->Row) above = &(*above)->NextInCol;
      TMatrixElement* dest = *above;
      if (!dest || dest->Row != e->Row) dest = CreateElement(e->Row, t, above, false);
      dest->Real += e->Real;
      dest->Imag += e->Imag;
    }
  } catch (const EFatalError&) {
    Error = rcOutOfMemory;
  }
  return Error;
}

int32_t TMatrixFrame::ZeroColumn(int32_t col) {
  if (col <= 0 || col > ExtSize) return Error;
  const int32_t c = ExtToIntColMap[col];
  if (c == -1) return Error;
  // Factors still in the plan go to the elements first; stored later, they would overwrite the
  // zeros. The elements themselves stay, so the structure and order hold.
  PutFactorsInElements();
  EnsureLinked();
  for (TMatrixElement* e = FirstInCol[c]; e; e = e->NextInCol) e->Real = e->Imag = 0.0;
  return Error;
}
