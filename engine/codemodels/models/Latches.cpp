// The level-sensitive latches: one decision routine over a row giving the
// data-like inputs and the output an enabled latch passes on.
#include "CodeModelFunctions.h"
#include "DigitalKit.h"
#include "DigitalStorage.h"

namespace {
using namespace dkit;
using dstore::TStorageRow;

// At the operating point an enabled sr latch takes only a definite set or reset.
int32_t InitialSR(const int32_t* in, int32_t q0) {
  const int32_t v = dstore::NextSR(in, q0);
  return v == kUnknown ? q0 : v;
}

constexpr TStorageRow kLatches[] = {
    {1, dstore::NextD, dstore::NextD},  // d_dlatch: data
    {2, dstore::NextSR, InitialSR},     // d_srlatch: s, r
};
}  // namespace

template <int32_t Row>
void cm_d_latch(TCodeModelPrivate* call) {
  const TStorageRow& row = kLatches[Row];
  dstore::TStorage latch(call, row, true);
  if (!latch.Ok()) return;
  const int32_t v = row.next(latch.data, latch.Q0());
  const bool forced = latch.reset == kOne || latch.set == kOne;
  if (call->time == 0.0) {
    latch.Initial();
  } else if (latch.set == latch.set0 && latch.reset == latch.reset0 && (latch.control == latch.control0 || forced)) {
    if (!latch.DataChanged() || forced || latch.control != kOne) latch.Hold();
    else latch.PostChange(v, latch.Delay(dstore::kDataDelay));
  } else if (!latch.SetOrReset(v)) {
    if (latch.control == kOne) latch.PostChange(v, latch.Delay(dstore::kControlDelay));
    else latch.Hold();
  }
  latch.Finish();
}
template void cm_d_latch<kLatchD>(TCodeModelPrivate*);
template void cm_d_latch<kLatchSR>(TCodeModelPrivate*);
