// Window procedures bound to methods. A procedure is a plain function
// pointer, so each instance is one of a fixed set of functions, each reading
// the method kept in its own slot.
#include <array>
#include <utility>

#include "Controls.h"
#include "WinMessages.h"

namespace {
struct TObjectInstanceSlot {
  TWndMethod method;
  bool used = false;
};
std::array<TObjectInstanceSlot, kObjectInstanceCount>& ObjectInstanceSlots() {
  static std::array<TObjectInstanceSlot, kObjectInstanceCount> slots;
  return slots;
}

template <size_t Index>
LRESULT ObjectInstanceProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  TObjectInstanceSlot& slot = ObjectInstanceSlots()[Index];
  if (!slot.used || !slot.method) return DefWindowProcA(h, msg, w, l);
  // A copy: the method may free its own instance while it runs.
  const TWndMethod method = slot.method;
  TMessage m{msg, w, l, 0};
  method(m);
  return m.Result;
}

template <size_t... Index>
constexpr std::array<WNDPROC, sizeof...(Index)> ObjectInstanceProcs(std::index_sequence<Index...>) {
  return {&ObjectInstanceProc<Index>...};
}
constexpr std::array<WNDPROC, kObjectInstanceCount> kObjectInstanceProcs =
    ObjectInstanceProcs(std::make_index_sequence<kObjectInstanceCount>{});
}  // namespace

WNDPROC MakeObjectInstance(TWndMethod method) {
  auto& slots = ObjectInstanceSlots();
  for (size_t i = 0; i < slots.size(); ++i)
    if (!slots[i].used) {
      slots[i].used = true;
      slots[i].method = std::move(method);
      return kObjectInstanceProcs[i];
    }
  throw EOutOfResources("Too many object instances");
}

void FreeObjectInstance(WNDPROC instance) {
  for (size_t i = 0; i < kObjectInstanceProcs.size(); ++i)
    if (kObjectInstanceProcs[i] == instance) {
      ObjectInstanceSlots()[i] = {};
      return;
    }
}
