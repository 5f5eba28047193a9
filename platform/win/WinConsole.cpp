#include "WinConsole.h"
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {
struct TConsoleSignal {
  int signal;
  DWORD event;
};
constexpr TConsoleSignal kSignals[] = {{SIGINT, CTRL_C_EVENT}, {SIGTERM, CTRL_CLOSE_EVENT}};

// Written by the signal handler, hence lock-free atomics only.
std::atomic<bool> pendingSignals[std::size(kSignals)];
std::atomic<bool> anyPending{false};
// The self-pipe: the handler writes a byte, the dispatch drains it.
int wakeRead = -1, wakeWrite = -1;
static_assert(std::atomic<bool>::is_always_lock_free);

struct TConsoleState {
  std::vector<PHANDLER_ROUTINE> handlers;
  bool installed = false;
  bool dispatching = false;
  std::thread::id thread;  // the handlers run on the thread that added the first
};
TConsoleState& State() {
  static TConsoleState s;
  return s;
}

void MarkSignal(int signal) {
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    if (kSignals[i].signal == signal) pendingSignals[i].store(true);
  anyPending.store(true);
  if (wakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wakeWrite, &byte, 1);  // a full pipe already wakes
  }
}

void InstallSignalHandlers() {
  int ends[2];
  if (pipe(ends) == 0) {
    for (int fd : ends) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    wakeRead = ends[0], wakeWrite = ends[1];
  }
  struct sigaction action {};
  action.sa_handler = MarkSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND: a second signal ends a process whose run does not stop.
  // SA_RESTART: a blocking read or write goes on; the mark is looked at later.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  for (const auto& s : kSignals) sigaction(s.signal, &action, nullptr);
}
}  // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  auto& s = State();
  if (!handler) return 0;
  if (!add) {
    auto it = std::find(s.handlers.begin(), s.handlers.end(), handler);
    if (it == s.handlers.end()) return 0;
    s.handlers.erase(it);
    return 1;
  }
  s.handlers.push_back(handler);
  if (!s.installed) {
    s.thread = std::this_thread::get_id();
    InstallSignalHandlers();
  }
  s.installed = true;
  return 1;
}

void DispatchConsoleEvents() {
  if (!anyPending.load(std::memory_order_relaxed)) return;
  auto& s = State();
  // A handler that pumps (a stop command does) comes back here.
  if (s.dispatching || std::this_thread::get_id() != s.thread) return;
  s.dispatching = true;
  anyPending.store(false);
  char drain[64];
  while (wakeRead >= 0 && read(wakeRead, drain, sizeof drain) > 0) {
  }
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (!pendingSignals[i].exchange(false)) continue;
    const std::vector<PHANDLER_ROUTINE> handlers = s.handlers;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
      if ((*it)(kSignals[i].event)) break;
  }
  s.dispatching = false;
}

int ConsoleEventDescriptor() { return wakeRead; }
