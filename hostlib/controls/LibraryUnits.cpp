#include "LibraryUnits.h"
#include <iterator>
#include "SmoothText.h"
#include "XPGraphics.h"

namespace {
// One row per unit, in load order.
const TLibraryUnit kUnits[] = {
    {"SmoothText", StartSmoothText, ShutdownSmoothText},
    {"XPGraphics", StartXPGraphics, ShutdownXPGraphics},
};
}  // namespace

struct TLibraryUnitsRun {
  TLibraryUnitsRun() {
    for (const TLibraryUnit& unit : kUnits)
      if (unit.Startup) unit.Startup();
  }
  ~TLibraryUnitsRun() {
    for (auto unit = std::rbegin(kUnits); unit != std::rend(kUnits); ++unit)
      if (unit->Shutdown) unit->Shutdown();
  }
};

// Named by the library's link options, so that every module takes this file.
extern "C" {
TLibraryUnitsRun HostlibControlsUnitTable;
}

const TLibraryUnit* LibraryUnits(size_t& count) {
  count = std::size(kUnits);
  return kUnits;
}
