// The "SIMetrix" preference page, whole road: halvard loads Kestra from a
// test program folder and runs a script that opens the page.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "HostRunFixture.h"
#include "TestText.h"

namespace fs = std::filesystem;

namespace {
const char* const kSIMetrixPageCommandKey = R"(Software\Classes\SIMetrixComponent\shell\Open\command\)";

// Gives each test a fresh folder that serves as program, preference and working folder at once.
// Install and Store lay out files in it and must come before RunPage, which writes the script,
// starts the host there and returns its exit code, error output and trace.
class SIMetrixPage : public ::testing::Test {
protected:
  void SetUp() override { dir_ = FreshTestFolder("sxpage"); }
  void TearDown() override { fs::remove_all(dir_); }

  // A fake installation below the run folder, which is the host's working folder.
  void Install(const std::string& folder) {
    // Both programs are needed for the folder to count as an installation; their content plays no
    // part.
    fs::create_directories(dir_ / folder / "bin");
    for (const char* program : {"SIMetrix.exe", "sxCommand.exe"}) std::ofstream(dir_ / folder / "bin" / program) << "x";
  }
  void Store(const std::string& ini) {
    fs::create_directories(dir_ / "prefs" / "SIM");
    // Replaces the whole file, so a test must pass all the keys it wants stored in one call.
    std::ofstream(dir_ / "prefs" / "SIM" / "Kestra.ini") << ini;
  }
  RunResult RunPage(const std::string& script, const std::string& options = "") {
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before the host starts.
    std::ofstream(dir_ / "page.hscript") << "load " << KESTRA_ENGINE_DIR << "/Kestra.so\n"
                                         << "run Client:SetupPreferences Server=SIM|PageName=SIMetrix\n"
                                         << script;
    const std::string host = "cd " + dir_.string() + " && XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " +
                             KESTRA_ENGINE_DIR + "/halvard";
    return RunHost(host, dir_, options + " --script " + (dir_ / "page.hscript").string());
  }
  // Builds the script line that sets the open command in the registry. Quotes and backslashes get
  // a backslash in front, so "a.exe" "%1" is written as "\"a.exe\" \"%1\"" and arrives as one
  // argument.
  static std::string Command(const std::string& text) {
    std::string quoted;
    for (char c : text) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return std::string("regvalue HKLM ") + kSIMetrixPageCommandKey + " \"\" \"" + quoted + "\"\n";
  }
  // The snapshot's line of a control.
  static std::string SnapLine(const std::string& snap, const std::string& name) {
    // The newline before and the blank after the name make it match as a whole word at a line
    // start, so Label_X doesn't hit Label_XY. A control that isn't there gives an empty line,
    // which then fails the search for " visible".
    const size_t at = snap.find("\n" + name + " ");
    if (at == std::string::npos) return {};
    // For a newline at 0 and the next at 10 this takes 9 characters from 1. On a last line without
    // a newline the count becomes huge and substr stops at the end of the text.
    return snap.substr(at + 1, snap.find('\n', at + 1) - at - 1);
  }
  fs::path dir_;
};
}  // namespace

TEST_F(SIMetrixPage, ShowsItsControlsWithTheDefaultOptions) {
  auto r = RunPage(
      "snap Preferences simetrix.png\n"
      "expect Preferences/CheckBox_ClearExistingGraphsBeforeRun.Checked True\n"
      "expect Preferences/CheckBox_DisplayGraphSheets.Checked False\n"
      "expect Preferences/DirectoryEdit_SIMetrixLocation.Text \n"
      "click Preferences/Button_Cancel\n");
  // Ends the test on a failed run, because the copy and the text below need the files written by
  // the script's snap.
  ASSERT_EQ(r.code, 0) << r.err << r.trace;
  // Kept beside the test program for a person to look at.
  fs::copy_file(dir_ / "simetrix.png", "simetrix.png", fs::copy_options::overwrite_existing);
  const std::string snap = Read(dir_ / "simetrix.png.txt");
  for (const char* name : {"Group_SIMetrix_SIMPLIS", "Label_Explanation", "Label_SIMetrixPath",
                           "DirectoryEdit_SIMetrixLocation", "Button_AutoDetect", "GroupBox_Options",
                           "CheckBox_ClearExistingGraphsBeforeRun", "CheckBox_DisplayGraphSheets"}) {
    const std::string line = SnapLine(snap, name);
    EXPECT_NE(line.find(" visible"), std::string::npos) << name << "\n" << snap;
  }
}

