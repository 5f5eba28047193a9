// The ordering's dense tail: the switch from the entry lists to dense
// storage, a step's elimination there, and what the searches read of it.
// The pivots, the fill-ins and every value come out as the entry lists would
// give them: each target is updated once per step with the same operation,
// and every choice the searches make depends on labels and positions only.
#include <algorithm>
#include <cstdint>

#include "EFatalError.h"
#include "MatrixArithmetic.h"
#include "TMatrixFrame.h"

namespace {

// The active part goes dense once it is at most this many rows and at least
// this dense. A tenth full, its packed updates already outrun the walks of
// the lists (a grid's ordering took a tenth less time than when it waited
// for a fifth); up to 1,600 rows the array (12 bytes a cell, 30 MiB) is no
// more than the plan takes over from it afterwards, so the peak of memory
// stays where the plan puts it (at 2,000 rows it rose).
constexpr int32_t MinDenseSize = 16;
constexpr int32_t MaxDenseSize = 1600;
constexpr double DenseFraction = 0.1;

// The bits set in a word, in a few operations: the builtin, without a
// target that has the instruction, calls a routine of the compiler's library.
int32_t BitCount(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return int32_t((x * 0x0101010101010101u) >> 56);
}

}  // namespace

bool TMatrixFrame::DenseWorthIt(int32_t step) {
  const int32_t m = Size - step + 1;
  if (m < MinDenseSize || m > MaxDenseSize || m % 8 != 0) return false;
  int64_t entries = 0;
  for (int32_t i = step; i <= Size; ++i) entries += MarkowitzRow[i] + 1;
  return double(entries) >= DenseFraction * double(m) * double(m);
}

// Moves the active part of the entry lists into dense storage; when the
// memory for it is not there the ordering goes on with the lists.
void TMatrixFrame::EnterDense(int32_t step) {
  TMatrixDenseTail& d = Dense;
  const int32_t m = Size - step + 1;
  const size_t cells = size_t(m) * size_t(m);
  try {
    d.M = m;
    d.Words = (m + 63) / 64;
    d.RowSlot.ResizeUninitialized(size_t(Size) + 2);
    d.ColSlot.ResizeUninitialized(size_t(Size) + 2);
    d.RowLabel.ResizeUninitialized(size_t(m));
    d.ColLabel.ResizeUninitialized(size_t(m));
    d.RowBits.Resize(size_t(m) * size_t(d.Words));
    d.ColBits.Resize(size_t(m) * size_t(d.Words));
    d.Re.Resize(cells);  // zero: a fill-in starts there
    if (Complex) d.Im.Resize(cells);
    d.Id.Resize(cells);
    d.LowerSlots.ResizeUninitialized(size_t(m));
    d.UpperSlots.ResizeUninitialized(size_t(m));
    d.LowerValues.ResizeUninitialized(size_t(m));
    d.UpperValues.ResizeUninitialized(size_t(m));
    d.LowerReals.ResizeUninitialized(size_t(m));
    d.RunFirst.ResizeUninitialized(size_t(m));
    d.RunLength.ResizeUninitialized(size_t(m));
    d.ColItems.ResizeUninitialized(size_t(m));
    if (Complex) d.ColIms.ResizeUninitialized(size_t(m));
    d.RowItems.ResizeUninitialized(size_t(m));
  } catch (const EFatalError&) {
    d.Free();
    return;
  }
  for (int32_t i = 0; i <= Size + 1; ++i) d.RowSlot[i] = d.ColSlot[i] = -1;
  for (int32_t k = 0; k < m; ++k) {
    d.RowLabel[k] = RowLabelAt[step + k];
    d.ColLabel[k] = ColLabelAt[step + k];
  }
  std::sort(d.RowLabel.Data(), d.RowLabel.Data() + m);
  std::sort(d.ColLabel.Data(), d.ColLabel.Data() + m);
  for (int32_t k = 0; k < m; ++k) {
    d.RowSlot[d.RowLabel[k]] = k;
    d.ColSlot[d.ColLabel[k]] = k;
  }
  for (int32_t cs = 0; cs < m; ++cs) {
    const int32_t label = d.ColLabel[cs];
    int32_t count;
    TMatrixValuedEntry* items = ActiveCol(label, count);
    uint64_t* colBits = d.ColBitsOf(cs);
    for (int32_t k = 0; k < count; ++k) {
      const int32_t rs = d.RowSlot[items[k].Label];
      const size_t cell = d.Cell(rs, cs);
      TMatrixDenseTail::Set(colBits, rs);
      TMatrixDenseTail::Set(d.RowBitsOf(rs), cs);
      d.Re[cell] = items[k].Re;
      if (Complex) d.Im[cell] = *ColEntries.ImOf(&items[k]);
      d.Id[cell] = items[k].Id + 1;
    }
    ColEntries.Close(label);
  }
  for (int32_t rs = 0; rs < m; ++rs) Entries.Close(d.RowLabel[rs]);
  d.On = true;
}

