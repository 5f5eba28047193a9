#pragma once
// The circuit matrix: sparse, real or complex, ordered by Markowitz pivoting
// with threshold tests on orthogonal linked lists, factored in place.
//
// The ordering (symbolic and numeric elimination together, since pivots are
// chosen on values) works on packed entry lists of the elements. Once an order stands, a
// flat operation list (TMatrixFactorPlan) is built from it, and refactor and
// solve run over flat arrays without allocating.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HeapArray.h"
#include "MatrixDenseTail.h"
#include "MatrixEntryLists.h"
#include "MatrixFactorPlan.h"
#include "MatrixLoadedValues.h"
#include "TAbstractMatrixFrame.h"

class TListingSink;

// Listing output of the matrix unit; the simulation sets it, reset clears it.
void SetMatrixListing(TListingSink* sink);
void ResetMatrixFrameUnit();
// For tests: an ordering takes every fill-in on its own, from the smallest
// blocks, instead of in runs counted beforehand from blocks of large pages;
// pivots, fill-ins and values must come out the same either way.
void SetMatrixFillinsOneAtATime(bool on);

class TMatrixFrame : public TAbstractMatrixFrame {
public:
  static constexpr uint32_t ValidMark = 0x772773;

  TMatrixFrame(int32_t size, int32_t& error, bool complex);
  ~TMatrixFrame() override;
  TMatrixFrame(const TMatrixFrame&) = delete;
  TMatrixFrame& operator=(const TMatrixFrame&) = delete;

  TMatrixElement* GetElement(int32_t row, int32_t col) override;
  void Clear() override;
  int32_t Factor(double unused) override;
  int32_t FactorGmin(double pivtol, double gmin) override;
  int32_t OrderAndFactor(int32_t& swapCount, double pivtol, double pivrel) override;
  int32_t OrderAndFactorGmin(double pivtol, double pivrel, double gmin) override;
  void SolveTransposed(double* rhs, double* irhs, double* spare, double* ispare) override;
  void SolveComplex(double* rhs, double* irhs, double* spare, double* ispare) override;
  void Solve(double* rhs, double* spare) override;
  int32_t GetSize() override { return ExtSize; }
  bool HasEquation(int32_t equation) override { return equation > 0 && InternalRow(equation) != -1; }
  int32_t Preorder() override;
  void WhereSingular(int32_t& row, int32_t& col) override;
  TMatrixElement* FindElement(int32_t row, int32_t col, bool create) override;
  int32_t Determinant(TComplex& mantissa, int32_t& exponent) override;
  int32_t AddColumn(int32_t target, int32_t source) override;
  int32_t ZeroColumn(int32_t col) override;
  int32_t GetError() override { return Error; }
  void Print(bool printReordered, bool data, bool header) override;
  void PrintToStrings(std::vector<std::string>& lines, bool printReordered, bool data, bool header) override;
  void OrderAfresh() override;
  void FetchConstantStamps(bool constant) override { FetchingConstant = constant; }
  void KeepConstantPart() override;
  bool RestoreConstantPart() override;

  // Read-only figures for callers that report on the matrix.
  bool IsValid() const { return IdentityMark == ValidMark; }
  bool IsComplex() const { return Complex; }
  bool IsFactored() const { return Factored; }
  bool NeedsReordering() const { return NeedsOrdering; }
  int32_t InternalSize() const { return Size; }
  int32_t ElementCount() const { return Elements; }
  int32_t FillinCount() const { return Fillins; }
  double RelativeThreshold() const { return RelThreshold; }
  double AbsoluteThreshold() const { return AbsThreshold; }
  char PivotSelectionMethod() const { return SelectionMethod; }
  // Internal index of an external row/column, -1 when never seen.
  int32_t InternalRow(int32_t extRow) const;
  int32_t InternalCol(int32_t extCol) const;

private:
  friend class TMatrixFactorPlan;

