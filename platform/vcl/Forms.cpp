#include "Forms.h"
#include "WinModules.h"

void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

std::string TApplication::ExeName() const { return GetModuleFileNameStr(nullptr); }

TApplication& Application() {
  static TApplication app;
  return app;
}
