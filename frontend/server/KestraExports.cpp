// Kestra.so's exports: the plug-in entry, the progress functions the
// engine binds by name while a run is inside Pellar_Start, and the model
// wizards' chooser, which the wizards reach while they run.
#include "ClientHolder.h"
#include "FormBases.h"
#include "Forms.h"
#include "KestraServerModule.h"
#include "KestraWizardDialog.h"
#include "StatusBar.h"

#define KESTRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// No exception leaves an export; a host failure here only costs the display.
template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (...) {
  }
}
void UpdateAndPump(int32_t steps) {
  Guarded([&] { StatusPercentUpdate(steps); });
  // The pump is what lets a queued StopSimulator reach the engine.
  Guarded([] { Application().ProcessMessages(); });
}
void PercentInit(int32_t total) {
  Guarded([&] { StatusPercentInit(GetStatusBarText(2), total); });
}
void SetState(const char* text) {
  Guarded([&] { SetStatusBarText(2, Utf8ToWide(text ? text : "")); });
}
}  // namespace

KESTRA_EXPORT int32_t ServerFactory(IClient* client, IServerModule** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return HostCall([&] {
    InitClientLibrary();
    auto module = CreateKestraServerModule(client);
    *out = module.Detach();
  });
}

KESTRA_EXPORT void SimAPI_PercentInit(int32_t total) { PercentInit(total); }
KESTRA_EXPORT void SimAPI_PercentUpdate(int32_t steps) { UpdateAndPump(steps); }
KESTRA_EXPORT void SimAPI_PercentFinish() {
  Guarded([] { StatusPercentFinish(); });
}
KESTRA_EXPORT void SimAPI_StatusBar_PushStatus() {
  Guarded([] { PushStatusBar(); });
}
KESTRA_EXPORT void SimAPI_StatusBar_SetState(const char* text) { SetState(text); }
KESTRA_EXPORT void SimAPI_StatusBar_PopStatus() {
  Guarded([] { PopStatusBar(); });
}

KESTRA_EXPORT int32_t PascalEnd_InitializeGauge(int32_t, int32_t) {
  PercentInit(100);
  return 1;
}
KESTRA_EXPORT int32_t PascalEnd_UpdateGauge(int32_t) {
  UpdateAndPump(1);
  return 1;
}
KESTRA_EXPORT int32_t PascalEnd_WriteInMessagesListBox(const char* text) {
  SetState(text);
  return 1;
}

// Zero-terminated texts, since counted strings do not cross the C boundary;
// a null text reads as empty, and a null buffer drops the wizard's result.
KESTRA_EXPORT void RunWizardDialog(const char* kind, const char* subKind, char* result) {
  try {
    std::string scratch;
    if (!result) {
      scratch.assign(kWizardResultSize, '\0');
      result = scratch.data();
    }
    RunWizardDialog(std::string(kind ? kind : ""), std::string(subKind ? subKind : ""), result);
  } catch (const std::exception& e) {
    Guarded([&] { HandleApplicationError(e); });
  } catch (...) {
  }
}
KESTRA_EXPORT void HideFirstWizard() {
  Guarded([] { TKestraWizardDialog::HideFirst(); });
}
KESTRA_EXPORT void ShowFirstWizard(int32_t top, int32_t left) {
  Guarded([&] { TKestraWizardDialog::ShowFirst(top, left); });
}
KESTRA_EXPORT void CloseFirstWizard() {
  Guarded([] { TKestraWizardDialog::CloseFirst(); });
}
