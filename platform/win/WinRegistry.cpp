/*
 * Keeps a tree of keys per root in memory and writes the whole tree to a text file after each
 * change. A handle stands for a root and a path, not for a node, and the path is walked again on
 * every use. Deleting a key or reloading the file therefore leaves no handle pointing at freed
 * memory; a handle whose key is gone just fails. Every access to the tree must come after
 * EnsureLoaded, because a save from an unloaded state would replace the file with an almost empty
 * one.
 */
#include "WinRegistry.h"
#include <strings.h>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include "WinFileText.h"
#include "WinFileWriter.h"
#include "WinSystem.h"

namespace {
// Orders names without regard to case, so "Software" and "SOFTWARE" are one map entry; the
// spelling stored first is the one that stays and gets listed.
struct NoCase {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};
// Text data is held without its terminating zero, other types as raw bytes.
struct RegValue {
  DWORD type = REG_NONE;
  std::string data;
};
// A node owns its sub-keys, so erasing one entry from keys frees the whole branch.
struct RegNode {
  std::map<std::string, std::unique_ptr<RegNode>, NoCase> keys;
  std::map<std::string, RegValue, NoCase> values;
};
struct RegistryState {
  std::map<HKEY, RegNode> roots;
  std::map<HKEY, std::pair<HKEY, std::vector<std::string>>> open;  // handle -> root, path
  HKEY nextHandle = 0x1000;
  bool loaded = false;
};
RegistryState& State() {
  static RegistryState s;
  return s;
}

const std::map<HKEY, std::string>& RootNames() {
  static const std::map<HKEY, std::string> names = {{HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
                                                    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
                                                    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
                                                    {HKEY_USERS, "HKEY_USERS"}};
  return names;
}

// Empty parts are skipped, so leading, trailing and doubled backslashes do no harm. A null path
// gives no parts, which makes callers address the key itself.
std::vector<std::string> SplitPath(const char* path) {
  std::vector<std::string> parts;
  std::string cur;
  for (const char* p = path ? path : "";; ++p) {
    if (*p == '\\' || *p == 0) {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
      if (*p == 0) break;
    } else cur += *p;
  }
  return parts;
}

std::string FilePath() {
  std::string dir = GetRunFolder();
  return dir.empty() ? std::string() : dir + "/registry.txt";
}

// Keeps each record on one line and quotes out of names. A quote becomes \q rather than \", so the
// first "= in a line always marks the end of the name.
std::string Escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '"') out += "\\q";
    else out += char(c);
  }
  return out;
}
std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    // A doubled backslash needs no case of its own: any character other than n, r or q stands for
    // itself.
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 'q' ? '"' : c;
  }
  return out;
}

// Writes a key's values straight under its heading and then its sub-keys, as Load assigns values
// to the latest heading. Each heading carries the full path, so no nesting needs to be tracked.
void SaveNode(std::ostream& os, const std::string& path, const RegNode& node) {
  os << "[" << Escape(path) << "]\n";
  for (auto& [name, v] : node.values) {
    os << "\"" << Escape(name) << "\"=" << v.type << ":";
    // Text is written readably, everything else as two hex digits per byte: a REG_BINARY value x
    // with bytes 0A FF becomes "x"=3:0aff.
    if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) os << Escape(v.data);
    else
      for (unsigned char c : v.data) {
        char b[3];
        std::snprintf(b, 3, "%02x", c);
        os << b;
      }
    os << "\n";
  }
  for (auto& [name, child] : node.keys) SaveNode(os, path + "\\" + name, *child);
}

void Save() {
  std::string file = FilePath();
  // Without a run folder the registry lives in memory only.
  if (file.empty()) return;
  std::ostringstream os;
  for (auto& [root, node] : State().roots) SaveNode(os, RootNames().at(root), node);
  WriteReplacingFile(file, os.str(), nullptr, 0644, false);
}

RegNode* Walk(HKEY root, const std::vector<std::string>& parts, bool create);

