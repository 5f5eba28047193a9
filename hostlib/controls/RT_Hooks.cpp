/*
 * Offers the low-level services that other units build on: a hidden window that passes its
 * messages to a handler, a monitor lookup, form bounds kept in the registry, a jump patched over a
 * routine's entry, and a clip region saved around a drawing step. Installing and removing a hook
 * both write through the writer held in State(), which SetCodeHookWriter can swap. Two pairs of
 * calls belong together: RemoveCodeHook needs the TCodeHook that InstallCodeHook filled, and
 * RestoreClipRegion deletes the region that SaveAndClipRegion made.
 */
#include "RT_Hooks.h"
#include <cstdint>
#include <cstring>
#include "Registry.h"
#include "WinWindows.h"

namespace {
struct TRTHooksState {
  TProcessMemoryWriter writer = WriteProcessMemory;
};
TRTHooksState& State() {
  static TRTHooksState s;
  return s;
}

constexpr size_t kJumpSize = 5;
constexpr BYTE kJmpRel32 = 0xE9;

// All or nothing: what a short write changed is put back.
bool WriteCode(void* address, const BYTE* bytes, const BYTE* restore) {
  size_t written = 0;
  BOOL ok = State().writer(GetCurrentProcess(), address, bytes, kJumpSize, &written);
  if (ok && written == kJumpSize) {
    // Without the flush the processor could still run the instructions it fetched before the
    // write.
    FlushInstructionCache(GetCurrentProcess(), address, kJumpSize);
    return true;
  }
  // After a write that stopped at 3 of the 5 bytes, the first 3 saved bytes go back; a null
  // restore skips this step.
  if (written > 0 && restore) {
    size_t undone = 0;
    State().writer(GetCurrentProcess(), address, restore, written, &undone);
    FlushInstructionCache(GetCurrentProcess(), address, written);
  }
  return false;
}
}  // namespace

// ---- Message window.
TCustomWndProcObject::TCustomWndProcObject() { handle_ = AllocateHWnd(WindowProcedure, LPARAM(this)); }

TCustomWndProcObject::~TCustomWndProcObject() {
  if (handle_) DestroyWindow(handle_);
}

LRESULT TCustomWndProcObject::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TCustomWndProcObject*>(GetWindowUserData(window));
  TMessage m{message, wParam, lParam, 0};
  bool handled = false;
  // With no object or no handler, handled stays false and the default procedure answers. A handler
  // that sets handled must put its answer in m.Result.
  if (self && self->OnMessage) self->OnMessage(m, handled);
  if (!handled) m.Result = DefWindowProcA(window, message, wParam, lParam);
  return m.Result;
}

// ---- Monitors.
void GetMonitorInfoAtPoint(TPoint point, MONITORINFO& info) {
  std::memset(&info, 0, sizeof info);
  HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
  if (!monitor) return;
  // GetMonitorInfoA fails unless cbSize is set beforehand.
  info.cbSize = sizeof info;
  GetMonitorInfoA(monitor, &info);
}

// ---- Form bounds.
void LoadFormBounds(TCustomForm* form, bool loadSize, bool loadPosition) {
  TRegistryIniFile ini(GetFormsSettingsKey());
  const std::string section = form->ClassName();
  // Starting from the form's present bounds lets a single SetBounds serve all cases: a part not
  // asked for, or not stored, is set to what it already was.
  int width = form->Width(), height = form->Height(), left = form->Left(), top = form->Top();
  if (loadSize) {
    width = ini.ReadInteger(section, "Width", width);
    height = ini.ReadInteger(section, "Height", height);
  }
  if (loadPosition) {
    left = ini.ReadInteger(section, "Left", left);
    top = ini.ReadInteger(section, "Top", top);
  }
  form->SetBounds(left, top, width, height);
}

void SaveFormBounds(TCustomForm* form, bool saveSize, bool savePosition) {
  TRegistryIniFile ini(GetFormsSettingsKey());
  const std::string section = form->ClassName();
  if (saveSize) {
    ini.WriteInteger(section, "Width", form->Width());
    ini.WriteInteger(section, "Height", form->Height());
  }
  if (savePosition) {
    ini.WriteInteger(section, "Left", form->Left());
    ini.WriteInteger(section, "Top", form->Top());
  }
}

// ---- Code hooks.
bool InstallCodeHook(void* target, void* replacement, TCodeHook& hook) {
  // Cleared first, so that after a failed install RemoveCodeHook finds no address and does
  // nothing.
  hook.Address = nullptr;
#if defined(__x86_64__)
  // The processor counts the displacement from the end of the jump: from target 0x1000 to
  // replacement 0x2000 it is 0x2000 - 0x1000 - 5 = 0xFFB.
  const intptr_t displacement = intptr_t(replacement) - intptr_t(target) - intptr_t(kJumpSize);
  if (!target || displacement < INT32_MIN || displacement > INT32_MAX) return false;
  size_t read = 0;
  if (!ReadProcessMemory(GetCurrentProcess(), target, hook.SavedBytes, kJumpSize, &read) || read != kJumpSize)
    return false;
  BYTE jump[kJumpSize] = {kJmpRel32};
  const auto rel = int32_t(displacement);
  std::memcpy(jump + 1, &rel, sizeof rel);  // little-endian, as the processor reads it
  if (!WriteCode(target, jump, hook.SavedBytes)) return false;
  hook.Address = target;
  return true;
#else
  // The jump is x86-64's; elsewhere nothing is patched.
  (void)target;
  (void)replacement;
  return false;
#endif
}

void RemoveCodeHook(TCodeHook& hook) {
  if (hook.Address) WriteCode(hook.Address, hook.SavedBytes, nullptr);
}

TProcessMemoryWriter SetCodeHookWriter(TProcessMemoryWriter writer) {
  TProcessMemoryWriter old = State().writer;
  // Null brings the layer's own writer back.
  State().writer = writer ? writer : WriteProcessMemory;
  return old;
}

// ---- Clip regions.
void SaveAndClipRegion(HDC dc, const TRect& rect, HRGN& saved, bool exclude) {
  saved = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn copies into an existing region, hence the empty one made above, and answers 1 when
  // the DC has a clip. Otherwise saved becomes 0, which SelectClipRgn later takes as "no clip".
  if (GetClipRgn(dc, saved) != 1) {
    DeleteObject(saved);
    saved = 0;
  }
  if (exclude) ExcludeClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  else IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
}

void RestoreClipRegion(HDC dc, HRGN saved) {
  SelectClipRgn(dc, saved);
  if (saved) DeleteObject(saved);
}
