/*
 * Answers the version query from one static record that SetReportedVersion replaces whole. The
 * caller's record is zeroed before it is filled, so the service pack text comes back empty.
 */
#include "WinVersion.h"
#include <cstring>

namespace {
struct TVersionState {
  DWORD major = 5, minor = 1, build = 2600;
};
TVersionState& State() {
  static TVersionState s;
  return s;
}
}  // namespace

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return 0;
  const TVersionState& s = State();
  std::memset(info, 0, sizeof *info);
  // The zeroing wiped the size field too.
  info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  info->dwMajorVersion = s.major;
  info->dwMinorVersion = s.minor;
  info->dwBuildNumber = s.build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  return 1;
}

void SetReportedVersion(DWORD major, DWORD minor, DWORD build) { State() = {major, minor, build}; }