void Load() {
  RegistryState& s = State();
  // Set before the early returns, so a missing file counts as an empty registry and is not looked
  // for again on each call.
  s.loaded = true;
  s.roots.clear();
  std::string file = FilePath();
  if (file.empty()) return;
  // Read whole, and cut at each line end as a line-by-line read would: the
  // run folder's registry is read at start, before any stream is used.
  std::string text;
  if (!ReadFileText(file, text)) return;
  RegNode* cur = nullptr;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      std::vector<std::string> parts = SplitPath(Unescape(line.substr(1, line.size() - 2)).c_str());
      // Cleared first, so values under a heading with an unknown root are skipped instead of
      // landing in the previous key.
      cur = nullptr;
      if (parts.empty()) continue;
      for (auto& [root, name] : RootNames())
        if (strcasecmp(name.c_str(), parts[0].c_str()) == 0)
          cur = Walk(root, std::vector<std::string>(parts.begin() + 1, parts.end()), true);
    } else if (cur && line.size() > 2 && line[0] == '"') {
      size_t close = line.find("\"=", 1);
      // Searched from the end of the name, so colons in the name do not matter; those in the data
      // come after the one found here.
      size_t colon = close == std::string::npos ? close : line.find(':', close);
      if (colon == std::string::npos) continue;
      RegValue v;
      v.type = DWORD(std::strtoul(line.c_str() + close + 2, nullptr, 10));
      std::string value = line.substr(colon + 1);
      if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) v.data = Unescape(value);
      else
        for (size_t i = 0; i + 1 < value.size(); i += 2)
          v.data += char(std::strtoul(value.substr(i, 2).c_str(), nullptr, 16));
      cur->values[Unescape(line.substr(1, close - 1))] = v;
    }
  }
}

// Follows the parts down from the root and returns null at the first missing one, or adds it when
// create is set. The root node itself comes into being on first use, so an empty path always
// succeeds for a known root.
RegNode* Walk(HKEY root, const std::vector<std::string>& parts, bool create) {
  if (!RootNames().count(root)) return nullptr;
  RegNode* node = &State().roots[root];
  for (auto& p : parts) {
    auto it = node->keys.find(p);
    if (it == node->keys.end()) {
      if (!create) return nullptr;
      it = node->keys.emplace(p, std::make_unique<RegNode>()).first;
    }
    node = it->second.get();
  }
  return node;
}

void EnsureLoaded() {
  if (!State().loaded) Load();
}

// Resolves a handle (a root or an opened key) to its root and path.
bool Resolve(HKEY key, HKEY& root, std::vector<std::string>& path) {
  if (RootNames().count(key)) {
    root = key;
    path.clear();
    return true;
  }
  auto it = State().open.find(key);
  if (it == State().open.end()) return false;
  root = it->second.first;
  path = it->second.second;
  return true;
}

// Every successful call hands out a new handle, even for a key already open, so each needs its own
// RegCloseKey. On failure *result is 0.
LONG OpenImpl(HKEY key, const char* subKey, bool create, HKEY* result) {
  EnsureLoaded();
  if (result) *result = 0;
  HKEY root;
  std::vector<std::string> path;
  if (!Resolve(key, root, path)) return ERROR_INVALID_HANDLE;
  for (auto& p : SplitPath(subKey)) path.push_back(p);
  if (!Walk(root, path, create)) return ERROR_FILE_NOT_FOUND;
  if (create) Save();
  HKEY h = State().nextHandle++;
  State().open[h] = {root, path};
  if (result) *result = h;
  return ERROR_SUCCESS;
}

