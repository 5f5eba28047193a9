// End-to-end: halvard runs as a child process; the trace shows what it did.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "HostRunFixture.h"

namespace fs = std::filesystem;

namespace {
class Halvard : public ::testing::Test {
protected:
  void SetUp() override { dir_ = FreshTestFolder("halvard"); }
  void TearDown() override { fs::remove_all(dir_); }

  RunResult Run(const std::string& args, const std::string& halvard = HALVARD_PATH) {
    return RunHost(halvard, dir_, args);
  }
  fs::path dir_;
};
}  // namespace

TEST_F(Halvard, RunReportsTheMissingFrontEnd) {
  std::ofstream(dir_ / "deck.nsx") << "title\n.end\n";
  // A program folder of its own: the host without the front end beside it.
  fs::create_directories(dir_ / "bin");
  fs::copy_file(HALVARD_PATH, dir_ / "bin" / "halvard");
  fs::copy_file(PLATFORM_WIN_PATH, dir_ / "bin" / fs::path(PLATFORM_WIN_PATH).filename());
  RunResult r = Run("run " + (dir_ / "deck.nsx").string(), (dir_ / "bin" / "halvard").string());
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.trace.find("the front end Kestra.so is missing"), std::string::npos) << r.trace;
}
