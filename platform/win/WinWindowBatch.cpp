// Deferred window positions, gathered in a batch and applied in the order
// given, and the window animation on the clock.
#include <algorithm>
#include <memory>
#include <vector>
#include "WinClock.h"
#include "WinWindows.h"

struct TDeferredPositions {
  std::vector<WINDOWPOS> positions;
};

namespace {
// The live batches, so that a stale or foreign handle is refused, not followed.
std::vector<std::unique_ptr<TDeferredPositions>>& Batches() {
  static std::vector<std::unique_ptr<TDeferredPositions>> batches;
  return batches;
}
auto FindBatch(HDWP batch) {
  auto& all = Batches();
  return std::find_if(all.begin(), all.end(), [&](const auto& b) { return b.get() == batch; });
}
void FreeBatch(HDWP batch) {
  auto it = FindBatch(batch);
  if (it != Batches().end()) Batches().erase(it);
}
}  // namespace

HDWP BeginDeferWindowPos(int count) {
  if (count < 0) return nullptr;
  auto batch = std::make_unique<TDeferredPositions>();
  batch->positions.reserve(size_t(count));
  Batches().push_back(std::move(batch));
  return Batches().back().get();
}

HDWP DeferWindowPos(HDWP batch, HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  if (FindBatch(batch) == Batches().end()) return nullptr;
  if (!IsWindow(window)) {
    FreeBatch(batch);
    return nullptr;
  }
  // A second position for the same window replaces the first, as one call would.
  auto& positions = batch->positions;
  WINDOWPOS wp{window, insertAfter, x, y, width, height, flags};
  auto same = std::find_if(positions.begin(), positions.end(), [&](const WINDOWPOS& p) { return p.hwnd == window; });
  if (same != positions.end()) *same = wp;
  else positions.push_back(wp);
  return batch;
}

BOOL EndDeferWindowPos(HDWP batch) {
  auto it = FindBatch(batch);
  if (it == Batches().end()) return 0;
  // Taken out first: a window procedure may begin a batch of its own.
  std::unique_ptr<TDeferredPositions> taken = std::move(*it);
  Batches().erase(it);
  BOOL ok = 1;
  for (const WINDOWPOS& p : taken->positions)
    if (!SetWindowPos(p.hwnd, p.hwndInsertAfter, p.x, p.y, p.cx, p.cy, p.flags)) ok = 0;
  return ok;
}

BOOL AnimateWindow(HWND window, DWORD milliseconds, DWORD flags) {
  if (!IsWindow(window)) return 0;
  // Showing a shown window, or hiding a hidden one, is refused as the system does.
  const bool shown = GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE;
  if (bool(flags & AW_HIDE) != shown) return 0;
  Sleep(milliseconds);
  if (!IsWindow(window)) return 0;
  return SetWindowPos(window, 0, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (flags & AW_HIDE ? SWP_HIDEWINDOW : SWP_SHOWWINDOW) |
                          (flags & AW_ACTIVATE ? 0 : SWP_NOACTIVATE));
}