// Null both for an unknown handle and for a key deleted since it was opened; callers report either
// as ERROR_INVALID_HANDLE.
RegNode* NodeOf(HKEY key) {
  EnsureLoaded();
  HKEY root;
  std::vector<std::string> path;
  if (!Resolve(key, root, path)) return nullptr;
  return Walk(root, path, false);
}
}  // namespace

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD, DWORD, HKEY* result) {
  return OpenImpl(root, subKey, false, result);
}
LONG RegCreateKeyExA(HKEY root, const char* subKey, HKEY* result) { return OpenImpl(root, subKey, true, result); }
LONG RegCloseKey(HKEY key) {
  // The predefined roots are never entered in the table of open handles, so closing one succeeds
  // and changes nothing.
  if (RootNames().count(key)) return ERROR_SUCCESS;
  return State().open.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// The size reported for text includes the terminating zero: "abc" needs 4 bytes. With null data
// the call only reports type and size; with a buffer that is too small it also reports the needed
// size and copies nothing.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  RegNode* node = NodeOf(key);
  if (!node) return ERROR_INVALID_HANDLE;
  auto it = node->values.find(name ? name : "");
  if (it == node->values.end()) return ERROR_FILE_NOT_FOUND;
  const RegValue& v = it->second;
  bool text = v.type == REG_SZ || v.type == REG_EXPAND_SZ;
  DWORD need = DWORD(v.data.size() + (text ? 1 : 0));
  if (type) *type = v.type;
  if (!data) {
    if (size) *size = need;
    return ERROR_SUCCESS;
  }
  if (!size || *size < need) {
    if (size) *size = need;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, v.data.data(), v.data.size());
  if (text) data[v.data.size()] = 0;
  *size = need;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  RegNode* node = NodeOf(key);
  if (!node) return ERROR_INVALID_HANDLE;
  RegValue v;
  v.type = type;
  v.data.assign(reinterpret_cast<const char*>(data), data ? size : 0);
  // Text values arrive with their terminating zero.
  if ((type == REG_SZ || type == REG_EXPAND_SZ)) {
    // Cuts at the first zero, so "abc" passed with size 4 is stored as 3 characters and
    // RegQueryValueExA can add the zero back.
    size_t z = v.data.find('\0');
    if (z != std::string::npos) v.data.resize(z);
  }
  node->values[name ? name : ""] = v;
  Save();
  return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, const char* name) {
  RegNode* node = NodeOf(key);
  if (!node) return ERROR_INVALID_HANDLE;
  if (!node->values.erase(name ? name : "")) return ERROR_FILE_NOT_FOUND;
  Save();
  return ERROR_SUCCESS;
}

// The last part of the joined path is looked up in its parent. With no sub-key given, an opened
// key is itself deleted, while a root has no parent to be removed from and gives
// ERROR_FILE_NOT_FOUND.
LONG RegDeleteKeyA(HKEY key, const char* subKey) {
  EnsureLoaded();
  HKEY root;
  std::vector<std::string> path;
  if (!Resolve(key, root, path)) return ERROR_INVALID_HANDLE;
  for (auto& p : SplitPath(subKey)) path.push_back(p);
  if (path.empty()) return ERROR_FILE_NOT_FOUND;
  std::string last = path.back();
  path.pop_back();
  RegNode* parent = Walk(root, path, false);
  if (!parent || !parent->keys.erase(last)) return ERROR_FILE_NOT_FOUND;
  Save();
  return ERROR_SUCCESS;
}

LONG RegGetSubKeyNames(HKEY key, std::vector<std::string>& names) {
  names.clear();
  RegNode* node = NodeOf(key);
  if (!node) return ERROR_INVALID_HANDLE;
  for (auto& [n, _] : node->keys) names.push_back(n);
  return ERROR_SUCCESS;
}

LONG RegGetValueNames(HKEY key, std::vector<std::string>& names) {
  names.clear();
  RegNode* node = NodeOf(key);
  if (!node) return ERROR_INVALID_HANDLE;
  for (auto& [n, _] : node->values) names.push_back(n);
  return ERROR_SUCCESS;
}

// Open handles survive the reload, since they hold paths; they work again as far as the file has
// their keys.
void RegReloadFromRunFolder() { Load(); }
