#pragma once
// The numeric half of the matrix: a flat operation list derived from a
// finished pivot order. Refactor scatters each column from the elements into
// a dense work vector, applies the updates of the earlier columns from packed
// arrays, and writes the factors back into the elements (they are factored
// in place); solves run on the packed factors only. Nothing here allocates
// after Build.
#include <cstddef>
#include <cstdint>

#include "HeapArray.h"
#include "MatrixArithmetic.h"

class TMatrixFrame;

class TMatrixFactorPlan {
public:
  // Derives the lists from the frame's current (ordered) structure and takes
  // the factor values the elements hold. Throws EFatalError when out of memory.
  void Build(TMatrixFrame& frame);
  // Build in steps, for a pass that visits every element anyway: BeginCounts,
  // Count for each element, EndCounts, Place for each element with the
  // columns walked from the last down and each column's rows ascending (it
  // takes the factor values of the kind given to BeginCounts), then Finish.
  // Only BeginCounts and EndCounts allocate.
  void BeginCounts(int32_t n, bool complex);
  // Memory of an array done with, for EndCounts to build the largest lists
  // in (its pages are touched already); what it does not use it frees.
  template <class U>
  void Reuse(THeapArray<U>& from) {
    if (from.Empty()) return;
    if (SpareCount == MaxSpares) from.Free();
    else Spares[SpareCount++].TakeOver(from);
  }
  void Count(int32_t row, int32_t col) {
    if (row < col) {
      ++UStart[col + 1];
      ++RStart[row + 1];
    } else if (row > col) {
      ++LStart[col + 1];
    }
  }
  // In place of Count for every element: the counts of a position, its
  // column's entries below and above the diagonal and its row's right of it.
  void SetCounts(int32_t pos, int32_t below, int32_t above, int32_t right) {
    LStart[pos + 1] = below;
    UStart[pos + 1] = above;
    RStart[pos + 1] = right;
  }
  void EndCounts();
  void Place(TMatrixElement* e, int32_t row, int32_t col) {
    if (row < col) {
      const int32_t q = UNext[col]++;
      const int32_t at = --RNext[row];  // columns come descending: the row fills from its end
      URow[q] = row;
      UElem[q] = e;
      UPos[q] = at;
      RCol[at] = col;
      if (PlacedComplex) RValC[at] = {e->Real, e->Imag};
      else RVal[at] = e->Real;
    } else if (row > col) {
      const int32_t p = LNext[col]++;
      LRow[p] = row;
      LElem[p] = e;
      if (PlacedComplex) LValC[p] = {e->Real, e->Imag};
      else LVal[p] = e->Real;
    }
  }
  // Or, in place of Place: Put for each element in any order after
  // EndCounts, then Arrange, which sorts each column by row and takes the
  // values, then Finish. Neither allocates. (A real plan takes the values
  // here, where the element is read anyway, rather than from the elements
  // all over the blocks in the order of the sorted columns: below the
  // diagonal always, above it when a spare holds them.)
  void Put(TMatrixElement* e, int32_t row, int32_t col) {
    if (row < col) {
      const int32_t q = UNext[col]++;
      URow[q] = row;
      UElem[q] = e;
      if (UpperValuesPut) UValues[q] = e->Real;
    } else if (row > col) {
      const int32_t p = LNext[col]++;
      LRow[p] = row;
      LElem[p] = e;
      if (LowerValuesPut) LVal[p] = e->Real;
    } else {
      DElem[col] = e;
    }
  }
  void Arrange();
  void Finish(TMatrixFrame& frame);
  // link(e, row, col) for every element of the plan, the columns from the
  // last down and each column's rows descending: linked lists built front
  // first from these come out sorted.
  template <class Link>
  void ForEachFromLast(Link&& link) const;
  // Takes the factor values from the elements again (the structure is unchanged).
  void LoadFactors(bool complex);
  // Writes the packed factors into the elements, as the last factor left them.
  void StoreFactors(bool complex);

  // Left-looking refactor from column first on (the factors of the columns
  // before stand, and go into their elements as a refactor leaves them); 0
  // on success, else the internal step of a zero pivot.
  int32_t FactorReal(int32_t first);
  int32_t FactorComplex(int32_t first);
  // The factor of an ordering that keeps this order: the steps from the
  // first are taken while each pivot is larger than relThreshold times the
  // largest below it. Answers the first step whose pivot is not, N + 1 when
  // all were (the factors stand, in the plan and the elements), -1 when the
  // plan lacks a diagonal. From a step that fails on, the elements hold what
  // the steps before leave of them, as the ordering's own elimination would.
  int32_t FactorWhilePivotsHold(double relThreshold, bool complex);