  // elements and index spaces
  bool Translate(int32_t& row, int32_t& col);
  void ExpandTranslationArrays(int32_t newSize);
  void EnlargeMatrix(int32_t newSize);
  TMatrixElement* FindInCol(int32_t row, int32_t col, bool create);
  TMatrixElement* CreateElement(int32_t row, int32_t col, TMatrixElement** above, bool fillin);
  TMatrixElement* TakeElement();
  // count fill-in elements in one run of a block
  TMatrixElement* TakeFillins(int32_t count);
  void ReserveFillins(int32_t count);
  // The run for count fill-ins a step counted, with room for their numbers
  // (none when they are taken one at a time), and the next fill-in of it.
  TMatrixElement* TakeFillinRun(int32_t count);
  TMatrixElement* NextFillinOf(TMatrixElement*& run) { return run ? run++ : TakeFillins(1); }
  // a block of at least count elements; count tells how many it holds
  TMatrixElement* NewBlock(int32_t& count, bool fillins);
  // Every element, in the order the blocks hold them (memory order).
  template <class F>
  void ForEachElement(F&& f) {
    for (int32_t b = 0; b < BlockCount; ++b) {
      TMatrixElement* block = Blocks[b];
      int32_t used = BlockSizes[b];
      if (b == ElementBlock) used -= ElementsRemaining;
      if (b == FillinBlock) used -= FillinsRemaining;
      for (int32_t k = 0; k < used; ++k) f(block + k);
    }
  }
  void LinkRows();
  void CreateInternalVectors();
  // home order, gmin diagonal and fresh orderings (MatrixHomeOrder.cpp)
  void KeepHomeOrder();
  void AddGmin(double gmin);
  void FindGminDiagonal();
  void FreeFillinBlocks();
  double Magnitude(const TMatrixElement* e) const {
    return Complex ? std::fabs(e->Real) + std::fabs(e->Imag) : std::fabs(e->Real);
  }

  // ordering and factoring
  int32_t OrderAndFactorImpl(double relThreshold, double absThreshold);
  int32_t FactorImpl();
  int32_t MatrixIsSingular(int32_t step);
  int32_t NoPivotLeft(int32_t step);
  // Markowitz ordering
  void CountMarkowitz(int32_t step);
  void MarkowitzProducts(int32_t step);
  TMatrixElement* SearchForPivot(int32_t step);
  TMatrixElement* SearchForSingleton(int32_t step);
  TMatrixElement* QuicklySearchDiagonal(int32_t step);
  TMatrixElement* SearchDiagonal(int32_t step);
  TMatrixElement* SearchEntireMatrix(int32_t step);
  double FindLargestInCol(TMatrixElement* e) const;
  double FindBiggestInColExclude(int32_t rowLabel, int32_t colLabel);
  double FindBiggestInColExclude(const TMatrixElement* e) { return FindBiggestInColExclude(e->Row, e->Col); }
  TMatrixValuedEntry* ActiveCol(int32_t label, int32_t& count);
  int32_t* ActiveRow(int32_t label, int32_t& count);
  static TMatrixValuedEntry* FirstExcept(TMatrixValuedEntry* items, int32_t count, int32_t except);
  static int32_t FirstExcept(const int32_t* labels, int32_t count, int32_t except);
  TMatrixElement* Current(TMatrixValuedEntry* entry);
  double Magnitude(const TMatrixValuedEntry* entry) {
    return Complex ? std::fabs(entry->Re) + std::fabs(*ImOf(entry)) : std::fabs(entry->Re);
  }
  // the imaginary part of a column entry, from the lists or from a dense column
  double* ImOf(const TMatrixValuedEntry* entry) {
    return Dense.On ? Dense.ColIms.Data() + (entry - Dense.ColItems.Data()) : ColEntries.ImOf(entry);
  }
  // A fill-in's number: the fill-ins an ordering makes lie in runs of the
  // fill-in blocks, numbered in the order they are taken, so a number maps to
  // its element through the run it falls in, not through a table entry.
  int32_t NumberFillin(TMatrixElement* e);
  // room for runs more runs and ids more numbers, so that numbering them can not fail
  void EnsureFillinRuns(int32_t runs, int32_t ids);
  TMatrixElement* ElementOf(int32_t id) const {
    if (id < TableIds) return ElementById[id];
    // from the run its chunk of numbers begins in (seldom the one it is in, when a run ends within it)
    int32_t k = RunOfChunk[(id - TableIds) >> ChunkBits];
    while (k + 1 < FillinRunCount && FillinRunFirst[k + 1] <= id) ++k;
    return FillinRunStart[k] + (id - FillinRunFirst[k]);
  }
  TMatrixElement* CurrentAt(int32_t rowLabel, int32_t colLabel);
  void PutActiveValuesInElements();
  TMatrixElement* FirstActiveInCol(int32_t col);
  TMatrixElement* FirstActiveInRow(int32_t row);
  TMatrixElement* FindAt(int32_t row, int32_t col);
  void ExchangeRowsAndCols(TMatrixElement* pivot, int32_t step);
  void RowExchange(int32_t row1, int32_t row2);
  void ColExchange(int32_t col1, int32_t col2);
  template <class Kind>
  void RowColElimination(TMatrixElement* pivot);
  template <class Kind>
  void EliminateStep(TMatrixElement* pivot, int32_t step);
  TMatrixElement* LinkFillin(TMatrixElement* e, int32_t row, int32_t col);
  void AddToCounts(int32_t* counts, int32_t pos, int32_t added);
  // the dense tail
  bool DenseWorthIt(int32_t step);
  void EnterDense(int32_t step);
  void LeaveDense(bool withPlan);
  void PackDense(int32_t step);
  template <class Kind>
  void EliminateDenseStep(TMatrixElement* pivot, int32_t step);
  TMatrixValuedEntry* DenseActiveCol(int32_t label, int32_t& count);
  int32_t* DenseActiveRow(int32_t label, int32_t& count);
  TMatrixElement* DenseCurrentAt(int32_t rowLabel, int32_t colLabel);
  TMatrixElement* DenseCurrent(size_t cell);
  void PutDenseValuesInElements();
  void BeginPositions(int32_t step);
  void BuildCandidateTrees(int32_t step);
  // (inlined into the walks over a step's lowers and uppers, which call them per position)
  [[gnu::always_inline]] inline void RefreshCandidate(int32_t pos);
  [[gnu::always_inline]] inline void RefreshCount(int32_t pos);
  void RefreshStep(int32_t step);
  void EndPositions(bool withPlan = false);
  void RelinkWithPlan(bool& changed);
  void EnsureLinked();
  void RelinkByWalk();
  bool BuildPlan();
  void SwapCols(TMatrixElement* twin1, TMatrixElement* twin2);
  int32_t CountTwins(int32_t col, TMatrixElement*& twin1, TMatrixElement*& twin2);
  void PrintLines(std::vector<std::string>& lines, bool printReordered, bool data, bool header);

