// The edge-triggered flip-flops: one decision routine over a row giving the
// data-like inputs and the next-state function applied at a rising clock.
#include "CodeModelFunctions.h"
#include "DigitalKit.h"
#include "DigitalStorage.h"

namespace {
using namespace dkit;
using dstore::TStorageRow;

constexpr TStorageRow kFlipFlops[] = {
    {1, dstore::NextD, nullptr},   // d_dff: data
    {2, dstore::NextJK, nullptr},  // d_jkff: j, k
    {2, dstore::NextSR, nullptr},  // d_srff: s, r
    {1, dstore::NextT, nullptr},   // d_tff: t
};
}  // namespace

template <int32_t Row>
void cm_d_flipflop(TCodeModelPrivate* call) {
  const TStorageRow& row = kFlipFlops[Row];
  dstore::TStorage ff(call, row, false);
  if (!ff.Ok()) return;
  if (call->time == 0.0) {
    ff.Initial();
  } else if (!ff.SetOrReset(-1)) {
    // Only a change of the clock to ONE, with set and reset released, clocks.
    if (ff.control == ff.control0 || ff.reset == kOne || ff.set == kOne || ff.control != kOne) {
      ff.Hold();
    } else {
      int32_t in[2] = {};
      for (int32_t k = 0; k < row.dataInputs; ++k) in[k] = State(call, k);
      ff.PostChange(row.next(in, ff.Q0()), ff.Delay(dstore::kControlDelay));
    }
  }
  ff.Finish();
}
template void cm_d_flipflop<kFlipFlopD>(TCodeModelPrivate*);
template void cm_d_flipflop<kFlipFlopJK>(TCodeModelPrivate*);
template void cm_d_flipflop<kFlipFlopSR>(TCodeModelPrivate*);
template void cm_d_flipflop<kFlipFlopT>(TCodeModelPrivate*);
