#pragma once
// The last steps of an ordering on dense storage. Once the active part is
// dense enough, its pattern lies in bit rows and bit columns and its values
// in one column-major array, so that a step updates packed values in loops
// and finds its fill-ins a word at a time, where the entry lists would walk
// every entry of every column it updates.
//
// Slots number the active labels in ascending label order, so the lowest
// set bit of a bit row is its lowest column label, as the searches ask.
#include <cstdint>

#include "HeapArray.h"
#include "MatrixEntryLists.h"

struct TMatrixDenseTail {
  bool On = false;
  int32_t M = 0;                           // slots
  int32_t Words = 0;                       // 64-bit words per bit row or column
  THeapArray<int32_t> RowSlot, ColSlot;    // by label, -1 for a label outside
  THeapArray<int32_t> RowLabel, ColLabel;  // by slot
  THeapArray<uint64_t> RowBits, ColBits;   // Words per slot: the active pattern
  THeapArray<double> Re, Im;               // M * M, column-major; Im of a complex matrix only
  THeapArray<int32_t> Id;                  // M * M: the element's number, where there is one
  // what a step keeps of its lowers and uppers
  THeapArray<int32_t> LowerSlots, UpperSlots;
  THeapArray<TMatrixComplexValue> LowerValues, UpperValues;
  // A real step's lower values packed, and its lowers as runs of consecutive
  // slots (each its first lower and its length), which a column's update
  // takes in loops over adjacent cells, in vector registers.
  THeapArray<double> LowerReals;
  THeapArray<int32_t> RunFirst, RunLength;
  // the active column (row) a search asks for, as entries
  THeapArray<TMatrixValuedEntry> ColItems;
  THeapArray<double> ColIms;
  THeapArray<int32_t> RowItems;

  uint64_t* RowBitsOf(int32_t slot) { return RowBits.Data() + size_t(slot) * size_t(Words); }
  uint64_t* ColBitsOf(int32_t slot) { return ColBits.Data() + size_t(slot) * size_t(Words); }
  size_t Cell(int32_t rowSlot, int32_t colSlot) const { return size_t(colSlot) * size_t(M) + size_t(rowSlot); }
  static bool Has(const uint64_t* bits, int32_t slot) { return (bits[slot >> 6] >> (slot & 63)) & 1u; }
  static void Set(uint64_t* bits, int32_t slot) { bits[slot >> 6] |= uint64_t(1) << (slot & 63); }
  static void Unset(uint64_t* bits, int32_t slot) { bits[slot >> 6] &= ~(uint64_t(1) << (slot & 63)); }
  // f(slot) for every set bit, ascending
  template <class F>
  void ForEachBit(const uint64_t* bits, F&& f) const {
    for (int32_t w = 0; w < Words; ++w)
      for (uint64_t b = bits[w]; b; b &= b - 1) f(w * 64 + __builtin_ctzll(b));
  }
  void Free() {
    On = false;
    M = Words = 0;
    RowSlot.Free();
    ColSlot.Free();
    RowLabel.Free();
    ColLabel.Free();
    RowBits.Free();
    ColBits.Free();
    Re.Free();
    Im.Free();
    Id.Free();
    LowerSlots.Free();
    UpperSlots.Free();
    LowerValues.Free();
    UpperValues.Free();
    LowerReals.Free();
    RunFirst.Free();
    RunLength.Free();
    ColItems.Free();
    ColIms.Free();
    RowItems.Free();
  }
};
