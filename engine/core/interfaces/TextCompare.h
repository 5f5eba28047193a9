#pragma once
// Case-insensitive text comparison, low enough in the engine that the
// interface templates (the device object lists) can use it.
#include <cstddef>
#include <string_view>

inline int ToLowerAscii(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The engine's one case-insensitive comparison: whole texts, equal when they
// differ in the case of ASCII letters only, whatever the locale. Prefixes
// are CiPrefix and CiPrefixN.
inline bool CiEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToLowerAscii(static_cast<unsigned char>(a[i])) != ToLowerAscii(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
// A missing C string equals nothing, not even another missing one.
inline bool CiEqual(const char* a, const char* b) {
  return a && b && CiEqual(std::string_view(a), std::string_view(b));
}