  double AbsThreshold = 0.0;
  int32_t AllocatedSize = 0;
  int32_t AllocatedExtSize = 0;
  bool Complex = false;
  int32_t CurrentSize = 0;
  THeapArray<TMatrixElement*> Diag;
  int32_t Elements = 0;
  int32_t Error = 0;
  int32_t ExtSize = 0;
  THeapArray<int32_t> ExtToIntColMap;
  THeapArray<int32_t> ExtToIntRowMap;
  bool Factored = false;
  int32_t Fillins = 0;
  THeapArray<TMatrixElement*> FirstInCol;
  THeapArray<TMatrixElement*> FirstInRow;
  uint32_t IdentityMark = 0;
  bool InternalVectorsAllocated = false;
  THeapArray<int32_t> IntToExtColMap;
  THeapArray<int32_t> IntToExtRowMap;
  THeapArray<int32_t> MarkowitzRow;
  THeapArray<int32_t> MarkowitzCol;
  THeapArray<int32_t> MarkowitzProd;
  // During an ordering the elements keep the indices they had when it began
  // (their labels); an exchange only swaps which label sits at which
  // position. The linked lists are put into position order once the ordering
  // ends.
  bool InPositions = false;
  THeapArray<int32_t> RowLabelAt;
  THeapArray<int32_t> ColLabelAt;
  THeapArray<int32_t> RowPosOf;
  THeapArray<int32_t> ColPosOf;
  // Per label the entries of the active part of each row (column labels) and
  // column (elements and values) while ordering; what a step retires is
  // dropped when a walk meets it. The rows' linked lists keep every element
  // (in no order); all lists are rebuilt at the end, with the factor plan
  // (or from those rows when there is no plan or memory is short).
  // The column entries hold the values of the active part: an element's own
  // value is current only for the diagonals and for what a step retires, and
  // is brought up to date (Current) where an element is handed out.
  TMatrixLabelLists Entries;
  TMatrixValuedEntryLists ColEntries;
  // the active part once it is dense enough; the lists then hold nothing of it
  TMatrixDenseTail Dense;
  // The elements by the numbers the column entries give them: those the
  // ordering began with in a table (numbers below TableIds), its fill-ins by
  // runs, each its first number and its first element.
  THeapArray<TMatrixElement*> ElementById;
  int32_t ElementIds = 0;
  int32_t TableIds = 0;
  THeapArray<int32_t> FillinRunFirst;
  THeapArray<TMatrixElement*> FillinRunStart;
  int32_t FillinRunCount = 0;
  TMatrixElement* FillinRunNext = nullptr;  // the element that would go on the last run
  // by chunk of 2^ChunkBits fill-in numbers, the run its first lies in
  static constexpr int32_t ChunkBits = 8;
  THeapArray<int32_t> RunOfChunk;
  // What a walk down a column asks of a row label, in one byte per label so
  // that the walks find it in the cache: active, below the current step's
  // pivot (a lower, marked so by the dense tail's steps), or retired.
  enum : uint8_t { RowActive = 0, RowLower = 1, RowRetired = 2 };
  THeapArray<uint8_t> RowStates;
  // by label: one past a lower's index in the step's lowers, 0 for any other row
  THeapArray<int32_t> LowerAt;
  // by the index of a lower: a complex matrix's value
  THeapArray<TMatrixComplexValue> LowerValues;
  // by one past the index of a lower (0 a dummy, for the rows that are no
  // lower): its real value, and the last upper whose column update reached it
  THeapArray<double> LowerReals;
  THeapArray<int32_t> LowerHits;
  // by the index of a lower: the fill-ins the step made in its row so far
  THeapArray<int32_t> LowerFills;
  // the step's fill-ins (the lower's index and the column label), which go
  // to their rows' entries once the walk of the columns is done
  struct TStepFills {
    struct TFill {
      int32_t Lower, Col;
    };
    THeapArray<TFill> Items;
    THeapArray<int32_t> Cols;
    size_t Count = 0;
    // room for extra more, so that the pushes that follow cannot fail
    void Reserve(int32_t extra) {
      if (Count + size_t(extra) > Items.Size()) Items.ResizeUninitialized((Count + size_t(extra)) * 2 + 256);
    }
    void Push(int32_t lower, int32_t col) { Items[Count++] = {lower, col}; }
    // The column labels grouped by lower, lower 0's first, from the counts
    // of each lower's fill-ins (in the order each lower's were made).
    int32_t* Grouped(const int32_t* counts, int32_t lowers) {
      if (Cols.Size() < Items.Size()) Cols.ResizeUninitialized(Items.Size());
      if (Starts.Size() < size_t(lowers) + 1) Starts.ResizeUninitialized(size_t(lowers) * 2 + 64);
      int32_t at = 0;
      for (int32_t k = 0; k < lowers; ++k) {
        Starts[k] = at;
        at += counts[k];
      }
      for (size_t k = 0; k < Count; ++k) Cols[Starts[Items[k].Lower]++] = Items[k].Col;
      return Cols.Data();
    }
    void Clear() { Count = 0; }

