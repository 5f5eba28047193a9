// The constant part of a load: the values that the stamps of a load's
// constant devices leave in the elements the other devices also stamp
// (the varying elements) and in all elements, so that a load with the same
// constant stamps starts from them instead of from zero and those stamps.
// Where the last factor's refactor was skipped, the elements still hold its
// load, and only the varying ones are set back; a refactor leaves its
// factors in the elements, and all are.
#include <algorithm>

#include "EFatalError.h"
#include "ResultCodes.h"
#include "TMatrixFrame.h"

void TMatrixFrame::NoteFetch(TMatrixElement* e) {
  if (FetchingConstant || !e || e == &TrashCan) return;
  ++VaryingFetchSerial;
  if (VaryingFetchCount == VaryingFetches.Size()) {
    // Repeats (a load that fetches its elements anew) do not grow the list for good.
    TMatrixElement** first = VaryingFetches.Data();
    std::sort(first, first + VaryingFetchCount);
    VaryingFetchCount = VaryingFetchesDistinct = size_t(std::unique(first, first + VaryingFetchCount) - first);
    if (VaryingFetchCount * 2 >= VaryingFetches.Size()) {
      THeapArray<TMatrixElement*> wider;
      wider.ResizeUninitialized(std::max<size_t>(256, VaryingFetches.Size() * 2));
      std::copy(first, first + VaryingFetchCount, wider.Data());
      VaryingFetches.Swap(wider);
    }
  }
  VaryingFetches[VaryingFetchCount++] = e;
}

void TMatrixFrame::ListVarying() {
  TMatrixElement** first = VaryingFetches.Data();
  std::sort(first, first + VaryingFetchCount);
  VaryingFetchCount = VaryingFetchesDistinct = size_t(std::unique(first, first + VaryingFetchCount) - first);
  VaryingCount = 0;
  if (Varying.Size() < VaryingFetchCount) Varying.ResizeUninitialized(VaryingFetchCount);
  int64_t index = 0;
  ForEachElement([&](TMatrixElement* e) {
    if (std::binary_search(first, first + VaryingFetchCount, e)) Varying[VaryingCount++] = {e, index, 0.0};
    ++index;
  });
  VaryingListLayout = Layout();
  VaryingListSerial = VaryingFetchSerial;
}

void TMatrixFrame::KeepConstantPart() {
  ConstantKept = KeptCompared = false;
  if (!IsValid()) return;
  try {
    if (VaryingListLayout != Layout() || VaryingListSerial != VaryingFetchSerial) ListVarying();
    if (KeptValues.Size() != size_t(Elements)) KeptValues.ResizeUninitialized(size_t(Elements));
  } catch (const EFatalError&) {
    VaryingListLayout = ~uint64_t(0);
    return;  // every load starts from a cleared matrix
  }
  double* kept = KeptValues.Data();
  size_t k = 0;
  ForEachElement([&](const TMatrixElement* e) { kept[k++] = e->Real; });
  for (size_t v = 0; v < VaryingCount; ++v) Varying[v].Constant = Varying[v].E->Real;
  ConstantKept = LoadFromKept = true;
  ElementsHoldLoad = false;
}

bool TMatrixFrame::RestoreConstantPart() {
  if (!ConstantKept || Complex || VaryingListLayout != Layout() || VaryingListSerial != VaryingFetchSerial)
    return false;
  if (ElementsHoldLoad) {
    for (size_t k = 0; k < VaryingCount; ++k) Varying[k].E->Real = Varying[k].Constant;
  } else {
    // a refactor, an ordering or a gmin left other values in them: all come back
    const double* kept = KeptValues.Data();
    size_t k = 0;
    ForEachElement([&](TMatrixElement* e) { e->Real = kept[k++]; });
  }
  TrashCan.Real = TrashCan.Imag = 0.0;
  FactorsOnlyInPlan = false;
  ElementsHoldLoad = GminInElements = false;
  LoadFromKept = true;
  Error = rcOk;
  Factored = false;
  SingularRow = SingularCol = 0;
  return true;
}
