/*
 * Wraps the Windows registry in two layers. TRegistry keeps one current key, which OpenKey()
 * replaces and the value methods work on; TRegistryIniFile maps sections to subkeys and opens a
 * TRegistry of its own for each read or write. The lower layer reports wrong types and failed
 * writes by exception, and the ini layer's reads turn missing values into the caller's default.
 */
#include "Registry.h"
#include <charconv>
#include <vector>

HKEY TRegistry::Base(const std::string& key) const {
  // A key starting with "\" is absolute (from the root), otherwise relative.
  return (!key.empty() && key[0] == '\\') || !current_ ? RootKey : current_;
}
std::string TRegistry::Relative(const std::string& key) const { return key; }

// The new key is opened before the old one is closed, because the old one may be its parent: after
// "A", opening "B" reaches A\B. On failure the current key stays open.
bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  HKEY h = 0;
  LONG r = canCreate ? RegCreateKeyExA(Base(key), key.c_str(), &h)
                     : RegOpenKeyExA(Base(key), key.c_str(), 0, KEY_ALL_ACCESS, &h);
  if (r != ERROR_SUCCESS) return false;
  CloseKey();
  current_ = h;
  return true;
}
bool TRegistry::OpenKeyReadOnly(const std::string& key) { return OpenKey(key, false); }
void TRegistry::CloseKey() {
  if (current_) RegCloseKey(current_);
  current_ = 0;
}
bool TRegistry::KeyExists(const std::string& key) const {
  HKEY h = 0;
  if (RegOpenKeyExA(Base(key), key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}
bool TRegistry::ValueExists(const std::string& name) const {
  DWORD size = 0;
  // A null data pointer asks only for the size, so a value of any type counts as present.
  return current_ && RegQueryValueExA(current_, name.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
}
std::string TRegistry::ReadString(const std::string& name) const {
  DWORD size = 0, type = 0;
  if (!current_ || RegQueryValueExA(current_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
  // The extra zeroed byte ends the text even when the stored data has no terminator, which the
  // registry does not guarantee.
  std::vector<BYTE> buf(size + 1);
  if (RegQueryValueExA(current_, name.c_str(), nullptr, &type, buf.data(), &size) != ERROR_SUCCESS) return {};
  // A wrong type throws, whereas a missing value or no open key gives an empty string.
  if (type != REG_SZ && type != REG_EXPAND_SZ) throw ERegistryException("Invalid data type for '" + name + "'");
  return std::string(reinterpret_cast<char*>(buf.data()));
}
int TRegistry::ReadInteger(const std::string& name) const {
  DWORD v = 0, size = sizeof v, type = 0;
  // No open key, a missing value and a wrong type end in the same exception. Data longer than four
  // bytes also fails the query, as it does not fit in v.
  if (!current_ ||
      RegQueryValueExA(current_, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    throw ERegistryException("Invalid data type for '" + name + "'");
  return int(v);
}
void TRegistry::WriteString(const std::string& name, const std::string& value) {
  // The size counts the terminating zero, as REG_SZ data should.
  if (!current_ || RegSetValueExA(current_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  DWORD(value.size() + 1)) != ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for '" + name + "'");
}
void TRegistry::WriteInteger(const std::string& name, int value) {
  // The cast keeps the bits, so a negative number comes back unchanged through ReadInteger().
  DWORD v = DWORD(value);
  if (!current_ || RegSetValueExA(current_, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) !=
                       ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for '" + name + "'");
}
bool TRegistry::DeleteKey(const std::string& key) { return RegDeleteKeyA(Base(key), key.c_str()) == ERROR_SUCCESS; }
bool TRegistry::DeleteValue(const std::string& name) {
  return current_ && RegDeleteValueA(current_, name.c_str()) == ERROR_SUCCESS;
}
void TRegistry::GetKeyNames(TStringList& names) const {
  names.Clear();
  std::vector<std::string> v;
  // Without an open key the names listed are those of the root.
  RegGetSubKeyNames(current_ ? current_ : RootKey, v);
  for (auto& n : v) names.Add(n);
}
void TRegistry::GetValueNames(TStringList& names) const {
  names.Clear();
  std::vector<std::string> v;
  RegGetValueNames(current_ ? current_ : RootKey, v);
  for (auto& n : v) names.Add(n);
}

TRegistryIniFile::TRegistryIniFile(const std::string& key, HKEY root) : key_(key), root_(root) {}

std::string TRegistryIniFile::ReadString(const std::string& section, const std::string& name,
                                         const std::string& def) const {
  TRegistry r(root_);
  // The existence test is needed because TRegistry::ReadString() returns an empty string for a
  // missing value, which would hide the default.
  if (!r.OpenKeyReadOnly(SectionKey(section)) || !r.ValueExists(name)) return def;
  try {
    return r.ReadString(name);
  } catch (const ERegistryException&) {
    return def;
  }
}
int TRegistryIniFile::ReadInteger(const std::string& section, const std::string& name, int def) const {
  TRegistry r(root_);
  if (!r.OpenKeyReadOnly(SectionKey(section)) || !r.ValueExists(name)) return def;
  try {
    return r.ReadInteger(name);
  } catch (const ERegistryException&) {
    // A number stored as text ends up here: "12" gives 12, and text that is no number gives def.
    return StrToIntDef(r.ReadString(name), def);
  }
}
bool TRegistryIniFile::ReadBool(const std::string& s, const std::string& n, bool def) const {
  // The default passes through as 1 or 0, and any nonzero number reads as true.
  return ReadInteger(s, n, def) != 0;
}
bool TRegistryIniFile::ValueExists(const std::string& section, const std::string& name) const {
  TRegistry r(root_);
  return r.OpenKeyReadOnly(SectionKey(section)) && r.ValueExists(name);
}
void TRegistryIniFile::WriteString(const std::string& section, const std::string& name, const std::string& value) {
  TRegistry r(root_);
  // A key that cannot be opened or created drops the write silently, but a failure to set the
  // value still throws.
  if (r.OpenKey(SectionKey(section), true)) r.WriteString(name, value);
}
void TRegistryIniFile::WriteInteger(const std::string& section, const std::string& name, int value) {
  TRegistry r(root_);
  if (r.OpenKey(SectionKey(section), true)) r.WriteInteger(name, value);
}

std::string TRegistryIniFile::SectionKey(const std::string& section) const {
  // An empty section means the base key itself; otherwise key "Base" with section "View" gives
  // "Base\View".
  return section.empty() ? key_ : key_ + "\\" + section;
}
void TRegistryIniFile::WriteBool(const std::string& section, const std::string& name, bool value) {
  WriteInteger(section, name, value ? 1 : 0);
}
double TRegistryIniFile::ReadFloat(const std::string& section, const std::string& name, double def) const {
  if (!ValueExists(section, name)) return def;
  const std::string text = ReadString(section, name, "");
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "1.5" is taken, while "1.5x", " 1.5" and an empty text give
  // def. A DWORD value also gives def, since it reads as empty text here.
  return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : def;
}
void TRegistryIniFile::WriteFloat(const std::string& section, const std::string& name, double value) {
  char text[64];
  // std::to_chars writes the shortest text that reads back to the same double, with a point in
  // every locale, which suits from_chars in ReadFloat().
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  WriteString(section, name, error == std::errc() ? std::string(text, end) : std::string());
}
