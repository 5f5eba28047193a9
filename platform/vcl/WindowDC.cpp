#include "WindowDC.h"

#include "WinPaint.h"

namespace {
// Read at every call: the entry can neither be folded into its callers nor
// shrink to a bare jump to the layer.
using TGetWindowDC = HDC (*)(HWND);
TGetWindowDC const volatile kLayerGetWindowDC = &GetWindowDC;
}  // namespace

// noipa: no inlining, cloning or other interprocedural shortcut around the entry
// (clang knows no noipa; noinline is the nearest it has).
#if defined(__clang__)
__attribute__((noinline, aligned(16)))
#else
__attribute__((noipa, aligned(16)))
#endif
HDC VclGetWindowDC(HWND window) { return kLayerGetWindowDC(window); }

void* VclGetWindowDCEntry() { return reinterpret_cast<void*>(&VclGetWindowDC); }