// Both forms of the open command name the folder above "bin"; OK stores it
// with the options.
TEST_F(SIMetrixPage, AutoDetectTakesTheRegistryCommandAndOkStoresIt) {
  Install("sx/SIMetrix53");
  for (const char* command : {R"("sx/SIMetrix53/bin/SIMetrix.exe" "%1")", R"(sx/SIMetrix53/bin/SIMetrix.exe "%1")"}) {
    // The first round's OK stores the path. Left in place, it could satisfy the second round's
    // detection without the registry command being read.
    fs::remove_all(dir_ / "prefs");
    // The options are stored as -1 for checked and 0 for unchecked.
    auto r = RunPage(Command(command) +
                     "click Preferences/Button_AutoDetect\n"
                     "expect Preferences/DirectoryEdit_SIMetrixLocation.Text sx/SIMetrix53/\n"
                     "click Preferences/Button_OK\n"
                     "expect-ini prefs/SIM/Kestra.ini SIMetrix InstallPath sx/SIMetrix53/\n"
                     "expect-ini prefs/SIM/Kestra.ini SIMetrix ClearGraphs -1\n"
                     "expect-ini prefs/SIM/Kestra.ini SIMetrix DisplayGraphs 0\n");
    EXPECT_EQ(r.code, 0) << command << "\n" << r.err << r.trace;
  }
}

// No registry command is set here, so the stored path is the one source. The page shows it as
// stored, with bin, until the button replaces it by the parent folder.
TEST_F(SIMetrixPage, AutoDetectTakesAStoredBinFolderAsItsParent) {
  Install("sx/SIMetrix53");
  Store("[SIMetrix]\nInstallPath=sx/SIMetrix53/bin/\n");
  auto r = RunPage(
      "expect Preferences/DirectoryEdit_SIMetrixLocation.Text sx/SIMetrix53/bin/\n"
      "click Preferences/Button_AutoDetect\n"
      "expect Preferences/DirectoryEdit_SIMetrixLocation.Text sx/SIMetrix53/\n"
      "click Preferences/Button_Cancel\n");
  EXPECT_EQ(r.code, 0) << r.err << r.trace;
}

// Nothing stored, no registry command and the folder dialog cancelled: the
// error box, and Cancel keeps what was stored.
TEST_F(SIMetrixPage, NothingFoundShowsTheErrorAndCancelKeepsTheStoredPath) {
  Store("[SIMetrix]\nInstallPath=/nowhere/sx/\nClearGraphs=-1\nDisplayGraphs=0\n");
  // The check box is clicked so that there is a changed option for Cancel to drop; DisplayGraphs
  // must still be 0 afterwards.
  auto r = RunPage(
      "click Preferences/Button_AutoDetect\n"
      "expect-box error \"Could not find a valid SIMetrix installation\"\n"
      "expect Preferences/DirectoryEdit_SIMetrixLocation.Text /nowhere/sx/\n"
      "click Preferences/CheckBox_DisplayGraphSheets\n"
      "click Preferences/Button_Cancel\n"
      "expect-ini prefs/SIM/Kestra.ini SIMetrix InstallPath /nowhere/sx/\n"
      "expect-ini prefs/SIM/Kestra.ini SIMetrix DisplayGraphs 0\n",
      "--answer \"Dialog:Folder:Result=False\"");
  EXPECT_EQ(r.code, 0) << r.err << r.trace;
  // Proves that the folder dialog was really reached before the error box.
  EXPECT_NE(r.trace.find("Select the installation directory for SIMetrix"), std::string::npos) << r.trace;
  // The module saves its live values when the host unloads it: still the stored ones.
  const std::string ini = Read(dir_ / "prefs" / "SIM" / "Kestra.ini");
  EXPECT_NE(ini.find("InstallPath=/nowhere/sx/\nClearGraphs=-1\nDisplayGraphs=0\n"), std::string::npos) << ini;
}

TEST_F(SIMetrixPage, DefaultsClearThePathAndResetTheOptions) {
  // Both options are stored as the reverse of their defaults, so each has to change for the checks
  // after OK to pass.
  Store("[SIMetrix]\nInstallPath=/opt/sx/\nClearGraphs=0\nDisplayGraphs=-1\n");
  auto r = RunPage(
      "expect Preferences/CheckBox_ClearExistingGraphsBeforeRun.Checked False\n"
      "click Preferences/Button_Defaults\n"
      "expect Preferences/DirectoryEdit_SIMetrixLocation.Text \n"
      "click Preferences/Button_OK\n"
      "expect-ini prefs/SIM/Kestra.ini SIMetrix InstallPath \n"
      "expect-ini prefs/SIM/Kestra.ini SIMetrix ClearGraphs -1\n"
      "expect-ini prefs/SIM/Kestra.ini SIMetrix DisplayGraphs 0\n");
  EXPECT_EQ(r.code, 0) << r.err << r.trace;
}