  private:
    THeapArray<int32_t> Starts;
  } StepFills;
  THeapArray<uint8_t> ColRetired;
  int32_t HitSerial = 0;
  // the row (column) labels of the elements below (right of) the current step's pivot
  THeapArray<int32_t> Lowers;
  THeapArray<int32_t> Uppers;
  // What the steps of an ordering from the first make of the factors: by
  // position the lowers and the uppers of its step, by column label how many
  // steps had it as an upper; these are the plan's counts.
  THeapArray<int32_t> LowersAt, UppersAt, UpperSteps;
  bool CountedBySteps = false;
  void CountFactorEntries(int32_t step);
  int32_t LowerCount = 0;
  int32_t UpperCount = 0;
  THeapArray<TMatrixElement*> Scratch;
  // by label, the smallest nonzero magnitude of each row and column of the
  // active part as an ordering found it, and the largest of them all
  THeapArray<double> RowSmallest, ColSmallest;
  double ActiveLargest = 0.0;
  // Minimum trees over the positions, so that the searches find the next
  // candidate in their scan order without walking the whole product array:
  // the product of a usable diagonal (else the largest int), and whether the
  // product is zero (0) or not (1). A position leaves them with its step, so
  // the root holds the least product of the active part.
  THeapArray<int32_t> DiagTree;
  THeapArray<int32_t> ZeroTree;
  int32_t TreeBase = 0;
  // by position, while a step's candidates are refreshed: an upper's column (1), also a lower's row (2)
  THeapArray<uint8_t> UpperMarks;
  int32_t MaxRowCountInLowerTri = -1;
  bool NeedsOrdering = true;
  // The order in force came whole out of an ordering, so its structure holds
  // every fill-in that order needs: not so after one that stopped part way
  // (singular, out of memory), whose remaining steps made none. Only a whole
  // order is kept on the plan, which cannot make them.
  bool OrderWhole = false;
  bool NumberOfInterchangesIsOdd = false;
  int32_t PivotsOriginalCol = 0;
  int32_t PivotsOriginalRow = 0;
  char SelectionMethod = 0;
  bool PreviousMatrixWasComplex = false;
  double RelThreshold = 1e-3;
  bool Reordered = false;
  bool RowsLinked = false;
  int32_t SingularCol = 0;
  int32_t SingularRow = 0;
  int32_t Singletons = 0;
  int32_t Size = 0;
  TMatrixElement TrashCan{};
  // element pools: blocks are kept until the matrix dies
  THeapArray<TMatrixElement*> Blocks;
  THeapArray<int32_t> BlockSizes;
  int32_t BlockCount = 0;
  int32_t ElementBlock = -1;  // the blocks elements and fill-ins are taken from
  int32_t FillinBlock = -1;
  TMatrixElement* NextElement = nullptr;
  int32_t ElementsRemaining = 0;
  TMatrixElement* NextFillin = nullptr;
  int32_t FillinsRemaining = 0;

