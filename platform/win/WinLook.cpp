/*
 * Switches the controls between three looks by copying one table row into the reported version and
 * visual-style settings; the host preference alone is stored here, in a function-local static.
 */
#include "WinLook.h"
#include "WinThemes.h"
#include "WinVersion.h"

namespace {
struct TLookState {
  bool hostPreference = true;
};
TLookState& State() {
  static TLookState s;
  return s;
}

struct TLookInputs {
  DWORD major, minor, build;
  bool visualStyles;
};
// The row index is the level, so the range check in SetSystemLook must follow the table's length.
constexpr TLookInputs kLooks[] = {{5, 1, 2600, false}, {5, 0, 2195, false}, {5, 1, 2600, true}};
}  // namespace

BOOL SetSystemLook(int level) {
  if (level < 0 || level > 2) return 0;
  const TLookInputs& look = kLooks[level];
  SetReportedVersion(look.major, look.minor, look.build);
  SetHostLookPreference(1);
  SetVisualStyles(look.visualStyles);
  return 1;
}

void SetHostLookPreference(BOOL on) { State().hostPreference = on != 0; }
BOOL GetHostLookPreference() { return State().hostPreference; }
