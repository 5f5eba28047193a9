#pragma once
// What the one-bit storage elements share: the next-state functions, the
// tagged frame of their stored inputs and output, the actions on the
// output, the asynchronous set/reset table and the edge delays.
//
// Connections: the data-like inputs, then clk (or enable), set, reset, out,
// Nout. Parameters: a latch's data delay first, then the clock (or enable)
// delay, set_delay, reset_delay, ic, rise_delay, fall_delay, the data-like
// load, the clock (or enable) load, set_load, reset_load. Tags: a latch's
// stored data-like inputs, then clock (or enable), set, reset, output.
#include <cstdint>

#include "TCodeModelData.h"

namespace dstore {
// The next output from the data-like input states and the previous output.
using TNextState = int32_t (*)(const int32_t* in, int32_t q0);
int32_t NextD(const int32_t* in, int32_t q0);
int32_t NextJK(const int32_t* in, int32_t q0);
int32_t NextSR(const int32_t* in, int32_t q0);
int32_t NextT(const int32_t* in, int32_t q0);

struct TStorageRow {
  int32_t dataInputs;  // 1 or 2
  TNextState next;
  TNextState initial;  // latches: the output an enabled latch takes at the operating point
};

class TStorage {
public:
  // Allocates or fetches the tags and stores this call's inputs; false when
  // the instance has no state.
  TStorage(TCodeModelPrivate* call, const TStorageRow& row, bool latch);
  bool Ok() const { return ok; }

  // The control (clock or enable), set and reset lines, now and at the
  // previous time point; the stored data-like inputs of a latch.
  int32_t control = 0, control0 = 0, set = 0, set0 = 0, reset = 0, reset0 = 0;
  int32_t data[2] = {}, data0[2] = {};
  int32_t Q0() const { return *q0; }
  bool DataChanged() const;
  int32_t Param(int32_t k) const;  // k counted from the clock delay
  double Delay(int32_t k) const;

  // The operating point: ic, overridden by an enabled latch and by set and reset.
  void Initial();
  void Hold();
  void Post(int32_t v, double delay);
  // Posts v unless it is the previous output.
  void PostChange(int32_t v, double delay);
  // The rows for a change of set or reset; false when neither changed.
  // A latch follows its data where a flip-flop holds (follow >= 0 is the
  // latch's next output) and takes an UNKNOWN line as ZERO.
  bool SetOrReset(int32_t follow);
  // The edge delays of a change of the output and the outputs' strength.
  void Finish();

private:
  TCodeModelPrivate* call;
  const TStorageRow& row;
  bool latch;
  int32_t* q = nullptr;
  int32_t* q0 = nullptr;
  bool ok = false;
  int32_t Conn(int32_t k) const { return row.dataInputs + k; }  // 0 control, 1 set, 2 reset, 3 out, 4 Nout
};

// Parameter positions counted from the clock (or enable) delay.
enum : int32_t {
  kDataDelay = -1,
  kControlDelay,
  kSetDelay,
  kResetDelay,
  kIc,
  kRiseDelay,
  kFallDelay,
  kDataLoad,
  kControlLoad,
  kSetLoad,
  kResetLoad
};
}  // namespace dstore
