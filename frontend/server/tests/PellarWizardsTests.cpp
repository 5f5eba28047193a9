// The wizard manager: the folder scanner, the probe of each library and the
// look-up by kind, over the stand-in wizards built beside the tests.
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include "HostRunFixture.h"
#include "PellarWizards.h"
#include "WinIcons.h"
#include "WinModules.h"

namespace fs = std::filesystem;

namespace {
// Records the hooks in the order they come.
class TRecordingDirectory : public TDirectory {
public:
  std::vector<std::string> calls;

protected:
  void FileFound(const std::string& path) override { calls.push_back("file " + fs::path(path).filename().string()); }
  void FolderEntered(const std::string& folder) override {
    calls.push_back("enter " + fs::path(folder).filename().string());
  }
  void ScanBegins() override { calls.push_back("begin"); }
  void ScanEnds() override { calls.push_back("end"); }
  void FolderBegins() override { calls.push_back("folder"); }
  void FolderEnds() override { calls.push_back("folder end"); }
};
}  // namespace

TEST(PellarWizards, JoinPathAddsOneSeparator) {
  struct TCase {
    const char* folder;
    const char* joined;
  };
  for (TCase c : {TCase{"", "x"}, TCase{"/a", "/a/x"}, TCase{"/a/", "/a/x"}, TCase{"c:\\a\\", "c:\\a\\x"}})
    EXPECT_EQ(JoinPath(c.folder, "x"), c.joined) << c.folder;
}

// Plain files only, masks in order, then the subfolders when recursive;
// folders and dot files never count as files.
TEST(PellarWizards, DirectoryScansMasksInOrderAndRecursesAfterThem) {
  const fs::path dir = FreshTestFolder("wizdir");
  fs::create_directories(dir / "top" / "sub" / "b.txt");  // a folder that matches a mask
  for (const char* f : {"top/a.txt", "top/b.dat", "top/.hidden.txt", "top/sub/c.txt"}) std::ofstream(dir / f) << "x";
  struct TCase {
    bool recursive;
    std::vector<std::string> calls;
  };
  const TCase cases[] = {
      {false, {"begin", "folder", "enter top", "file b.dat", "file a.txt", "end"}},
      {true,
       {"begin", "folder", "enter top", "file b.dat", "file a.txt", "folder", "enter sub", "file c.txt", "folder",
        "enter b.txt", "folder end", "folder end", "folder end", "end"}},
  };
  for (const TCase& c : cases) {
    TRecordingDirectory d;
    d.SetFolder((dir / "top").string(), c.recursive);
    d.AddMask("*.dat");
    d.AddMask("*.txt");
    d.Scan();
    EXPECT_EQ(d.calls, c.calls) << c.recursive;
  }
  fs::remove_all(dir);
}

TEST(PellarWizards, DirectoryKeepsAHundredMasksAndSetFolderClearsThem) {
  TDirectory d;
  for (int i = 0; i < 101; ++i) d.AddMask("m" + std::to_string(i));
  ASSERT_EQ(d.Masks().size(), TDirectory::kMaxMasks);
  EXPECT_EQ(d.Masks().back(), "m99");
  d.SetFolder("/tmp", false);
  EXPECT_TRUE(d.Masks().empty());
}

// The variant without a subkind export is left out and the scan goes on; the
// one in a subfolder is not found; the folder goes to standard output.
TEST(PellarWizards, ManagerKeepsTheWizardsThatPassTheProbe) {
  testing::internal::CaptureStdout();
  TPellarWizardManager manager(std::string(WIZARD_PROBE_DIR) + "/");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("SpiceModelWizardPath:" WIZARD_PROBE_DIR "/\n"),
            std::string::npos);
  ASSERT_EQ(manager.Count(), 2);
  EXPECT_EQ(manager.Items(0)->Description, "Probe Wizard");
  EXPECT_EQ(manager.Items(1)->Description, "Broken Wizard");
  EXPECT_EQ(manager.Items(0)->Kind, "General");
  EXPECT_EQ(manager.Items(0)->SubKind, "Generic Editor");
  EXPECT_EQ(manager.Items(2), nullptr);
  EXPECT_EQ(manager.Items(-1), nullptr);
  // Probed and its icon taken, and freed again: nothing stays loaded until a
  // wizard runs.
  EXPECT_EQ(manager.Items(0)->Module, nullptr);
  EXPECT_EQ(GetModuleHandleA("Mq_Probe.so"), nullptr);
  // The probe's own green icon, and the front end's icon for the one without.
  for (int i = 0; i < 2; ++i) {
    SIZE size{};
    ASSERT_NE(manager.Items(i)->Icon, 0u) << i;
    EXPECT_TRUE(GetIconSize(manager.Items(i)->Icon, &size));
    EXPECT_EQ(size.cx, 32);
  }
  EXPECT_NE(manager.Items(0)->Icon, manager.Items(1)->Icon);
}

TEST(PellarWizards, FindByKindIgnoresCaseAndTakesTheFirst) {
  testing::internal::CaptureStdout();
  TPellarWizardManager manager(WIZARD_PROBE_DIR);
  testing::internal::GetCapturedStdout();
  struct TCase {
    const char* kind;
    const char* subKind;
    bool found;
  };
  for (TCase c : {TCase{"general", "generic editor", true}, TCase{"GENERAL", "Generic Editor", true},
                  TCase{"", "", false}, TCase{"General", "", false}, TCase{"Transistor", "BJT", false}}) {
    EXPECT_EQ(manager.FindByKind(c.kind, c.subKind), c.found ? manager.Items(0) : nullptr) << c.kind << c.subKind;
  }
}

// Loaded to run, bound, and the result text written; a wizard without
// RunWizard stays unbound.
TEST(PellarWizards, LoadedWizardRunsAndWritesItsResult) {
  testing::internal::CaptureStdout();
  TPellarWizardManager manager(WIZARD_PROBE_DIR);
  TComponentWizardDLL* probe = manager.Items(0);
  TComponentWizardDLL* broken = manager.Items(1);
  ASSERT_TRUE(probe && broken);
  ASSERT_TRUE(probe->Load());
  ASSERT_NE(probe->RunWizard, nullptr);
  char result[1024] = "";
  probe->RunWizard(1, 2, 3, 4, 0, result);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_STREQ(result, "|Name=Q1|,|Description=npn|,|FileLocation=/m/q1.mdl|");
  EXPECT_NE(out.find("probe wizard runs: 1,2 3x4 mode 0"), std::string::npos) << out;
  ASSERT_TRUE(broken->Load());
  EXPECT_EQ(broken->RunWizard, nullptr);
}
