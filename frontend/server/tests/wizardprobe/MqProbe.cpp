// A stand-in model wizard for the wizard manager's tests: the three
// description exports and RunWizard, which hides and shows the chooser through
// the loaded front end and writes a fixed result. Built in variants without
// the subkind export (WIZARD_PROBE_NO_SUBKIND) and without RunWizard
// (WIZARD_PROBE_NO_RUN); WIZARD_PROBE_DESCRIPTION names the chooser's line.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include "WinModules.h"

#define WIZARD_PROBE_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef WIZARD_PROBE_DESCRIPTION
#define WIZARD_PROBE_DESCRIPTION "Probe Wizard"
#endif

WIZARD_PROBE_EXPORT const char* GetComponentWizardDescription() { return WIZARD_PROBE_DESCRIPTION; }
WIZARD_PROBE_EXPORT const char* GetComponentWizardKind() { return "General"; }
#ifndef WIZARD_PROBE_NO_SUBKIND
WIZARD_PROBE_EXPORT const char* GetComponentWizardSubKind() { return "Generic Editor"; }
#endif

#ifndef WIZARD_PROBE_NO_RUN
namespace {
// The front end is reached only through its module when it is loaded already.
FARPROC MqProbeKestraExport(const char* name) {
  HMODULE kestra = GetModuleHandleA("Kestra.dll");
  return kestra ? GetProcAddress(kestra, name) : nullptr;
}
}  // namespace

WIZARD_PROBE_EXPORT void RunWizard(int32_t left, int32_t top, int32_t width, int32_t height, uint8_t mode,
                                   char* result) {
  std::printf("probe wizard runs: %d,%d %dx%d mode %d\n", left, top, width, height, mode);
  if (auto hide = reinterpret_cast<void (*)()>(MqProbeKestraExport("HideFirstWizard"))) {
    hide();
    std::printf("probe wizard hid the chooser\n");
  }
  if (auto show = reinterpret_cast<void (*)(int32_t, int32_t)>(MqProbeKestraExport("ShowFirstWizard"))) {
    show(top, left);
    std::printf("probe wizard showed the chooser at %d,%d\n", left, top);
  }
  std::fflush(stdout);
  static const char text[] = "|Name=Q1|,|Description=npn|,|FileLocation=/m/q1.mdl|";
  if (result) std::memcpy(result, text, sizeof text);
}
#endif
