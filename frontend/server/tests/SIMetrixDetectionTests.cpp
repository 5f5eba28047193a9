// Finding a SIMetrix installation: the folder of the registry's open command
// and the folder rule with its parent.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "HostRunFixture.h"
#include "SIMetrixDetection.h"

namespace fs = std::filesystem;

TEST(SIMetrixDetection, OpenCommandGivesTheFolderAboveBin) {
  struct TCase {
    const char* command;
    const char* folder;
  };
  const TCase cases[] = {
      {R"("C:\Program Files\SIMetrix53\bin\SIMetrix.exe" "%1")", R"(C:\Program Files\SIMetrix53\)"},
      {R"(C:\Program Files\SIMetrix53\bin\SIMetrix.exe "%1")", R"(C:\Program Files\SIMetrix53\)"},
      {R"("sx/SIMetrix53/BIN/SIMetrix.exe" "%1")", "sx/SIMetrix53/"},
      {"sx/SIMetrix53/bin/SIMetrix.exe", "sx/SIMetrix53/"},
      // Not in a bin folder: the program's own folder.
      {R"("D:\sx\SIMetrix.exe" "%1")", R"(D:\sx\)"},
      // A folder name that merely ends in "bin" is kept.
      {R"("C:\robin\SIMetrix.exe")", R"(C:\robin\)"},
      {R"("C:\robin\bin\SIMetrix.exe")", R"(C:\robin\)"},
      {"bin/SIMetrix.exe", ""},
      {"SIMetrix.exe", ""},
      {"", ""},
      {"\"", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(SIMetrixFolderOfCommand(c.command), c.folder) << c.command;
}

TEST(SIMetrixDetection, FolderIsValidWithBothProgramsOrAsTheirBinFolder) {
  const fs::path dir = FreshTestFolder("sxfolder");
  auto install = [&](const char* name, bool both) {
    fs::create_directories(dir / name / "bin");
    std::ofstream(dir / name / "bin" / "SIMetrix.exe") << "x";
    if (both) std::ofstream(dir / name / "bin" / "sxCommand.exe") << "x";
  };
  install("sx53", true);
  install("half", false);
  fs::create_directories(dir / "sx53" / "bin" / "deeper");
  struct TCase {
    std::string path;
    bool valid;
    std::string result;  // the path afterwards
  };
  const std::string root = dir.string() + "/";
  const TCase cases[] = {
      {root + "sx53", true, root + "sx53/"},
      {root + "sx53/", true, root + "sx53/"},
      {root + "sx53/bin/", true, root + "sx53/"},
      {root + "sx53/bin", true, root + "sx53/"},
      // Only the parent is tried, not the grandparent.
      {root + "sx53/bin/deeper/", false, root + "sx53/bin/deeper/"},
      {root + "half/", false, root + "half/"},
      {root + "missing/", false, root + "missing/"},
      {"", false, ""},
  };
  for (const TCase& c : cases) {
    std::string path = c.path;
    EXPECT_EQ(IsValidSIMetrixFolder(path), c.valid) << c.path;
    EXPECT_EQ(path, c.result) << c.path;
  }
  fs::remove_all(dir);
}
