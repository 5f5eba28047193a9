#pragma once
// The user-defined node types' callbacks that have nothing to do.
namespace udn {
inline void Nothing(void*) {}
inline void Shows(const void*) {}
}  // namespace udn
