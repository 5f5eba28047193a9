// The digital frequency divider: ONE from rising edge 1 to edge high_cycles
// of every div_factor input edges, ZERO for the rest.
#include "CodeModelFunctions.h"
#include "DigitalKit.h"

using namespace dkit;

void cm_d_fdiv(TCodeModelPrivate* call) {
  enum { freq_in, freq_out };
  enum { div_factor, high_cycles, i_count, rise_delay, fall_delay, freq_in_load };
  int32_t* now[3] = {};
  int32_t* old[3] = {};  // input, output, edge count
  if (!StateWords(call, 3, now, old)) return;
  if (call->init) Port(call, freq_in).load = Real(call, freq_in_load);
  TCodeModelPort& y = Port(call, freq_out);
  SetStrength(y, kStrong);
  int32_t &input = *now[0], &output = *now[1], &count = *now[2];
  // Stored at the operating point too, so that a high input there is no edge later.
  input = State(call, freq_in);
  if (call->time == 0.0) {
    count = Integer(call, i_count);
    if (count >= Integer(call, div_factor) || count < 0) {
      count = 0;
      SetState(y, kZero);
      output = *old[1] = kZero;
    }
    if (count > 0 && count <= Integer(call, high_cycles)) {
      SetState(y, kOne);
      output = *old[1] = kOne;
    }
    return;
  }
  if (input == *old[0] || input != kOne) {
    y.changed = 0;
    return;
  }
  count = *old[2] + 1;
  if (count == Integer(call, div_factor) + 1 || count == 1) {
    count = 1;
    SetState(y, kOne);
    y.delay = Real(call, rise_delay);
    output = kOne;
  } else if (count == Integer(call, high_cycles) + 1) {
    SetState(y, kZero);
    y.delay = Real(call, fall_delay);
    output = kZero;
  } else {
    y.changed = 0;
  }
}