  // The order before the first pivot exchange, which is the circuit's own
  // (with the twin columns Preorder swapped): by internal index the external
  // row and column. Its diagonal takes gmin whatever order the pivots took
  // since, so the matrix a load and a gmin give does not depend on where
  // earlier iterates led the pivot search; a fresh ordering starts from it.
  THeapArray<int32_t> HomeRowAt, HomeColAt;
  THeapArray<int32_t> HomeColOfRow;  // by external row, -1 for none
  int32_t HomeSize = 0;              // 0: no exchange yet, the present order is the home one
  bool HomeInterchangesOdd = false;
  // the circuit's elements on the home diagonal, found again when elements were made
  THeapArray<TMatrixElement*> GminDiagonal;
  int32_t GminDiagonalCount = 0;
  uint64_t GminDiagonalKey = ~uint64_t(0);
  uint64_t StructureChanges = 0;  // elements made
  THeapArray<uint8_t> BlockHoldsFillins;

  // flat refactor/solve over the current order; rebuilt after each ordering
  TMatrixFactorPlan Plan;
  bool PlanValid = false;
  // The linked lists are not set yet and follow from the plan (EnsureLinked).
  bool LinksPending = false;
  // What the plan's factors were computed from, to refactor from the first
  // column that changed, or not at all. A skipped refactor leaves the loaded values in the elements and
  // the factors in the plan only; what reads or changes the elements through
  // the frame puts the factors there first, as a refactor would have left them.
  TMatrixLoadedValues Loaded;
  bool FactorsOnlyInPlan = false;
  bool FactorsInPlanAreComplex = false;
  // the least column whose values changed since the last refactor, Size + 1 when none did
  int32_t FirstChangedColumn();
  void PutFactorsInElements();

  // The constant part of the load (MatrixConstantPart.cpp). The elements
  // fetched outside FetchConstantStamps (repeats included until listed), and
  // the varying ones in memory order with their index there and the value
  // the constant stamps left in them, listed for one layout of the blocks.
  void NoteFetch(TMatrixElement* e);
  void ListVarying();
  uint64_t Layout() const { return LayoutChanges; }
  struct TVaryingElement {
    TMatrixElement* E;
    int64_t Index;
    double Constant;
  };
  bool FetchingConstant = false;
  THeapArray<TMatrixElement*> VaryingFetches;
  size_t VaryingFetchCount = 0;
  size_t VaryingFetchesDistinct = 0;  // the first ones, sorted and without repeats
  uint64_t VaryingFetchSerial = 0;
  THeapArray<TVaryingElement> Varying;
  size_t VaryingCount = 0;
  uint64_t VaryingListLayout = ~uint64_t(0), VaryingListSerial = ~uint64_t(0);
  uint64_t LayoutChanges = 0;  // blocks or their used counts changed: memory indices moved
  // every element's value after the constant stamps, in memory order
  THeapArray<double> KeptValues;
  bool ConstantKept = false;
  // The elements hold the last factored load as it was loaded (its
  // refactor was skipped, and no gmin was added), so that only the varying
  // ones need their kept values back.
  bool ElementsHoldLoad = false;
  bool GminInElements = false;
  // This load began from the kept constant part, and so did the one whose
  // values the last factor compared (they differ from it in the varying
  // elements only).
  bool LoadFromKept = false;
  bool KeptCompared = false;
};
