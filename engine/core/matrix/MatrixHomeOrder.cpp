// The matrix's home order (the circuit's own numbering, with the twin columns
// that Preorder swapped): where gmin is added, and where a fresh ordering
// starts from.
//
// Pivot exchanges follow the values of the load they are made on. An iterate
// far off the solution can lead the search off the diagonal, and that order
// stays while its pivots hold: had gmin gone to the pivots, it would from
// then on sit on couplings instead of node conductances, and the same load
// would give another matrix than before. The fill-ins of such an order stay
// with it too. Both are undone here.
#include <algorithm>

#include "EFatalError.h"
#include "ResultCodes.h"
#include "TMatrixFrame.h"
#include "runtime/EngineHeap.h"

void TMatrixFrame::KeepHomeOrder() {
  HomeRowAt.Resize(size_t(Size) + 1);
  HomeColAt.Resize(size_t(Size) + 1);
  HomeColOfRow.Resize(size_t(ExtSize) + 1);
  for (int32_t e = 0; e <= ExtSize; ++e) HomeColOfRow[e] = -1;
  for (int32_t i = 1; i <= Size; ++i) {
    HomeRowAt[i] = IntToExtRowMap[i];
    HomeColAt[i] = IntToExtColMap[i];
    HomeColOfRow[HomeRowAt[i]] = HomeColAt[i];
  }
  HomeInterchangesOdd = NumberOfInterchangesIsOdd;
  HomeSize = Size;
}

// The circuit's own elements on the home diagonal, from the element blocks:
// a fill-in there is there or not by the orders taken so far.
void TMatrixFrame::FindGminDiagonal() {
  GminDiagonal.Resize(size_t(HomeSize) + 1);
  int32_t count = 0;
  for (int32_t b = 0; b < BlockCount; ++b) {
    if (BlockHoldsFillins[b]) continue;
    const int32_t used = BlockSizes[b] - (b == ElementBlock ? ElementsRemaining : 0);
    for (TMatrixElement *e = Blocks[b], *end = e + used; e < end; ++e)
      if (HomeColOfRow[IntToExtRowMap[e->Row]] == IntToExtColMap[e->Col]) GminDiagonal[count++] = e;
  }
  GminDiagonalCount = count;
  GminDiagonalKey = StructureChanges;
}

void TMatrixFrame::AddGmin(double gmin) {
  if (gmin == 0.0) return;
  // (a gmin changes elements that are not varying ones)
  GminInElements = true;
  LoadFromKept = false;
  // Before any exchange the diagonal is the home one; equations added since
  // the home order was kept have no place in it.
  if (HomeSize == 0 || HomeSize != Size) {
    for (int32_t i = Size; i >= 1; --i)
      if (Diag[i]) Diag[i]->Real += gmin;
    return;
  }
  if (GminDiagonalKey != StructureChanges) {
    try {
      FindGminDiagonal();
    } catch (const EFatalError&) {
      Error = rcOutOfMemory;
      return;
    }
  }
  for (int32_t i = 0; i < GminDiagonalCount; ++i) GminDiagonal[i]->Real += gmin;
}

void TMatrixFrame::FreeFillinBlocks() {
  int32_t kept = 0, elementBlock = -1;
  for (int32_t b = 0; b < BlockCount; ++b) {
    if (BlockHoldsFillins[b]) {
      EngineFree(Blocks[b]);
      continue;
    }
    if (b == ElementBlock) elementBlock = kept;
    Blocks[kept] = Blocks[b];
    BlockSizes[kept] = BlockSizes[b];
    BlockHoldsFillins[kept++] = false;
  }
  BlockCount = kept;
  ElementBlock = elementBlock;
  FillinBlock = -1;
  NextFillin = nullptr;
  FillinsRemaining = 0;
  Fillins = 0;
  ++LayoutChanges;
}

void TMatrixFrame::OrderAfresh() {
  // Nothing was exchanged yet, or equations came after the home order was kept.
  if (!IsValid() || InPositions || HomeSize == 0 || HomeSize != Size) return;
  THeapArray<int32_t> rowTo, colTo;
  try {
    rowTo.Resize(size_t(Size) + 1);
    colTo.Resize(size_t(Size) + 1);
  } catch (const EFatalError&) {
    return;  // the present order stays; it is a sound one, only a costly one
  }
  PutFactorsInElements();
  for (int32_t i = 1; i <= Size; ++i) {
    rowTo[ExtToIntRowMap[HomeRowAt[i]]] = i;
    colTo[ExtToIntColMap[HomeColAt[i]]] = i;
  }
  FreeFillinBlocks();
  // Rows gathered in any order, walked from the last up, give sorted
  // columns; the columns then give sorted rows.
  for (int32_t i = 0; i <= Size; ++i) FirstInRow[i] = FirstInCol[i] = Diag[i] = nullptr;
  ForEachElement([&](TMatrixElement* e) {
    e->Row = rowTo[e->Row];
    e->Col = colTo[e->Col];
    e->NextInRow = FirstInRow[e->Row];
    FirstInRow[e->Row] = e;
  });
  for (int32_t row = Size; row >= 1; --row) {
    for (TMatrixElement* e = FirstInRow[row]; e; e = e->NextInRow) {
      e->NextInCol = FirstInCol[e->Col];
      FirstInCol[e->Col] = e;
      if (e->Row == e->Col) Diag[row] = e;
    }
  }
  LinkRows();
  for (int32_t i = 1; i <= Size; ++i) {
    IntToExtRowMap[i] = HomeRowAt[i];
    IntToExtColMap[i] = HomeColAt[i];
    ExtToIntRowMap[HomeRowAt[i]] = i;
    ExtToIntColMap[HomeColAt[i]] = i;
  }
  NumberOfInterchangesIsOdd = HomeInterchangesOdd;
  NeedsOrdering = true;
  OrderWhole = false;
  PlanValid = false;
  LinksPending = false;
  FactorsOnlyInPlan = false;
  ElementsHoldLoad = false;
  Factored = false;
  Loaded.Forget();
}