  // Vectors are indexed by external equation number; solution replaces rhs.
  void SolveReal(double* rhs);
  void SolveComplex(double* rhs, double* irhs);
  void SolveComplexTransposed(double* rhs, double* irhs);

  // Entries of L and U together, diagonal included.
  int64_t NonZeros() const { return N == 0 ? 0 : int64_t(N) + LStart[N + 1] + UStart[N + 1]; }

private:
  template <class Kind>
  int32_t FactorImpl(int32_t first);
  template <class Kind>
  void EliminateColumn(int32_t j, int32_t until);
  template <class Kind>
  void StoreLowers(int32_t j);
  template <class Kind>
  int32_t FactorWhilePivotsHoldImpl(double relThreshold);
  template <class Kind>
  void LoadImpl();
  template <class Kind>
  void StoreImpl(int32_t firstCol, int32_t lastCol);
  template <class Kind>
  void SolveImpl(double* rhs, double* irhs);
  template <class Kind>
  void SolveTransposedImpl(double* rhs, double* irhs);
  void EnsureComplexStorage();
  template <class T>
  void SizeFromSpare(THeapArray<T>& array, std::size_t count, bool nearest = false);
  // (values, when not nil, move with their entries)
  void SortByRow(int32_t* rows, TMatrixElement** elems, double* values, int32_t count);

  friend struct TRealKind;
  friend struct TComplexKind;

  int32_t N = 0;
  bool PlacedComplex = false;  // the kind of values Place takes
  THeapArray<int32_t> RowExt;  // internal -> external row
  THeapArray<int32_t> ColExt;  // internal -> external column
  THeapArray<TMatrixElement*> DElem;
  // The four index lists lie in one array (Indices), each a part of it, so
  // that they fit together in the memory of one spare: one to each, the
  // spares the ordering leaves were too large for them and too small for
  // the wide lists, and what a list found no spare for the system cleared
  // afresh.
  struct TIndexPart {
    int32_t* Items = nullptr;
    std::size_t Count = 0;
    int32_t& operator[](std::size_t i) { return Items[i]; }
    const int32_t& operator[](std::size_t i) const { return Items[i]; }
    int32_t* Data() { return Items; }
    const int32_t* Data() const { return Items; }
    std::size_t Size() const { return Count; }
  };
  THeapArray<int32_t> Indices;
  // Column j above the diagonal: rows k < j ascending, UStart[j] .. UStart[j+1].
  THeapArray<int32_t> UStart;
  TIndexPart URow;
  TIndexPart UPos;  // where the entry sits in the row-wise copy
  THeapArray<TMatrixElement*> UElem;
  // Column j below the diagonal: rows ascending, LStart[j] .. LStart[j+1].
  THeapArray<int32_t> LStart;
  TIndexPart LRow;
  THeapArray<TMatrixElement*> LElem;
  // Row i right of the diagonal, columns ascending: RStart[i] .. RStart[i+1].
  THeapArray<int32_t> RStart;
  TIndexPart RCol;
  // where Place puts the next entry of a column (U, L) or row (R)
  THeapArray<int32_t> UNext, LNext, RNext;
  // room for sorting the longest column part, for Arrange
  struct TRowEntry {
    int32_t Row;
    TMatrixElement* E;
    double V;
  };
  THeapArray<TRowEntry> SortRoom;
  // Between EndCounts and Arrange of a real plan, in the memory of a spare
  // the lists left over: the values above the diagonal by their place in
  // the columns, put with their entries (those below go to LVal).
  THeapArray<double> UValues;
  bool LowerValuesPut = false, UpperValuesPut = false;
  // the entries from which the values are put so: fewer, the elements (some
  // 40 bytes each) lie in the cache, where reading them again costs less
  // than carrying the values through the sorts (a ladder's plan took longer)
  static constexpr int64_t ValuesPutFrom = 64 << 10;
  // the length from which a column part is sorted by the bytes of its rows
  static constexpr int32_t RadixFrom = 64;
  // packed factors and the work vector, real and complex
  THeapArray<double> DInv, LVal, RVal, Work;
  THeapArray<TMatrixComplexValue> DInvC, LValC, RValC, WorkC;
  static constexpr int32_t MaxSpares = 8;
  THeapArray<unsigned char> Spares[MaxSpares];
  int32_t SpareCount = 0;
};

template <class Link>
void TMatrixFactorPlan::ForEachFromLast(Link&& link) const {
  for (int32_t col = N; col >= 1; --col) {
    for (int32_t p = LStart[col + 1] - 1; p >= LStart[col]; --p) link(LElem[p], LRow[p], col);
    if (DElem[col]) link(DElem[col], col, col);
    for (int32_t q = UStart[col + 1] - 1; q >= UStart[col]; --q) link(UElem[q], URow[q], col);
  }
}
