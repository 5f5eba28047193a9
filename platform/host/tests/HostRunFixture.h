#pragma once
// The host run as a child process by the end-to-end tests, in a folder of
// the test's own named after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

// What a run of the host left: its exit code, its standard output and error
// output, and the trace it wrote into the run folder.
struct RunResult {
  int code;
  std::string out;
  std::string trace;
  std::string err;
};

// The folders a test made go when it ends without a failure; a failed
// test's stay for a look, and every test's with SUITE_KEEP_TEST_FOLDERS set
// (to compare two builds' snapshots). Otherwise every run of the suite would
// leave its runs' folders in the temporary folder.
class TTestFolderSweeper : public ::testing::EmptyTestEventListener {
public:
  static void Add(const std::filesystem::path& dir) {
    static TTestFolderSweeper* const sweeper = [] {
      auto* made = new TTestFolderSweeper;  // the listeners own it
      ::testing::UnitTest::GetInstance()->listeners().Append(made);
      return made;
    }();
    sweeper->folders_.push_back(dir);
  }

  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (info.result() && !info.result()->Failed() && !std::getenv("SUITE_KEEP_TEST_FOLDERS"))
      for (const std::filesystem::path& dir : folders_) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
      }
    folders_.clear();
  }

private:
  std::vector<std::filesystem::path> folders_;
};

// <temporary folder>/<prefix>_<pid>_<test name>, made empty.
inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      (prefix + "_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  TTestFolderSweeper::Add(dir);
  return dir;
}

inline std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream is(file);
  std::stringstream s;
  s << is.rdbuf();
  return s.str();
}

// Runs "<host> --run-dir <runDir> <args>", the host command given with
// whatever precedes it on the shell line. Its error output goes to a
// temporary file outside the run folder, which keeps only what the host
// wrote, or to stderrFile where one is named (kept, as a user's would be).
inline RunResult RunHost(const std::string& host, const std::filesystem::path& runDir, const std::string& args,
                         const std::filesystem::path& stderrFile = {}) {
  std::string errFile = stderrFile.string();
  if (errFile.empty()) {
    errFile = (std::filesystem::temp_directory_path() / "halvard-stderr-XXXXXX").string();
    int fd = mkstemp(errFile.data());
    if (fd >= 0) close(fd);
  }
  const std::string cmd = host + " --run-dir " + runDir.string() + " " + args + " 2>" + errFile;
  RunResult r{};
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.trace = ReadWholeFile(runDir / "trace.log");
  r.err = ReadWholeFile(errFile);
  if (stderrFile.empty()) std::filesystem::remove(errFile);
  return r;
}

// "halvard run DECK" of the program folder bin started and left running, its
// output and error output in the files named, its settings under dir; the
// process id, or 0 when it could not be started.
inline pid_t SpawnHostRun(const std::string& bin, const std::filesystem::path& dir, const std::filesystem::path& deck,
                          const std::filesystem::path& out, const std::filesystem::path& err) {
  const std::string halvard = bin + "/halvard", path = deck.string();
  const std::string config = "XDG_CONFIG_HOME=" + (dir / "config").string();
  std::vector<char*> argv = {const_cast<char*>(halvard.c_str()), const_cast<char*>("run"),
                             const_cast<char*>(path.c_str()), nullptr};
  std::vector<char*> envp = {const_cast<char*>(config.c_str()), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  if (posix_spawn(&pid, halvard.c_str(), &files, nullptr, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

// Blocks until a file whose name begins with prefix appears in dir, holding
// at least minSize bytes (true), or the process ends first (false). No clock:
// inotify and the process's pidfd.
inline bool WaitForFileOrExit(const std::filesystem::path& dir, const std::string& prefix, pid_t pid,
                              std::uintmax_t minSize = 0) {
  const int watch = inotify_init1(IN_CLOEXEC);
  const int process = int(syscall(SYS_pidfd_open, pid, 0));
  if (watch < 0 || process < 0 || inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_MODIFY) < 0) return false;
  const auto there = [&](const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    return !ec && size >= minSize;
  };
  bool seen = false;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    seen = seen || (e.path().filename().string().rfind(prefix, 0) == 0 && there(e.path()));
  while (!seen) {
    pollfd fds[2] = {{watch, POLLIN, 0}, {process, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) break;
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    const ssize_t n = read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len && std::string(event->name).rfind(prefix, 0) == 0 && there(dir / event->name)) seen = true;
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  }
  close(watch);
  close(process);
  return seen;
}
