/*
 * Keeps the dropped file names that a window reads through a drop handle. InjectDropFiles stores a
 * TDrop and posts its address with WM_DROPFILES; the window reads it with DragQueryFileA and ends
 * it with DragFinish. The list owns each drop until then.
 */
#include "WinDrop.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include "WinMessages.h"
#include "WinWindows.h"

namespace {
struct TDrop {
  std::vector<std::string> files;
};
// Held by pointer, because a drop's address is its handle and must not change as the list grows.
std::vector<std::unique_ptr<TDrop>>& Drops() {
  static std::vector<std::unique_ptr<TDrop>> drops;
  return drops;
}
// Looks the handle up instead of following it, so a finished or unknown one gives null.
TDrop* Find(HDROP drop) {
  for (auto& d : Drops())
    if (reinterpret_cast<HDROP>(d.get()) == drop) return d.get();
  return nullptr;
}
}  // namespace

void DragAcceptFiles(HWND window, BOOL accept) {
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_EXSTYLE);
  SetWindowLongPtrA(window, GWL_EXSTYLE, accept ? style | WS_EX_ACCEPTFILES : style & ~LONG_PTR(WS_EX_ACCEPTFILES));
}

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size) {
  const TDrop* d = Find(drop);
  if (!d) return 0;
  if (index == 0xFFFFFFFFu) return UINT(d->files.size());
  if (index >= d->files.size()) return 0;
  const std::string& name = d->files[index];
  if (buffer && size > 0) {
    // Leaves room for the terminator: "a.txt" into 5 bytes stores "a.tx" and still returns 5.
    const size_t n = std::min<size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
  }
  return UINT(name.size());
}

void DragFinish(HDROP drop) {
  auto& drops = Drops();
  drops.erase(std::remove_if(drops.begin(), drops.end(),
                             [drop](const auto& d) { return reinterpret_cast<HDROP>(d.get()) == drop; }),
              drops.end());
}

bool InjectDropFiles(HWND window, const std::vector<std::string>& files) {
  if (!window || !(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) return false;
  Drops().push_back(std::make_unique<TDrop>(TDrop{files}));
  PostMessageA(window, WM_DROPFILES, WPARAM(Drops().back().get()), 0);
  return true;
}

size_t PendingDrops() { return Drops().size(); }
