/*
 * Works out the next output of a one-bit storage element and posts it, for clocked and
 * level-enabled elements alike. The constructor captures the lines now and at the previous time
 * point, and the caller must check Ok() before going on. It then uses Initial at time zero, or
 * SetOrReset, Hold and PostChange later; these settle the stored output and a base delay. Finish
 * comes last, because it compares the new output with the previous one to add the edge delay.
 */
#include "DigitalStorage.h"

#include "CodeModelFunctions.h"
#include "DigitalKit.h"

namespace dstore {
using namespace dkit;

int32_t NextD(const int32_t* in, int32_t) { return in[0]; }

// Both inputs ONE toggle the local copy of q0, and both ZERO keep it. An UNKNOWN input gives
// UNKNOWN whatever the other one is.
int32_t NextJK(const int32_t* in, int32_t q0) {
  const int32_t j = in[0], k = in[1];
  if (j == kUnknown || k == kUnknown) return kUnknown;
  if (j == kZero) return k == kZero ? q0 : kZero;
  if (k == kZero) return kOne;
  ToggleDigitalState(q0);
  return q0;
}

int32_t NextSR(const int32_t* in, int32_t q0) {
  const int32_t s = in[0], r = in[1];
  if (s == kZero && r == kZero) return q0;
  if (s == kZero && r == kOne) return kZero;
  if (s == kOne && r == kZero) return kOne;
  return kUnknown;
}

int32_t NextT(const int32_t* in, int32_t q0) {
  if (in[0] == kUnknown) return kUnknown;
  if (in[0] == kOne) ToggleDigitalState(q0);
  return q0;
}

namespace {
// A change of set or reset: what to do when the other line is ONE and
// otherwise.
enum TAction : int32_t { kHold, kPost, kForce, kFollow };
// value matters only for kPost and kForce; the 0 beside kFollow is a filler.
struct TStep {
  TAction action;
  int32_t value;
};
// The new state indexes the columns, so they stand in the order ZERO, ONE, UNKNOWN. For example,
// reset turning ONE posts UNKNOWN if set is ONE and ZERO otherwise; reset turning ZERO posts ONE
// if set is ONE and follows otherwise.
struct TLineRow {
  TStep otherOne, otherwise;
};
// By line (reset, set) and by its new state.
constexpr TLineRow kLineRows[2][3] = {
    {{{kPost, kOne}, {kFollow, 0}}, {{kPost, kUnknown}, {kPost, kZero}}, {{kForce, kOne}, {kFollow, 0}}},
    {{{kPost, kZero}, {kFollow, 0}}, {{kPost, kUnknown}, {kPost, kOne}}, {{kForce, kZero}, {kFollow, 0}}},
};
}  // namespace

TStorage::TStorage(TCodeModelPrivate* c, const TStorageRow& r, bool isLatch) : call(c), row(r), latch(isLatch) {
  const int32_t n = row.dataInputs;
  // A two-input latch stores its data in tags 0 and 1, so its control is tag 2 and it needs 6
  // tags, as many as now and old can hold. A flip-flop needs 4.
  const int32_t first = latch ? n : 0;  // the tag of the control line
  const int32_t tags = first + 4;
  int32_t* now[6] = {};
  int32_t* old[6] = {};
  if (!StateWords(call, tags, now, old)) return;
  if (call->init) {
    for (int32_t k = 0; k < n; ++k) Port(call, k).load = Real(call, Param(kDataLoad));
    Port(call, Conn(0)).load = Real(call, Param(kControlLoad));
    if (Connected(call, Conn(1))) Port(call, Conn(1)).load = Real(call, Param(kSetLoad));
    if (Connected(call, Conn(2))) Port(call, Conn(2)).load = Real(call, Param(kResetLoad));
  }
  if (latch)
    for (int32_t k = 0; k < n; ++k) *now[k] = State(call, k);
  *now[first] = State(call, Conn(0));
  // An unconnected line is ZERO both now and before, so it can neither act nor look changed.
  for (int32_t line = 1; line <= 2; ++line) {
    if (Connected(call, Conn(line))) *now[first + line] = State(call, Conn(line));
    else *now[first + line] = *old[first + line] = kZero;
  }
  for (int32_t k = 0; latch && k < n; ++k) data[k] = *now[k], data0[k] = *old[k];
  control = *now[first], control0 = *old[first];
  set = *now[first + 1], set0 = *old[first + 1];
  reset = *now[first + 2], reset0 = *old[first + 2];
  q = now[first + 3];
  q0 = old[first + 3];
  ok = true;
}

// A latch has its data delay at position 0, which shifts the rest by one. kDataDelay (-1) is
// therefore valid for latches alone.
int32_t TStorage::Param(int32_t k) const { return k + (latch ? 1 : 0); }
double TStorage::Delay(int32_t k) const { return Real(call, Param(k)); }

bool TStorage::DataChanged() const {
  for (int32_t k = 0; k < row.dataInputs; ++k)
    if (data[k] != data0[k]) return true;
  return false;
}

// The previous output is set along with the new one, so Finish sees no edge and adds no delay. An
// UNKNOWN set or reset overrides nothing here.
void TStorage::Initial() {
  int32_t v = Integer(call, Param(kIc));
  if (latch && control == kOne) v = row.initial(data, v);
  if (set == kOne && reset == kZero) v = kOne;
  else if (set == kZero && reset == kOne) v = kZero;
  else if (set == kOne && reset == kOne) v = kUnknown;
  *q = *q0 = v;
  int32_t inverted = v;
  ToggleDigitalState(inverted);
  if (Connected(call, Conn(3))) SetState(Port(call, Conn(3)), v);
  if (Connected(call, Conn(4))) SetState(Port(call, Conn(4)), inverted);
}

// Copies the previous output forward, so the next time point finds it as its own previous value.
void TStorage::Hold() {
  *q = *q0;
  for (int32_t k = 3; k <= 4; ++k)
    if (Connected(call, Conn(k))) Port(call, Conn(k)).changed = 0;
}

void TStorage::Post(int32_t v, double delay) {
  *q = v;
  int32_t inverted = v;
  ToggleDigitalState(inverted);
  const int32_t states[2] = {v, inverted};
  for (int32_t k = 0; k < 2; ++k) {
    if (!Connected(call, Conn(3 + k))) continue;
    TCodeModelPort& port = Port(call, Conn(3 + k));
    SetState(port, states[k]);
    port.delay = delay;
  }
}

void TStorage::PostChange(int32_t v, double delay) {
  if (v == *q0) Hold();
  else Post(v, delay);
}

bool TStorage::SetOrReset(int32_t follow) {
  const bool setChanged = set != set0;
  if (!setChanged && reset == reset0) return false;
  // When both lines change at once, the set row is used and reset counts as the other line: both
  // turning ONE gives UNKNOWN.
  const int32_t line = setChanged ? 1 : 0;
  int32_t state = setChanged ? set : reset;
  if (latch && state == kUnknown) state = kZero;
  const int32_t other = setChanged ? reset : set;
  const TStep step = other == kOne ? kLineRows[line][state].otherOne : kLineRows[line][state].otherwise;
  const double delay = Delay(setChanged ? kSetDelay : kResetDelay);
  switch (step.action) {
    case kPost: PostChange(step.value, delay); break;
    case kForce: Post(step.value, delay); break;
    case kFollow:
      if (latch && control == kOne) PostChange(follow, delay);
      else Hold();
      break;
    default: Hold(); break;
  }
  return true;
}

void TStorage::Finish() {
  const bool toOut[2] = {Connected(call, Conn(3)), Connected(call, Conn(4))};
  // The edge delay adds to the one already posted: set_delay 1 ns with rise_delay 2 ns moves out
  // after 3 ns. A held or repeated output gets none.
  if (*q != *q0) {
    // A rising out: rise_delay there and fall_delay on Nout; UNKNOWN rises from ZERO.
    const bool rising = *q == kOne || (*q == kUnknown && *q0 == kZero);
    const double outDelay = Delay(rising ? kRiseDelay : kFallDelay), notDelay = Delay(rising ? kFallDelay : kRiseDelay);
    if (toOut[0]) Port(call, Conn(3)).delay += outDelay;
    if (toOut[1]) Port(call, Conn(4)).delay += notDelay;
  }
  for (int32_t k = 0; k < 2; ++k)
    if (toOut[k]) SetStrength(Port(call, Conn(3 + k)), kStrong);
}
}  // namespace dstore
