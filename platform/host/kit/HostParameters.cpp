/*
 * Turns a parameter string into an ordered list of items and back. Reading and replacing share one
 * trimmed, case-blind search, so of several equal names the first is the one read and changed.
 * Nothing escapes a "|", so a value must not hold one.
 */
#include "HostParameters.h"
#include <cstring>

namespace {
std::string Trimmed(std::string_view s) {
  // The casts keep bytes above 127, negative where char is signed, from counting as blanks.
  size_t b = 0, e = s.size();
  while (b < e && (unsigned char)s[b] <= 32) ++b;
  while (e > b && (unsigned char)s[e - 1] <= 32) --e;
  return std::string(s.substr(b, e - b));
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}
}  // namespace

void THostParameters::Parse(std::string_view text) {
  items_.clear();
  for (;;) {
    size_t bar = text.find('|');
    std::string_view item = text.substr(0, bar);
    if (size_t eq = item.find('='); eq != std::string_view::npos) {
      std::string name = Trimmed(item.substr(0, eq));
      if (!name.empty()) items_.push_back({std::move(name), Trimmed(item.substr(eq + 1))});
    }
    // Leaving here matters: npos + 1 wraps to 0, which would remove nothing and loop forever.
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
}

size_t THostParameters::IndexOf(std::string_view name) const {
  std::string n = Trimmed(name);
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameName(items_[i].name, n)) return i;
  return npos;
}

bool THostParameters::Find(std::string_view name, std::string& value) const {
  size_t i = IndexOf(name);
  // A miss empties the caller's string too, so no stale value survives.
  value = i == npos ? std::string() : items_[i].value;
  return i != npos;
}

void THostParameters::Set(std::string_view name, std::string_view value) {
  if (size_t i = IndexOf(name); i != npos) items_[i].value = Trimmed(value);
  else if (std::string n = Trimmed(name); !n.empty()) items_.push_back({std::move(n), Trimmed(value)});
}

std::string THostParameters::Text() const {
  std::string out;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i) out += '|';
    out += items_[i].name + "=" + (items_[i].value.empty() ? std::string(" ") : items_[i].value);
  }
  return out;
}

bool THostParameters::WriteTo(char* buffer, size_t size) const {
  if (!buffer || size == 0) return false;
  std::string text = Text();
  // The zero needs a byte: 20 characters into 16 bytes keep 15, and a text of exactly 16 is cut
  // too.
  size_t n = text.size() < size ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n == text.size();
}

bool SetHostParameter(char* buffer, size_t size, std::string_view name, std::string_view value) {
  if (!buffer || size == 0) return false;
  // The list holds its own copies, so the same buffer can be overwritten; strnlen bounds the read
  // when no zero is present.
  THostParameters list(std::string_view(buffer, strnlen(buffer, size)));
  list.Set(name, value);
  return list.WriteTo(buffer, size);
}
