#pragma once
// Low-level services the library and the client library build on: a hidden
// message window with a handler method, the monitor at a point, form bounds
// kept in the registry, code hooks (a routine's entry patched with a jump to
// a replacement) and saving a DC's clip region around a clipped step.
#include <functional>
#include "Controls.h"
#include "Forms.h"
#include "SettingsPaths.h"  // GetFormsSettingsKey belongs to the client library
#include "WinHooks.h"

// A hidden window whose messages go to OnMessage; what it leaves unhandled
// gets the default window procedure's answer.
class TCustomWndProcObject {
public:
  using TMessageHandler = std::function<void(TMessage& message, bool& handled)>;
  TCustomWndProcObject();
  ~TCustomWndProcObject();
  TCustomWndProcObject(const TCustomWndProcObject&) = delete;
  TCustomWndProcObject& operator=(const TCustomWndProcObject&) = delete;
  HWND Handle() const { return handle_; }
  TMessageHandler OnMessage;

private:
  static LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND handle_ = 0;
};

// The 40-byte record of the monitor nearest to the point; cleared when there is none.
void GetMonitorInfoAtPoint(TPoint point, MONITORINFO& info);

// Under the forms settings key, a section per form class ("Width", "Height",
// "Left", "Top"); missing values keep the form's own.
void LoadFormBounds(TCustomForm* form, bool loadSize, bool loadPosition);
void SaveFormBounds(TCustomForm* form, bool saveSize, bool savePosition);

// The patched address (null when no hook is in place) and the bytes the jump replaced.
struct TCodeHook {
  void* Address = nullptr;
  BYTE SavedBytes[5] = {};
};
// Writes JMP rel32 (E9 and the displacement) at target. False, with nothing
// left written, when the displacement does not fit 32 bits, the processor is
// not x86-64 or the write does not go through whole.
bool InstallCodeHook(void* target, void* replacement, TCodeHook& hook);
// Writes the saved bytes back (again on a second call); the address stays.
void RemoveCodeHook(TCodeHook& hook);
// What writes the code: the layer's WriteProcessMemory unless a test puts
// another in (one that stops short). Answers the previous writer.
using TProcessMemoryWriter = BOOL (*)(HANDLE process, void* address, const void* data, size_t size, size_t* written);
TProcessMemoryWriter SetCodeHookWriter(TProcessMemoryWriter writer);

// Saved becomes a copy of the DC's clip region (0 when it has none); then
// rect is excluded from the clip, or the clip is narrowed to it.
void SaveAndClipRegion(HDC dc, const TRect& rect, HRGN& saved, bool exclude);
// Selects saved back (0 removes the clip) and deletes it.
void RestoreClipRegion(HDC dc, HRGN saved);
