// The integer and real node types: one number per value, negated by an
// inverted input and summed over the drivers of a node.
#include "EventNodeTypes.h"
#include "runtime/EngineHeap.h"
#include "UdnNoOps.h"

namespace {
// The callbacks get untyped pointers and cast them unchecked, so a value must come from Create of
// the same T.
template <class T>
struct TNumber {
  static T& At(void* value) { return *static_cast<T*>(value); }
  static const T& At(const void* value) { return *static_cast<const T*>(value); }
  // Overwrites the pointer without freeing what it held, so it is meant for an empty slot.
  static void Create(void** value) { *value = EngineAlloc(sizeof(T)); }
  static void Initialize(void* value) { At(value) = T(0); }
  static void Invert(void* value) { At(value) = -At(value); }
  static void Copy(const void* from, void* to) { At(to) = At(from); }
  // Drivers of 2, -5 and 4 give 1, and no drivers give 0. The sum is stored last, so the result
  // may share memory with one of the outputs.
  static void Resolve(int32_t count, void* const* outputs, void* value) {
    T sum = T(0);
    for (int32_t i = 0; i < count; ++i) sum += At(static_cast<const void*>(outputs[i]));
    At(value) = sum;
  }
  // The comparison is exact: reals differing in the last bit count as different, and a NaN is
  // unequal even to itself.
  static void Compare(const void* a, const void* b, int32_t* equal) { *equal = At(a) == At(b); }
};
using udn::Nothing;
using udn::Shows;
using TReal = TNumber<double>;
using TInt = TNumber<int32_t>;
}  // namespace

// Dismantling does nothing because a number owns no further memory.
const TUdnInfo kUdnReal = {"real",
                           "real valued data",
                           TReal::Create,
                           Nothing,
                           TReal::Initialize,
                           TReal::Invert,
                           TReal::Copy,
                           TReal::Resolve,
                           TReal::Compare,
                           Shows,
                           Shows,
                           Shows};
const TUdnInfo kUdnInt = {"int",
                          "integer valued data",
                          TInt::Create,
                          Nothing,
                          TInt::Initialize,
                          TInt::Invert,
                          TInt::Copy,
                          TInt::Resolve,
                          TInt::Compare,
                          Shows,
                          Shows,
                          Shows};
