#include "WindowDC.h"

#include "WinPaint.h"

namespace {
// Read at every call: the entry can neither be folded into its callers nor
// shrink to a bare jump to the layer.
using TGetWindowDC = HDC (*)(HWND);
TGetWindowDC const volatile kLayerGetWindowDC = &GetWindowDC;
}  // namespace

// noipa: no inlining, cloning or other interprocedural shortcut around the entry.
__attribute__((noipa, aligned(16))) HDC VclGetWindowDC(HWND window) { return kLayerGetWindowDC(window); }

void* VclGetWindowDCEntry() { return reinterpret_cast<void*>(&VclGetWindowDC); }
