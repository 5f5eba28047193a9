/*
 * Packs each help call into a request and hands it to one process-wide provider, whose answer
 * decides WinHelpA's result.
 */
#include "WinHelp.h"
#include <cstdio>

namespace {
THelpProvider& Provider() {
  static THelpProvider p;
  return p;
}
}  // namespace

void SetHelpProvider(THelpProvider provider) { Provider() = std::move(provider); }

BOOL WinHelpA(HWND, const char* file, UINT command, uintptr_t data) {
  THelpRequest r{file ? file : "", command, data};
  // Only here is data taken as a pointer to text; a zero gives an empty keyword.
  if (command == HELP_KEY) r.keyword = data ? reinterpret_cast<const char*>(data) : "";
  if (Provider()) return Provider()(r) ? 1 : 0;
  std::fprintf(stderr, "help request %u for %zu in [%s]\n", command, size_t(data), r.file.c_str());
  return 0;
}

void ReportHtmlHelpRequest(const char* file, UINT command, uintptr_t data) {
  THelpRequest r{file ? file : "", command, data, true};
  if (Provider()) Provider()(r);
  else std::fprintf(stderr, "html help request %u for %zu in [%s]\n", command, size_t(data), r.file.c_str());
}
