// The digital node type: twelve states of level and strength, resolved by
// folding the drivers through the resolution table.
#include "EventNodeTypes.h"
#include "runtime/EngineHeap.h"
#include "UdnNoOps.h"

namespace {
TDigitalValue& Digital(void* value) { return *static_cast<TDigitalValue*>(value); }
const TDigitalValue& Digital(const void* value) { return *static_cast<const TDigitalValue*>(value); }

// Codes 0s 1s Us 0r 1r Ur 0z 1z Uz 0u 1u Uu.
enum : int8_t { S0, S1, SU, R0, R1, RU, Z0, Z1, ZU, U0, U1, UU };
// Row: the value so far; column: the next driver.
constexpr int8_t kResolve[12][12] = {
    {S0, SU, SU, S0, S0, S0, S0, S0, S0, S0, SU, SU}, {SU, S1, SU, S1, S1, S1, S1, S1, S1, SU, S1, S1},
    {SU, SU, SU, SU, SU, SU, SU, SU, SU, SU, SU, SU}, {S0, S1, SU, R0, RU, RU, R0, R0, R0, U0, UU, UU},
    {S0, S1, SU, RU, R1, RU, R1, R1, R1, UU, U1, UU}, {S0, S1, SU, RU, RU, RU, RU, RU, RU, UU, UU, UU},
    {S0, S1, SU, R0, R1, RU, Z0, ZU, ZU, U0, UU, UU}, {S0, S1, SU, R0, R1, RU, ZU, Z1, ZU, UU, U1, UU},
    {S0, S1, SU, R0, R1, RU, ZU, ZU, ZU, UU, UU, UU}, {S0, SU, SU, U0, UU, UU, U0, UU, UU, U0, UU, UU},
    {SU, S1, SU, UU, U1, UU, UU, U1, UU, UU, U1, UU}, {SU, S1, SU, UU, UU, UU, UU, UU, UU, UU, UU, UU},
};
int32_t Code(const TDigitalValue& v) { return v.state + 3 * v.strength; }

void Create(void** value) { *value = EngineAlloc(sizeof(TDigitalValue)); }
using udn::Nothing;
using udn::Shows;
void Initialize(void* value) { Digital(value) = {0, 3}; }
void Invert(void* value) {
  int32_t& state = Digital(value).state;
  if (state == 0) state = 1;
  else if (state == 1) state = 0;
}
void Copy(const void* from, void* to) { Digital(to) = Digital(from); }
void Resolve(int32_t count, void* const* outputs, void* value) {
  if (count <= 0) return;
  int32_t r = Code(Digital(outputs[0]));
  for (int32_t i = 1; i < count; ++i) r = kResolve[r][Code(Digital(outputs[i]))];
  Digital(value) = {r % 3, r / 3};
}
void Compare(const void* a, const void* b, int32_t* equal) {
  *equal = Digital(a).state == Digital(b).state && Digital(a).strength == Digital(b).strength;
}
}  // namespace

const TUdnInfo kUdnDigital = {
    "d", "12 state digital data", Create, Nothing, Initialize, Invert, Copy, Resolve, Compare, Shows, Shows, Shows};
