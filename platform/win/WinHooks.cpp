#include "WinHooks.h"
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>
#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include "WinWindowState.h"

namespace {
struct THook {
  HHOOK handle;
  int kind;
  HOOKPROC proc;
  bool removed;
};
struct THookState {
  std::vector<THook> hooks;  // newest first
  HHOOK next = 0x48000001;
  int calling = 0;  // chains in progress: removed hooks stay listed until they end
};
THookState& State() {
  static THookState s;
  return s;
}

constexpr int kKinds[] = {WH_MSGFILTER, WH_KEYBOARD,       WH_GETMESSAGE,  WH_CALLWNDPROC, WH_CBT,
                          WH_MOUSE,     WH_CALLWNDPROCRET, WH_KEYBOARD_LL, WH_MOUSE_LL};

LRESULT CallFrom(size_t start, int kind, int code, WPARAM wp, LPARAM lp) {
  auto& s = State();
  for (size_t i = start; i < s.hooks.size(); ++i) {
    if (s.hooks[i].kind != kind || s.hooks[i].removed) continue;
    ++s.calling;
    LRESULT r = s.hooks[i].proc(code, wp, lp);
    if (--s.calling == 0) std::erase_if(s.hooks, [](const THook& h) { return h.removed; });
    return r;
  }
  return 0;
}
}  // namespace

bool HasHooks(int kind) {
  for (const THook& h : State().hooks)
    if (h.kind == kind && !h.removed) return true;
  return false;
}

LRESULT CallHooks(int kind, int code, WPARAM wp, LPARAM lp) { return CallFrom(0, kind, code, wp, lp); }

HHOOK SetWindowsHookExA(int kind, HOOKPROC proc, HINSTANCE, DWORD threadId) {
  if (!proc || std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds)) return 0;
  if (threadId && threadId != GetCurrentThreadId()) return 0;
  auto& s = State();
  HHOOK h = s.next++;
  s.hooks.insert(s.hooks.begin(), {h, kind, proc, false});
  return h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  auto& s = State();
  auto it =
      std::find_if(s.hooks.begin(), s.hooks.end(), [&](const THook& h) { return h.handle == hook && !h.removed; });
  if (it == s.hooks.end()) return 0;
  if (s.calling) it->removed = true;
  else s.hooks.erase(it);
  return 1;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp) {
  auto& s = State();
  for (size_t i = 0; i < s.hooks.size(); ++i)
    if (s.hooks[i].handle == hook) return CallFrom(i + 1, s.hooks[i].kind, code, wp, lp);
  return 0;
}

// ---- the process's own memory ----
namespace {
const HANDLE kSelf = reinterpret_cast<HANDLE>(intptr_t(-1));

// The protection of every page in [begin, end), from the process's map; false
// when a page is not mapped.
bool PageProtections(uintptr_t begin, uintptr_t end, std::vector<std::pair<uintptr_t, int>>& out) {
  FILE* f = std::fopen("/proc/self/maps", "r");
  if (!f) return false;
  long page = sysconf(_SC_PAGESIZE);
  char line[512];
  std::vector<std::tuple<uintptr_t, uintptr_t, int>> maps;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long a, b;
    char perms[5] = {};
    if (std::sscanf(line, "%lx-%lx %4s", &a, &b, perms) != 3) continue;
    int prot =
        (perms[0] == 'r' ? PROT_READ : 0) | (perms[1] == 'w' ? PROT_WRITE : 0) | (perms[2] == 'x' ? PROT_EXEC : 0);
    maps.emplace_back(a, b, prot);
  }
  std::fclose(f);
  for (uintptr_t p = begin & ~uintptr_t(page - 1); p < end; p += uintptr_t(page)) {
    auto it =
        std::find_if(maps.begin(), maps.end(), [p](auto& m) { return std::get<0>(m) <= p && p < std::get<1>(m); });
    if (it == maps.end()) return false;
    out.emplace_back(p, std::get<2>(*it));
  }
  return true;
}

