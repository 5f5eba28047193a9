#pragma once
// The element values the factor plan's factors were last computed from, in
// the element blocks' order. A refactor of the very same values (a linear
// circuit at the same step and order, the second Newton iteration of a
// linear system) would compute the factors the plan holds already, bit for
// bit, so it can be skipped; the values are compared by their bits, so that
// signed zeros and NaNs count as changes where they could change a result.
#include <bit>
#include <cstdint>

#include "HeapArray.h"
#include "TMatrixElement.h"

class TMatrixLoadedValues {
public:
  // Compares the values forEach visits (count of them) with the kept ones
  // and keeps the new ones. True when they are all the same and the plan
  // holds their factors of this kind; the caller factors otherwise and
  // tells the success with Matched.
  template <class ForEach>
  bool Unchanged(ForEach&& forEach, int64_t count, bool complex) {
    bool same = Current && complex == Complex && count == Count;
    Current = false;
    if (!same) Resize(count, complex);
    uint64_t changed = same ? 0 : 1;
    uint64_t* re = Real.Data();
    uint64_t* im = Imag.Data();
    int64_t k = 0;
    if (complex) {
      forEach([&](const TMatrixElement* e) {
        const uint64_t r = std::bit_cast<uint64_t>(e->Real), i = std::bit_cast<uint64_t>(e->Imag);
        changed |= (r ^ re[k]) | (i ^ im[k]);
        re[k] = r;
        im[k++] = i;
      });
    } else {
      forEach([&](const TMatrixElement* e) {
        const uint64_t r = std::bit_cast<uint64_t>(e->Real);
        changed |= r ^ re[k];
        re[k++] = r;
      });
    }
    Current = changed == 0;
    return Current;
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
