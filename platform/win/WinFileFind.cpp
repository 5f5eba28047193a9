/*
 * Finds the files in a folder whose names match a mask. FindFirstFileA reads the whole folder into
 * a FindState on the heap and returns it as the handle; FindNextFileA steps through that snapshot,
 * so later changes on disk don't show. FindClose frees it and must come last, once for each
 * successful find.
 */
#include "WinFileFind.h"
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {
struct FindState {
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

bool Match(const char* n, const char* m) {
  for (; *m; ++m, ++n) {
    if (*m == '*') {
      while (*m == '*') ++m;
      if (!*m) return true;
      // Tries the rest of the mask at each position: "*.so" on "a.b.so" fails at ".b.so" and
      // matches at the last ".so".
      for (; *n; ++n)
        if (Match(n, m)) return true;
      return false;
    }
    if (!*n) return false;
    if (*m != '?' && std::tolower((unsigned char)*m) != std::tolower((unsigned char)*n)) return false;
  }
  return *n == 0;
}
}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
  // "*.*" matches names without a dot too, as on Windows.
  if (mask == "*.*") return true;
  return Match(name.c_str(), mask.c_str());
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !data) return INVALID_HANDLE_VALUE;
  std::string p = pattern;
  std::replace(p.begin(), p.end(), '\\', '/');
  size_t slash = p.rfind('/');
  // "*.txt" searches the current folder, "/x*" the root, and "dir\a*" looks in "dir" for "a*".
  fs::path dir = slash == std::string::npos ? fs::path(".") : slash == 0 ? fs::path("/") : fs::path(p.substr(0, slash));
  std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
  auto* st = new FindState;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!MatchesMask(name, mask)) continue;
    WIN32_FIND_DATAA d{};
    std::error_code e2;
    bool isDir = it->is_directory(e2);
    d.dwFileAttributes = isDir ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    d.nFileSize = isDir ? 0 : uint64_t(it->file_size(e2));
    std::snprintf(d.cFileName, sizeof d.cFileName, "%s", name.c_str());
    st->entries.push_back(d);
  }
  // A directory iterator has no fixed order; sorting by bytes makes results repeatable, with "B"
  // before "a".
  std::sort(st->entries.begin(), st->entries.end(),
            [](auto& a, auto& b) { return std::string(a.cFileName) < b.cFileName; });
  if (st->entries.empty()) {
    delete st;
    return INVALID_HANDLE_VALUE;
  }
  *data = st->entries[0];
  // Entry 0 has just been handed out.
  st->next = 1;
  return st;
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) {
  if (!find || find == INVALID_HANDLE_VALUE || !data) return 0;
  auto* st = static_cast<FindState*>(find);
  if (st->next >= st->entries.size()) return 0;
  *data = st->entries[st->next++];
  return 1;
}

BOOL FindClose(HANDLE find) {
  if (!find || find == INVALID_HANDLE_VALUE) return 0;
  delete static_cast<FindState*>(find);
  return 1;
}
