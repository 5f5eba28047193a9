#pragma once
// TRegistry over the registry of the Windows services; TRegistryIniFile reads
// a key as an ini file: sub-keys are sections, values are keys.
#include <string>
#include "Classes.h"
#include "WinRegistry.h"

class TRegistry : public TObject {
public:
  explicit TRegistry(HKEY root = HKEY_CURRENT_USER) : RootKey(root) {}
  ~TRegistry() override { CloseKey(); }
  HKEY RootKey;
  bool OpenKey(const std::string& key, bool canCreate);
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  bool KeyExists(const std::string& key) const;
  bool ValueExists(const std::string& name) const;
  std::string ReadString(const std::string& name) const;  // empty when missing
  int ReadInteger(const std::string& name) const;         // ERegistryException when missing
  bool ReadBool(const std::string& name) const { return ReadInteger(name) != 0; }
  void WriteString(const std::string& name, const std::string& value);
  void WriteInteger(const std::string& name, int value);
  void WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }
  bool DeleteKey(const std::string& key);
  bool DeleteValue(const std::string& name);
  void GetKeyNames(TStringList& names) const;
  void GetValueNames(TStringList& names) const;
  HKEY CurrentKey() const { return current_; }

private:
  HKEY Base(const std::string& key) const;
  std::string Relative(const std::string& key) const;
  HKEY current_ = 0;
};

class ERegistryException : public Exception {
  using Exception::Exception;
};

class TRegistryIniFile : public TObject {
public:
  explicit TRegistryIniFile(const std::string& key, HKEY root = HKEY_CURRENT_USER);
  std::string ReadString(const std::string& section, const std::string& name, const std::string& def) const;
  int ReadInteger(const std::string& section, const std::string& name, int def) const;
  bool ReadBool(const std::string& section, const std::string& name, bool def) const;
  bool ValueExists(const std::string& section, const std::string& name) const;
  void WriteString(const std::string& section, const std::string& name, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& name, int value);
  void WriteBool(const std::string& section, const std::string& name, bool value);
  // Floating values are kept as the shortest text that reads back to the
  // same bits; a value that is not such a text reads as the default.
  double ReadFloat(const std::string& section, const std::string& name, double def) const;
  void WriteFloat(const std::string& section, const std::string& name, double value);

private:
  // An empty section names the key itself.
  std::string SectionKey(const std::string& section) const;
  std::string key_;
  HKEY root_;
};
