#include "EventNodeTypes.h"

#include <cstring>

#include "TCodeModelData.h"
#include "runtime/EngineHeap.h"

namespace {
void XdCreate(void** value) { *value = EngineAlloc(sizeof(TXdValue)); }
void XdInitialize(void* value) {
  *static_cast<TXdValue*>(value) = TXdValue();
  static_cast<TXdValue*>(value)->resistance = 100.0;
}
void XdCopy(const void* from, void* to) { *static_cast<TXdValue*>(to) = *static_cast<const TXdValue*>(from); }
void XdCompare(const void* a, const void* b, int32_t* equal) {
  const TXdValue &x = *static_cast<const TXdValue*>(a), &y = *static_cast<const TXdValue*>(b);
  *equal = x.voltage == y.voltage && x.resistance == y.resistance && x.twoLevel == y.twoLevel && x.v0 == y.v0 &&
           x.v1 == y.v1 && x.r0 == y.r0 && x.r1 == y.r1 && x.vth == y.vth && x.ttlh == y.ttlh && x.tthl == y.tthl;
}
void Nothing(void*) {}
void Shows(const void*) {}
}  // namespace

// The extended-digital drives are combined by the extended-digital models'
// own resolution, which comes with them.
const TUdnInfo kUdnXd = {
    "xd", "extended digital data", XdCreate, Nothing, XdInitialize, Nothing, XdCopy, nullptr, XdCompare, Shows, Shows,
    Shows};

const TUdnInfo* EventNodeType(int32_t udnIndex) {
  static const TUdnInfo* const kTypes[] = {&kUdnDigital, &kUdnReal, &kUdnInt, &kUdnXd};
  return udnIndex >= 0 && udnIndex < 4 ? kTypes[udnIndex] : nullptr;
}

int32_t EventNodeTypeIndex(std::string_view name) { return FindEventNodeType(name); }

void FreeEventNodeValue(const TUdnInfo& type, void* value) {
  if (!value) return;
  type.dismantle(value);
  EngineFree(value);
}
