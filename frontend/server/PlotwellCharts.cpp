#include "PlotwellCharts.h"

#include <string>

#include "ModuleNames.h"
#include "WinModules.h"

namespace {
using TGetCurrentChartCollection = void (*)(IPlotwellChartCollection**);
using TGetChartCollectionByFilename = void (*)(IPlotwellChartCollection**, const char*);

struct TPlotwellChartApi {
  HMODULE viewer = 0;  // the module the entries came from
  TGetCurrentChartCollection getCurrent = nullptr;
  TGetChartCollectionByFilename getByFilename = nullptr;
};
TPlotwellChartApi& PlotwellChartApi() {
  static TPlotwellChartApi api;
  return api;
}
}  // namespace

void BindPlotwellChartApi() {
  TPlotwellChartApi& api = PlotwellChartApi();
  const HMODULE viewer = GetModuleHandleA(std::string(kPlotwellModule).c_str());
  api = TPlotwellChartApi{};
  if (!viewer) return;
  api.viewer = viewer;
  api.getCurrent =
      reinterpret_cast<TGetCurrentChartCollection>(GetProcAddress(viewer, "PlotwellAPI_GetCurrentChartCollection"));
  api.getByFilename = reinterpret_cast<TGetChartCollectionByFilename>(
      GetProcAddress(viewer, "PlotwellAPI_GetChartCollectionByFilename"));
}

void GetChartCollectionByFilename(const std::string& fileName, TIntf<IPlotwellChartCollection>& out) {
  out = nullptr;
  // Bound again when the viewer is not the module the entries came from: an
  // unloaded viewer's entries would point into freed code.
  if (PlotwellChartApi().viewer != GetModuleHandleA(std::string(kPlotwellModule).c_str())) BindPlotwellChartApi();
  if (TGetChartCollectionByFilename get = PlotwellChartApi().getByFilename) get(out.Put(), fileName.c_str());
}
