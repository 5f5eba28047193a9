/*
 * Parses, searches, changes and rebuilds "Name=Value" strings. Parsing fills a list of owned
 * items, lookups take the first item whose name matches, and building joins the items again in
 * their order. GetParameterValue keeps one shared list together with the text it came from, so
 * reading several names from the same string parses it once; SetParameterValue works on a list of
 * its own and leaves the shared one alone.
 */
#include "ParameterList.h"
#include <cstring>
#include "SysUtils.h"

namespace {
// lastText is the text GetParameterValue last parsed into the shared list; null means it has
// parsed none yet.
struct ParameterListState {
  std::unique_ptr<TParameterList> shared;
  std::unique_ptr<std::string> lastText;
};
ParameterListState& ParameterLists() {
  static ParameterListState s;
  return s;
}

// The casts matter: where char is signed, bytes from 128 up would be negative and pass for control
// characters.
std::string NarrowControls(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (unsigned char)s[b] < 32) ++b;
  while (e > b && (unsigned char)s[e - 1] < 32) --e;
  return s.substr(b, e - b);
}
}  // namespace

TParameter::TParameter(std::string name, const std::string& value) : Name(std::move(name)), Value(Trim(value)) {}

bool SameParameterName(const std::string& a, const std::string& b) {
  std::string x = NarrowControls(a), y = NarrowControls(b);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    // Folds a to z only; other bytes, such as those of UTF-8 letters, have to be identical.
    char p = x[i], q = y[i];
    if (p >= 'a' && p <= 'z') p = char(p - 32);
    if (q >= 'a' && q <= 'z') q = char(q - 32);
    if (p != q) return false;
  }
  return true;
}

// An item whose name is blank is dropped. A name already present is added again, and lookups go on
// finding the earlier one.
void TParameterList::AddParameter(const std::string& name, const std::string& value) {
  std::string n = Trim(name);
  if (!n.empty()) items_.push_back(std::make_unique<TParameter>(n, value));
}

// The list keeps ownership. The pointer stays good while items are added, and ends when its item
// is removed or the list is cleared or parsed anew.
TParameter* TParameterList::FindParameter(const std::string& name) const {
  for (auto& p : items_)
    if (SameParameterName(p->Name, name)) return p.get();
  return nullptr;
}

bool TParameterList::FindValue(const std::string& name, std::string& value) const {
  value.clear();
  TParameter* p = FindParameter(name);
  if (!p) return false;
  value = Trim(p->Value);
  return true;
}

bool TParameterList::GetValue(const std::string& name, std::string& value) const {
  bool found = FindValue(name, value);
  if (value.size() > 255) value.resize(255);
  return found;
}

bool TParameterList::RemoveParameter(const std::string& name) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (SameParameterName((*it)->Name, name)) {
      items_.erase(it);
      return true;
    }
  return false;
}

// "A=1|B|C=x=y" gives A with "1" and C with "x=y": B has no "=" and is dropped, and later "="
// signs belong to the value. The closing zero is handled like a "|", so the last item is added
// before the loop ends.
void TParameterList::ParseParameterString(const char* text) {
  ClearParameters();
  if (!text) return;
  const char* start = text;
  bool inValue = false;
  std::string name;
  for (const char* p = text;; ++p) {
    if (*p == '=' && !inValue) {
      name.assign(start, p);
      start = p + 1;
      inValue = true;
    } else if (*p == '|' || *p == 0) {
      if (inValue) AddParameter(name, std::string(start, p));
      if (*p == 0) break;
      start = p + 1;
      inValue = false;
    }
  }
}

std::string TParameterList::BuildParameterText() const {
  std::string out;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i) out += '|';
    // An empty value is written as one blank, which trimming turns back into an empty value on
    // parsing.
    out += items_[i]->Name + "=" + (items_[i]->Value.empty() ? std::string(" ") : items_[i]->Value);
  }
  return out;
}

bool TParameterList::BuildParameterString(char* buffer, size_t size) const {
  if (!buffer || size == 0) return false;
  std::string text = BuildParameterText();
  // One place is kept for the zero: "A=1" fits a size of 4, while a size of 3 leaves "A=" and
  // answers false.
  size_t n = text.size() < size ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return n == text.size();
}

TParameterList& GetSharedParameterList() {
  auto& s = ParameterLists();
  if (!s.shared) s.shared = std::make_unique<TParameterList>();
  return *s.shared;
}

bool GetParameterValue(const char* text, const std::string& name, std::string& value) {
  value.clear();
  if (!text || !*text) return false;
  auto& s = ParameterLists();
  TParameterList& list = GetSharedParameterList();
  if (!s.lastText || *s.lastText != text) {
    s.lastText = std::make_unique<std::string>(text);
    list.ParseParameterString(text);
  }
  TParameter* p = list.FindParameter(name);
  if (!p) return false;
  value = p->Value;
  return true;
}

// The buffer has to hold a zero-terminated string on entry. With duplicate names the first one is
// changed, and the string is written anew from the parsed items.
bool SetParameterValue(char* buffer, size_t size, const std::string& name, const std::string& value) {
  if (!buffer || size == 0) return false;
  TParameterList list;
  list.ParseParameterString(buffer);
  if (TParameter* p = list.FindParameter(name)) p->Value = Trim(value);
  else list.AddParameter(name, value);
  return list.BuildParameterString(buffer, size);
}

// References from GetSharedParameterList end here; the next use makes a new list.
void ResetParameterListState() { ParameterLists() = ParameterListState{}; }
