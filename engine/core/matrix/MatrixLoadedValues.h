#pragma once
// The element values the factor plan's factors were last computed from, in
// the element blocks' order. A left-looking refactor computes a column's
// factors from the values of that column and those before it only, so the
// columns before the first whose values changed would come out as the plan
// holds them already, bit for bit: the refactor starts at that column, and
// is skipped when nothing changed (a linear circuit at the same step and
// order). The values are compared by their bits, so that signed zeros and
// NaNs count as changes where they could change a result.
#include <bit>
#include <cstdint>

#include "HeapArray.h"
#include "TMatrixElement.h"

class TMatrixLoadedValues {
public:
  // Compares the values forEach visits (count of them) with the kept ones
  // and keeps the new ones. Answers the least column of a changed value
  // (1 when the plan holds no factors of the kept values of this kind),
  // none when all are the same. The caller factors from there and tells the
  // success with Matched.
  template <class ForEach>
  int32_t FirstChangedColumn(ForEach&& forEach, int64_t count, bool complex, int32_t none) {
    const bool same = Current && complex == Complex && count == Count;
    Current = false;
    if (!same) Resize(count, complex);
    int32_t first = none;
    uint64_t* re = Real.Data();
    uint64_t* im = Imag.Data();
    int64_t k = 0;
    if (complex) {
      forEach([&](const TMatrixElement* e) {
        const uint64_t r = std::bit_cast<uint64_t>(e->Real), i = std::bit_cast<uint64_t>(e->Imag);
        if (((r ^ re[k]) | (i ^ im[k])) != 0 && e->Col < first) first = e->Col;
        re[k] = r;
        im[k++] = i;
      });
    } else {
      forEach([&](const TMatrixElement* e) {
        const uint64_t r = std::bit_cast<uint64_t>(e->Real);
        if (r != re[k] && e->Col < first) first = e->Col;
        re[k++] = r;
      });
    }
    if (!same) return 1;
    Current = first == none;
    return first;
  }
  // As FirstChangedColumn where only the real values forEach visits can
  // differ from the kept ones; forEach calls f(element, its index among the
  // count). Answers -1, comparing nothing, where the kept values are not
  // those the plan's factors came from, or not of this kind.
  template <class ForEach>
  int32_t FirstChangedAmong(ForEach&& forEach, int64_t count, int32_t none) {
    if (!Current || Complex || count != Count) return -1;
    Current = false;
    int32_t first = none;
    uint64_t* re = Real.Data();
    forEach([&](const TMatrixElement* e, int64_t k) {
      const uint64_t r = std::bit_cast<uint64_t>(e->Real);
      if (r != re[k] && e->Col < first) first = e->Col;
      re[k] = r;
    });
    Current = first == none;
    return first;
  }
  // The plan now holds the factors of the values kept last.
  void Matched() { Current = true; }
  // The plan's factors no longer follow from the kept values.
  void Forget() { Current = false; }

private:
  // Count stays 0 until both arrays stand, should the memory run out.
  void Resize(int64_t count, bool complex) {
    Count = 0;
    Real.ResizeUninitialized(size_t(count));
    if (complex) Imag.ResizeUninitialized(size_t(count));
    else Imag.Free();
    Count = count;
    Complex = complex;
  }

  THeapArray<uint64_t> Real, Imag;
  int64_t Count = 0;
  bool Complex = false;
  bool Current = false;
};
