#pragma once
// The call in progress, as the code model interface units see it: its run
// information, its instance, and a failure that leaves its message there.
#include <string>

#include "DevicePellar.h"
#include "TCodeModelRunInfo.h"

namespace cmcall {
inline TCodeModelRunInfo& Context() { return CodeModelRunInfo(); }
inline TPellarDeviceInstance* Current() { return dynamic_cast<TPellarDeviceInstance*>(Context().Instance); }

template <class T>
T Fail(const char* text, T result) {
  Context().ErrorMessage = std::string(text) + "\r";
  return result;
}
}  // namespace cmcall
