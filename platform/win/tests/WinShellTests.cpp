/*
 * Checks what a shell request records, what it answers and when it starts a program. The fixture
 * gives a test its own folder and puts the process-wide shell settings back afterwards. A small
 * script stands in for the desktop's opener and writes down how it was called, so a test can wait
 * for it and then read what reached it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "WinShell.h"
#include "WinUser.h"

namespace fs = std::filesystem;

namespace {
class Shell : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's folder.
    dir_ = fs::temp_directory_path() / ("winshell_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ClearShellRequests();
  }
  // The observer may capture a test's local variables, so it must not stay set once that test has
  // returned.
  void TearDown() override {
    SetShellLaunches(false);
    SetShellOpener("xdg-open");
    SetShellObserver(nullptr);
    ClearShellRequests();
    fs::remove_all(dir_);
  }
  // An opener that writes its argument count, its arguments and its folder.
  std::string FakeOpener() {
    const fs::path opener = dir_ / "opener";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it is made executable. It prints one item per line, which lets the reader tell a single
    // argument with spaces from several.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << (dir_ / "seen.txt").string()
                          << "\"\npwd >> \"" << (dir_ / "seen.txt").string() << "\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    return opener.string();
  }
  // ShellExecuteA returns a code in the guise of a handle, so it is compared as a number.
  static int Result(HINSTANCE h) { return int(reinterpret_cast<intptr_t>(h)); }
  fs::path dir_;
};
}  // namespace

// Headless, a request is recorded and answered done; on a display only
// "open" goes on, and only to an opener that is there.
TEST_F(Shell, RecordsEveryRequestAndLaunchesOnlyOpenOnADisplay) {
  struct Case {
    bool launches;
    const char* verb;
    const char* file;
    bool openerThere;
    int result;
    std::string recordedVerb;
  };
  // A null verb is recorded as "open". An empty file name is refused even when headless, yet still
  // recorded. No row joins a display, "open" and an opener that exists, so nothing may be
  // launched.
  const Case cases[] = {
      {false, "open", "https://example.org/a", true, kShellExecuteDone, "open"},
      {false, nullptr, "/x/doc.pdf", true, kShellExecuteDone, "open"},
      {false, "print", "/x/doc.pdf", true, kShellExecuteDone, "print"},
      {false, "open", "", true, ERROR_FILE_NOT_FOUND, "open"},
      {true, "print", "/x/doc.pdf", true, SE_ERR_NOASSOC, "print"},
      {true, "open", "/x/doc.pdf", false, SE_ERR_NOASSOC, "open"},
  };
  std::vector<std::string> observed;
  SetShellObserver([&](const TShellRequest& r) { observed.push_back(r.verb + " " + r.file); });
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verb ? c.verb : "(null)") + " " + c.file);
    SetShellLaunches(c.launches);
    SetShellOpener(c.openerThere ? FakeOpener() : (dir_ / "missing").string());
    ClearShellRequests();
    EXPECT_EQ(Result(ShellExecuteA(0, c.verb, c.file, "", nullptr, SW_SHOWNORMAL)), c.result);
    auto requests = ShellRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].verb, c.recordedVerb);
    EXPECT_EQ(requests[0].file, c.file);
    EXPECT_EQ(requests[0].show, SW_SHOWNORMAL);
    EXPECT_FALSE(requests[0].launched);
    EXPECT_EQ(observed.back(), c.recordedVerb + " " + c.file);
  }
  EXPECT_FALSE(fs::exists(dir_ / "seen.txt"));
}

// The opener gets the target as one argument, whatever it holds, in the
// folder asked for; a target like an option stays a file name.
TEST_F(Shell, OpenStartsTheOpenerWithTheTargetAsItsOnlyArgument) {
  SetShellOpener(FakeOpener());
  SetShellLaunches(true);
  fs::create_directories(dir_ / "work");
  struct Case {
    std::string target, argument;
  };
  // Were the first target passed through a shell, its touch command would leave a file named pwned
  // in the work folder.
  const Case cases[] = {
      {"/x/a b;touch pwned $(id) `id`.pdf", "/x/a b;touch pwned $(id) `id`.pdf"},
      {"--help", "./--help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Output left by the previous case must not pass for this one's.
    fs::remove(dir_ / "seen.txt");
    ASSERT_EQ(Result(ShellExecuteA(0, "open", c.target.c_str(), nullptr, (dir_ / "work").c_str(), SW_SHOWNORMAL)),
              kShellExecuteDone);
    const TShellRequest request = ShellRequests().back();
    ASSERT_TRUE(request.launched);
    int status = 0;
    // Waiting makes sure the script has finished writing before its file is read, and it also
    // reaps the child.
    ASSERT_EQ(waitpid(request.process, &status, 0), request.process);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream is(dir_ / "seen.txt");
    std::string count, argument, folder;
    std::getline(is, count);
    std::getline(is, argument);
    std::getline(is, folder);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(argument, c.argument);
    // The temporary folder may be reached through a link, so the expected path is resolved first.
    EXPECT_EQ(fs::path(folder), fs::canonical(dir_ / "work"));
  }
  EXPECT_FALSE(fs::exists(dir_ / "work" / "pwned"));
  // An opener that cannot start in its folder is no success.
  EXPECT_EQ(Result(ShellExecuteA(0, "open", "/x/doc.pdf", nullptr, (dir_ / "none").c_str(), SW_SHOWNORMAL)),
            SE_ERR_NOASSOC);
  // The failed start is still recorded, but as not launched.
  EXPECT_FALSE(ShellRequests().back().launched);
}