TMatrixValuedEntry* TMatrixFrame::DenseActiveCol(int32_t label, int32_t& count) {
  TMatrixDenseTail& d = Dense;
  const int32_t cs = d.ColSlot[label];
  TMatrixValuedEntry* items = d.ColItems.Data();
  count = 0;
  d.ForEachBit(d.ColBitsOf(cs), [&](int32_t rs) {
    const size_t cell = d.Cell(rs, cs);
    if (Complex) d.ColIms[count] = d.Im[cell];
    items[count++] = {d.RowLabel[rs], d.Id[cell] - 1, d.Re[cell]};
  });
  return items;
}

int32_t* TMatrixFrame::DenseActiveRow(int32_t label, int32_t& count) {
  TMatrixDenseTail& d = Dense;
  int32_t* items = d.RowItems.Data();
  count = 0;
  d.ForEachBit(d.RowBitsOf(d.RowSlot[label]), [&](int32_t cs) { items[count++] = d.ColLabel[cs]; });
  return items;
}

TMatrixElement* TMatrixFrame::DenseCurrentAt(int32_t rowLabel, int32_t colLabel) {
  TMatrixDenseTail& d = Dense;
  const int32_t rs = d.RowSlot[rowLabel], cs = d.ColSlot[colLabel];
  if (rs < 0 || cs < 0 || !TMatrixDenseTail::Has(d.ColBitsOf(cs), rs)) return nullptr;
  return DenseCurrent(d.Cell(rs, cs));
}

TMatrixElement* TMatrixFrame::DenseCurrent(size_t cell) {
  TMatrixElement* e = ElementOf(Dense.Id[cell] - 1);
  e->Real = Dense.Re[cell];
  if (Complex) e->Imag = Dense.Im[cell];
  return e;
}

void TMatrixFrame::PutDenseValuesInElements() {
  TMatrixDenseTail& d = Dense;
  for (int32_t cs = 0; cs < d.M; ++cs) {
    if (ColRetired[d.ColLabel[cs]]) continue;
    d.ForEachBit(d.ColBitsOf(cs), [&](int32_t rs) { DenseCurrent(d.Cell(rs, cs)); });
  }
}

// Once half the slots have retired, the active ones are packed down to the
// front of the arrays, so that a column's update stays within fewer cache
// lines. In place: a cell only ever moves to a lower index, and the cells
// are moved in ascending order.
void TMatrixFrame::PackDense(int32_t step) {
  TMatrixDenseTail& d = Dense;
  const int32_t active = Size - step + 1;
  if (active * 2 > d.M || active < MinDenseSize) return;
  int32_t* const newRow = d.LowerSlots.Data();  // (free between steps)
  int32_t* const newCol = d.UpperSlots.Data();
  int32_t rows = 0, cols = 0;
  for (int32_t s = 0; s < d.M; ++s) {
    newRow[s] = RowStates[d.RowLabel[s]] == RowRetired ? -1 : rows++;
    newCol[s] = ColRetired[d.ColLabel[s]] ? -1 : cols++;
  }
  if (rows != active || cols != active) return;
  const int32_t words = (active + 63) / 64;
  THeapArray<uint64_t> rowBits, colBits;
  try {
    rowBits.Resize(size_t(active) * size_t(words));
    colBits.Resize(size_t(active) * size_t(words));
  } catch (const EFatalError&) {
    return;  // packing only saves time: the slots stay as they are
  }
  for (int32_t cs = 0; cs < d.M; ++cs) {
    const int32_t to = newCol[cs];
    if (to < 0) continue;
    d.ForEachBit(d.ColBitsOf(cs), [&](int32_t rs) {
      TMatrixDenseTail::Set(colBits.Data() + size_t(to) * size_t(words), newRow[rs]);
      TMatrixDenseTail::Set(rowBits.Data() + size_t(newRow[rs]) * size_t(words), to);
    });
    const size_t from = d.Cell(0, cs), at = size_t(to) * size_t(active);
    for (int32_t rs = 0; rs < d.M; ++rs) {
      const int32_t r = newRow[rs];
      if (r < 0) continue;
      d.Re[at + size_t(r)] = d.Re[from + size_t(rs)];
      if (Complex) d.Im[at + size_t(r)] = d.Im[from + size_t(rs)];
      d.Id[at + size_t(r)] = d.Id[from + size_t(rs)];
    }
  }
  d.RowBits.Swap(rowBits);
  d.ColBits.Swap(colBits);
  // the labels move down in place too (a slot never moves up)
  for (int32_t s = 0; s < d.M; ++s) {
    const int32_t row = d.RowLabel[s], col = d.ColLabel[s];
    d.RowSlot[row] = newRow[s];
    d.ColSlot[col] = newCol[s];
    if (newRow[s] >= 0) d.RowLabel[newRow[s]] = row;
    if (newCol[s] >= 0) d.ColLabel[newCol[s]] = col;
  }
  d.M = active;
  d.Words = words;
}

