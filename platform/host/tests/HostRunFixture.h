#pragma once
// The host run as a child process by the end-to-end tests, in a folder of
// the test's own named after it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
// test's stay for a look. Otherwise every run of the suite would leave its
// runs' folders in the temporary folder.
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
    if (info.result() && !info.result()->Failed())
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
