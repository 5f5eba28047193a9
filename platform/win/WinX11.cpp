#include "WinX11.h"
#include <dlfcn.h>
#include <algorithm>
#include <cstdlib>
#include "WinClock.h"
#include "WinModules.h"
#include "WinWindowState.h"

namespace {
struct TDisplayState {
  TDisplayHooks hooks{};
  bool attached = false;
  bool painting = false;  // reading a surface back must not report itself
};
TDisplayState& State() {
  static TDisplayState s;
  return s;
}
}  // namespace

void SetDisplayHooks(const TDisplayHooks* hooks) {
  State().attached = hooks != nullptr;
  State().hooks = hooks ? *hooks : TDisplayHooks{};
}

bool ShowOnDisplay(std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return fail("DISPLAY is not set");
  std::string self = ModuleFileOfAddress(reinterpret_cast<const void*>(&ShowOnDisplay));
  std::string path = self.substr(0, self.rfind('/') + 1) + "libplatform_winx11.so";
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* e = dlerror();
    return fail("the display library is not available: " + std::string(e ? e : path));
  }
  using TAttach = bool (*)(std::string*);
  auto attach = reinterpret_cast<TAttach>(dlsym(lib, "WinX11_Attach"));
  if (!attach) return fail("the display library has no WinX11_Attach");
  return attach(error);  // the library stays loaded for the process
}

void NotifySurfacePainted(HWND topLevel) {
  auto& s = State();
  if (!s.attached || s.painting || !topLevel || !s.hooks.SurfacePainted) return;
  s.painting = true;
  s.hooks.SurfacePainted(topLevel);
  s.painting = false;
}

bool TakeDisplayInput(bool wait) {
  auto& s = State();
  if (!s.attached || !s.hooks.TakeInput) return false;
  // An idle wait lasts until the next timer or hover is due; without one it
  // still wakes now and then, for anything that looks round when idle.
  constexpr uint64_t kLongestWait = 5000;
  const uint64_t now = GetTickCount64(), due = std::min(TimersNextDue(), InputHoverDue());
  const uint64_t pause = due <= now ? 0 : std::min(due - now, kLongestWait);
  return s.hooks.TakeInput(wait, int(pause));
}
