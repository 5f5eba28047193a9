/*
 * Answers a few Windows system calls from environment variables, the password database and
 * gethostname, with fixed fallbacks. The functions that return std::string hold the logic, and the
 * calls with an A at the end copy such a result into the caller's buffer. The run folder is the
 * only state kept here, mirrored in the environment.
 */
#include "WinSystem.h"
#include <pwd.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "WinRegistry.h"

namespace {
struct SystemState {
  std::string runFolder;
};
SystemState& State() {
  static SystemState s;
  return s;
}

// Takes the room in *size and needs one byte more than the text for the terminator. For "abc" a
// size of 3 fails and becomes 4, the size to ask for; a size of 4 succeeds and becomes 3, the
// length alone.
BOOL CopyOut(const std::string& s, char* buffer, DWORD* size) {
  if (!buffer || !size || *size <= s.size()) {
    if (size) *size = DWORD(s.size() + 1);
    return 0;
  }
  std::memcpy(buffer, s.c_str(), s.size() + 1);
  *size = DWORD(s.size());
  return 1;
}
std::string Home() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (passwd* pw = getpwuid(getuid())) return pw->pw_dir;
  return "/tmp";
}
}  // namespace

void SetRunFolder(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  // Stored and exported before the reload, so that code run by the reload already finds the new
  // folder.
  State().runFolder = f;
  setenv("HALVARD_RUN_DIR", f.c_str(), 1);
  RegReloadFromRunFolder();
}

std::string GetRunFolder() {
  if (State().runFolder.empty())
    if (const char* env = std::getenv("HALVARD_RUN_DIR"); env && *env) State().runFolder = env;
  return State().runFolder;
}

std::string GetSpecialFolderPath(int csidl) {
  switch (csidl) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA:
      if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return x;
      return Home() + "/.config";
    case CSIDL_PERSONAL: return Home();
    default: return {};
  }
}

BOOL SHGetSpecialFolderPathA(HWND, char* path, int csidl, BOOL) {
  std::string p = GetSpecialFolderPath(csidl);
  if (p.empty() || !path) return 0;
  std::snprintf(path, 260, "%s", p.c_str());
  return 1;
}

std::string GetTempFolder() {
  std::string t = "/tmp";
  if (const char* e = std::getenv("TMPDIR"); e && *e) t = e;
  if (t.back() != '/') t += '/';
  return t;
}

DWORD GetTempPathA(DWORD size, char* buffer) {
  std::string t = GetTempFolder();
  if (!buffer || size <= t.size()) return DWORD(t.size() + 1);
  std::memcpy(buffer, t.c_str(), t.size() + 1);
  return DWORD(t.size());
}

std::string GetComputerNameStr() {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return "localhost";
  return buf;
}
std::string GetUserNameStr() {
  if (passwd* pw = getpwuid(getuid())) return pw->pw_name;
  if (const char* u = std::getenv("USER")) return u;
  return "user";
}
BOOL GetComputerNameA(char* buffer, DWORD* size) { return CopyOut(GetComputerNameStr(), buffer, size); }
BOOL GetUserNameA(char* buffer, DWORD* size) { return CopyOut(GetUserNameStr(), buffer, size); }

DWORD GetSystemDefaultLCID() { return 0x0409; }

void ExitProcess(UINT code) {
  // _exit skips the stdio flush and the exit handlers, so buffered output would be lost without
  // these two calls.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(int(code));
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const int64_t product = int64_t(number) * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const uint64_t magnitude = uint64_t(product < 0 ? -product : product);
  const uint64_t divisor = uint64_t(denominator < 0 ? -int64_t(denominator) : int64_t(denominator));
  // Half the divisor is added to magnitudes, so both signs round alike: 5 * 1 / 2 gives (5 + 1) /
  // 2 = 3, and -5 gives -3.
  const uint64_t quotient = (magnitude + divisor / 2) / divisor;
  // A negative result may be one larger in magnitude, because INT32_MIN still fits.
  if (quotient > uint64_t(INT32_MAX) + (negative ? 1 : 0)) return -1;
  return int(negative ? -int64_t(quotient) : int64_t(quotient));
}
