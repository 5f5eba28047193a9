#include "WinShell.h"
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include "WinIcons.h"
#include "WinModules.h"
#include "WinResources.h"

namespace {
struct ShellState {
  std::mutex lock;
  TShellObserver observer;
  bool launches = false;
  std::string opener = "xdg-open";
  std::vector<TShellRequest> requests;
  std::vector<pid_t> children;
};
ShellState& ShellStateOf() {
  static ShellState s;
  return s;
}

// The opener's full path from PATH, or empty when it is not installed.
std::string ShellFindProgram(const std::string& program) {
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;  // never the working folder
    std::string candidate = dir + "/" + program;
    struct stat st {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

// Openers that have finished are collected, so none lingers as a zombie.
void ShellReapChildren(ShellState& s) {
  std::erase_if(s.children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Starts the program with the target as its only argument: no shell, so no
// character of the target can change what runs. A target that would read as
// an option is made a path of the working folder. Answers the process id, 0
// when the program could not be started (the child reports a failed exec
// through a pipe that a successful one closes).
pid_t ShellStart(ShellState& s, const std::string& program, const std::string& target, const std::string& folder) {
  std::string argument = !target.empty() && target[0] == '-' ? "./" + target : target;
  std::vector<char*> argv{const_cast<char*>(program.c_str()), argument.data(), nullptr};
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return 0;
  pid_t pid = fork();
  if (pid == 0) {
    // The host's own files (trace, registry) stay the host's.
    close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
    int error = 0;
    if (!folder.empty() && chdir(folder.c_str()) != 0) error = errno;
    else {
      execv(argv[0], argv.data());
      error = errno;
    }
    ssize_t written = write(report[1], &error, sizeof error);
    (void)written;
    _exit(127);
  }
  close(report[1]);
  int error = 0;
  ssize_t got = -1;
  while (pid > 0 && (got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (pid < 0) return 0;
  if (got != 0) {
    waitpid(pid, nullptr, 0);
    return 0;
  }
  s.children.push_back(pid);
  return pid;
}
}  // namespace

void SetShellObserver(TShellObserver observer) {
  std::lock_guard<std::mutex> g(ShellStateOf().lock);
  ShellStateOf().observer = std::move(observer);
}
void SetShellLaunches(bool on) {
  std::lock_guard<std::mutex> g(ShellStateOf().lock);
  ShellStateOf().launches = on;
}
void SetShellOpener(const std::string& program) {
  std::lock_guard<std::mutex> g(ShellStateOf().lock);
  ShellStateOf().opener = program;
}
std::vector<TShellRequest> ShellRequests() {
  std::lock_guard<std::mutex> g(ShellStateOf().lock);
  return ShellStateOf().requests;
}
void ClearShellRequests() {
  std::lock_guard<std::mutex> g(ShellStateOf().lock);
  ShellStateOf().requests.clear();
}

HINSTANCE ShellExecuteA(HWND, const char* verb, const char* file, const char* parameters, const char* directory,
                        int showCommand) {
  TShellRequest r;
  r.verb = verb && *verb ? verb : "open";
  r.file = file ? file : "";
  r.parameters = parameters ? parameters : "";
  r.directory = directory ? directory : "";
  r.show = showCommand;
  TShellObserver observer;
  {
    std::lock_guard<std::mutex> g(ShellStateOf().lock);
    ShellState& s = ShellStateOf();
    ShellReapChildren(s);
    if (r.file.empty()) r.result = ERROR_FILE_NOT_FOUND;
    else if (!s.launches) r.result = kShellExecuteDone;  // recorded is all a headless run does
    else if (strcasecmp(r.verb.c_str(), "open") != 0) r.result = SE_ERR_NOASSOC;
    else {
      std::string program = ShellFindProgram(s.opener);
      r.process = program.empty() ? 0 : int(ShellStart(s, program, r.file, r.directory));
      r.launched = r.process > 0;
      r.result = r.launched ? kShellExecuteDone : SE_ERR_NOASSOC;
    }
    s.requests.push_back(r);
    observer = s.observer;
  }
  if (observer) observer(r);
  return reinterpret_cast<HINSTANCE>(intptr_t(r.result));
}

HICON ExtractIconA(HINSTANCE, const char* file, UINT index) {
  if (!file) return 0;
  HMODULE module = LoadLibraryA(file);
  if (!module) return 0;
  HICON icon = 0;
  if (const char* name = ResourceNameAt(module, RT_GROUP_ICON, index)) icon = LoadIconA(module, name);
  FreeLibrary(module);
  return icon;
}
