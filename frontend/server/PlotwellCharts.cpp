#include "PlotwellCharts.h"

#include <string>

#include "ModuleNames.h"
#include "WinModules.h"

namespace {
using TGetCurrentChartCollection = void (*)(IPlotwellChartCollection**);
using TGetChartCollectionByFilename = void (*)(IPlotwellChartCollection**, const char*);

struct TPlotwellChartApi {
  bool found = false;  // the viewer module was seen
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
  if (!viewer) return;
  api.found = true;
  api.getCurrent =
      reinterpret_cast<TGetCurrentChartCollection>(GetProcAddress(viewer, "PlotwellAPI_GetCurrentChartCollection"));
  api.getByFilename = reinterpret_cast<TGetChartCollectionByFilename>(
      GetProcAddress(viewer, "PlotwellAPI_GetChartCollectionByFilename"));
}

void GetChartCollectionByFilename(const std::string& fileName, TIntf<IPlotwellChartCollection>& out) {
  out = nullptr;
  if (!PlotwellChartApi().found) BindPlotwellChartApi();
  if (TGetChartCollectionByFilename get = PlotwellChartApi().getByFilename) get(out.Put(), fileName.c_str());
}