// The fast roads. Every code hook is set at a module's load and taken out at
// its unload, and reading the process's map for each (its text made by the
// kernel line by line, two protection changes splitting and joining the
// code's mapping) was a tenth of a batch run's load-time work. The kernel
// reads for us and answers a fault for a page that cannot be read; the
// process's memory file writes as a debugger does, into the page's private
// copy, whatever its protection. Each answers -1 where the system refuses
// the road itself (no such call, a locked-down memory file): the map is read
// then as before.
enum TFastRoad : int { frFailed = 0, frDone = 1, frRefused = -1 };

TFastRoad ReadOwnMemory(const void* address, void* data, size_t size) {
  iovec local{data, size}, remote{const_cast<void*>(address), size};
  const ssize_t n = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
  if (n == static_cast<ssize_t>(size)) return frDone;
  return n < 0 && errno != EFAULT ? frRefused : frFailed;
}

TFastRoad WriteOwnMemory(void* address, const void* data, size_t size) {
  // All or nothing: what is there is kept to be put back after a short write.
  std::vector<unsigned char> before(size);
  if (ReadOwnMemory(address, before.data(), size) != frDone) return frRefused;
  const int fd = open("/proc/self/mem", O_RDWR | O_CLOEXEC);
  if (fd < 0) return frRefused;
  const off_t at = static_cast<off_t>(reinterpret_cast<uintptr_t>(address));
  const ssize_t n = pwrite(fd, data, size, at);
  if (n > 0 && n < static_cast<ssize_t>(size)) (void)!pwrite(fd, before.data(), size_t(n), at);
  close(fd);
  return n == static_cast<ssize_t>(size) ? frDone : frRefused;
}
}  // namespace

HANDLE GetCurrentProcess() { return kSelf; }

BOOL WriteProcessMemory(HANDLE process, void* address, const void* data, size_t size, size_t* written) {
  if (written) *written = 0;
  if (process != kSelf || !address || !data) return 0;
  uintptr_t begin = uintptr_t(address), end = begin + size;
  if (WriteOwnMemory(address, data, size) == frDone) {
    __builtin___clear_cache(reinterpret_cast<char*>(begin), reinterpret_cast<char*>(end));
    if (written) *written = size;
    return 1;
  }
  std::vector<std::pair<uintptr_t, int>> pages;
  if (!PageProtections(begin, end, pages)) return 0;
  size_t page = size_t(sysconf(_SC_PAGESIZE));
  for (auto& [p, prot] : pages)
    if (!(prot & PROT_WRITE) && mprotect(reinterpret_cast<void*>(p), page, prot | PROT_READ | PROT_WRITE) != 0) {
      for (auto& [q, old] : pages) {
        if (q == p) break;
        mprotect(reinterpret_cast<void*>(q), page, old);
      }
      return 0;
    }
  std::memcpy(address, data, size);
  for (auto& [p, prot] : pages)
    if (!(prot & PROT_WRITE)) mprotect(reinterpret_cast<void*>(p), page, prot);
  __builtin___clear_cache(reinterpret_cast<char*>(begin), reinterpret_cast<char*>(end));
  if (written) *written = size;
  return 1;
}

BOOL ReadProcessMemory(HANDLE process, const void* address, void* data, size_t size, size_t* read) {
  if (read) *read = 0;
  if (process != kSelf || !address || !data) return 0;
  if (const TFastRoad road = ReadOwnMemory(address, data, size); road != frRefused) {
    if (road == frDone && read) *read = size;
    return road == frDone;
  }
  std::vector<std::pair<uintptr_t, int>> pages;
  if (!PageProtections(uintptr_t(address), uintptr_t(address) + size, pages)) return 0;
  for (auto& [p, prot] : pages)
    if (!(prot & PROT_READ)) return 0;
  std::memcpy(data, address, size);
  if (read) *read = size;
  return 1;
}

BOOL FlushInstructionCache(HANDLE process, const void* address, size_t size) {
  if (process != kSelf) return 0;
  char* p = const_cast<char*>(static_cast<const char*>(address));
  __builtin___clear_cache(p, p + size);
  return 1;
}