// The dense arrays go to the plan, whose largest lists fit in their pages,
// or back to the heap.
void TMatrixFrame::LeaveDense(bool withPlan) {
  if (withPlan) {
    Plan.Reuse(Dense.Re);
    Plan.Reuse(Dense.Id);
    Plan.Reuse(Dense.Im);
  }
  Dense.Free();
}

template <class Kind>
void TMatrixFrame::EliminateDenseStep(TMatrixElement* pivot, int32_t step) {
  using S = typename Kind::S;
  LowerCount = UpperCount = 0;
  if (Kind::IsZero(Kind::Load(pivot))) {
    MatrixIsSingular(step);
    return;
  }
  Kind::Store(pivot, Kind::Reciprocal(Kind::Load(pivot)));
  const S pivotValue = Kind::Load(pivot);
  TMatrixDenseTail& d = Dense;
  double* const re = d.Re.Data();
  double* const im = d.Im.Data();
  auto load = [re, im](size_t cell) -> S {
    if constexpr (Kind::IsComplex) return {re[cell], im[cell]};
    else return re[cell];
  };
  auto store = [re, im](size_t cell, S v) {
    if constexpr (Kind::IsComplex) {
      re[cell] = v.Re;
      im[cell] = v.Im;
    } else {
      re[cell] = v;
    }
  };
  uint8_t* const rows = RowStates.Data();
  int32_t* const lowerSlots = d.LowerSlots.Data();
  int32_t* const upperSlots = d.UpperSlots.Data();
  TMatrixComplexValue* const lowerValues = d.LowerValues.Data();
  const int32_t pr = d.RowSlot[pivot->Row], pc = d.ColSlot[pivot->Col];
  uint64_t* const pivotRowBits = d.RowBitsOf(pr);
  uint64_t* const pivotColBits = d.ColBitsOf(pc);
  TMatrixDenseTail::Unset(pivotColBits, pr);
  TMatrixDenseTail::Unset(pivotRowBits, pc);
  // the lower values are final: into their elements, and kept for the step
  d.ForEachBit(pivotColBits, [&](int32_t rs) {
    const size_t cell = d.Cell(rs, pc);
    DenseCurrent(cell);
    Kind::In(lowerValues[LowerCount]) = load(cell);
    lowerSlots[LowerCount] = rs;
    const int32_t label = d.RowLabel[rs];
    rows[label] = RowLower;
    Lowers[LowerCount++] = label;
  });
  d.ForEachBit(pivotRowBits, [&](int32_t cs) {
    upperSlots[UpperCount] = cs;
    Uppers[UpperCount++] = d.ColLabel[cs];
  });
  ColRetired[pivot->Col] = 1;
  rows[pivot->Row] = RowRetired;
  // Every lower row takes the pivot row's pattern: the bits it gains are its
  // fill-ins. They are counted first, so that their elements come in one run
  // and their numbers in room made once, before any pattern changes.
  int32_t fills = 0;
  for (int32_t k = 0; k < LowerCount; ++k) {
    const uint64_t* bits = d.RowBitsOf(lowerSlots[k]);
    for (int32_t w = 0; w < d.Words; ++w) fills += BitCount(pivotRowBits[w] & ~bits[w]);
  }
  if (fills != 0) {
    TMatrixElement* run = TakeFillinRun(fills);
    for (int32_t k = 0; k < LowerCount; ++k) {
      const int32_t rs = lowerSlots[k];
      const int32_t rowLabel = d.RowLabel[rs];
      uint64_t* bits = d.RowBitsOf(rs);
      int32_t gainedCount = 0;
      for (int32_t w = 0; w < d.Words; ++w) {
        const uint64_t gained = pivotRowBits[w] & ~bits[w];
        bits[w] |= pivotRowBits[w];
        for (uint64_t b = gained; b; b &= b - 1) {
          const int32_t cs = w * 64 + __builtin_ctzll(b);
          const int32_t colLabel = d.ColLabel[cs];
          TMatrixElement* e = LinkFillin(NextFillinOf(run), rowLabel, colLabel);
          AddToCounts(MarkowitzCol.Data(), ColPosOf[colLabel], 1);
          d.Id[d.Cell(rs, cs)] = NumberFillin(e) + 1;
          TMatrixDenseTail::Set(d.ColBitsOf(cs), rs);
          ++gainedCount;
        }
      }
      if (gainedCount != 0) AddToCounts(MarkowitzRow.Data(), RowPosOf[rowLabel], gainedCount);
    }
  }
  for (int32_t k = 0; k < LowerCount; ++k) TMatrixDenseTail::Unset(d.RowBitsOf(lowerSlots[k]), pc);
  // (the slots come ascending)
  int32_t runs = 0;
  if constexpr (!Kind::IsComplex) {
    double* const reals = d.LowerReals.Data();
    for (int32_t k = 0; k < LowerCount; ++k) {
      reals[k] = lowerValues[k].Re;
      if (k == 0 || lowerSlots[k] != lowerSlots[k - 1] + 1) {
        d.RunFirst[runs] = k;
        d.RunLength[runs++] = 0;
      }
      ++d.RunLength[runs - 1];
    }
  }
  // Every upper is scaled, into its element too, before any column is
  // updated: the uppers' cells and numbers lie a column apart and their
  // elements anywhere, so that their misses overlap in one short pass
  // rather than each waiting between two columns' updates. (No update
  // reaches the pivot row.)
  TMatrixComplexValue* const upperValues = d.UpperValues.Data();
  for (int32_t u = 0; u < UpperCount; ++u) {
    const int32_t cs = upperSlots[u];
    const size_t upperCell = d.Cell(pr, cs);
    const S upperValue = Kind::Mul(load(upperCell), pivotValue);
    store(upperCell, upperValue);
    Kind::In(upperValues[u]) = upperValue;
    DenseCurrent(upperCell);
    TMatrixDenseTail::Unset(d.ColBitsOf(cs), pr);
  }
  // then the lowers of each upper's column
  for (int32_t u = 0; u < UpperCount; ++u) {
    const int32_t cs = upperSlots[u];
    const S upperValue = Kind::In(upperValues[u]);
    const size_t base = d.Cell(0, cs);
    if constexpr (!Kind::IsComplex) {
      const double* const reals = d.LowerReals.Data();
      for (int32_t r = 0; r < runs; ++r) {
        const int32_t first = d.RunFirst[r], length = d.RunLength[r];
        double* const cells = re + base + size_t(lowerSlots[first]);
        const double* const lowers = reals + first;
        for (int32_t i = 0; i < length; ++i) Kind::MulSub(cells[i], upperValue, lowers[i]);
      }
    } else {
      for (int32_t k = 0; k < LowerCount; ++k) {
        const size_t cell = base + size_t(lowerSlots[k]);
        S v = load(cell);
        Kind::MulSub(v, upperValue, Kind::In(lowerValues[k]));
        store(cell, v);
      }
    }
    // the searches read a diagonal's element
    const int32_t pos = ColPosOf[Uppers[u]];
    const int32_t diagRow = RowLabelAt[pos];
    if (rows[diagRow] == RowLower) DenseCurrent(d.Cell(d.RowSlot[diagRow], cs));
  }
  for (int32_t k = 0; k < LowerCount; ++k) rows[Lowers[k]] = RowActive;
}

template void TMatrixFrame::EliminateDenseStep<TRealArithmetic>(TMatrixElement*, int32_t);
template void TMatrixFrame::EliminateDenseStep<TComplexArithmetic>(TMatrixElement*, int32_t);
