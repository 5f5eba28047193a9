// The host's preference dialog, whole road: halvard loads the form probe and
// runs a script that opens "Client:SetupPreferences" on its page.
#include <gtest/gtest.h>
#include <filesystem>
#include "HostRunFixture.h"
#include "TestPng.h"

namespace fs = std::filesystem;

namespace {
struct TPrefsRun {
  fs::path dir;
  RunResult result;
};

// Writes the script (and, when given, the stored preferences) and runs it.
TPrefsRun RunPrefsScript(const std::string& script, const std::string& storedIni = {}) {
  TPrefsRun r{FreshTestFolder("prefs"), {}};
  if (!storedIni.empty()) {
    fs::create_directories(r.dir / "prefs");
    std::ofstream(r.dir / "prefs" / "Probe.ini") << storedIni;
  }
  std::ofstream(r.dir / "prefs.script") << "run Client:SetupPreferences Server=Probe|PageName=Page1\n" << script;
  // Appended one by one: the one-expression form trips a false bounds warning of g++ 12.
  std::string args = "--plugin ";
  args += FORM_PROBE_PATH;
  args += " --script ";
  args += (r.dir / "prefs.script").string();
  r.result = RunHost(HALVARD_PATH, r.dir, args);
  return r;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}
}  // namespace

TEST(PreferencesDialog, OkSavesTheClickedCheckBoxAndShowsThePageInTheHolder) {
  auto r = RunPrefsScript(
      "snap Preferences prefs.png\n"
      "click Preferences/CheckBox_Probe\n"
      "click Preferences/Button_OK\n"
      "expect-ini prefs/Probe.ini Probe Checked -1\n");
  EXPECT_EQ(r.result.code, 0) << r.result.err << r.result.trace;
  EXPECT_TRUE(fs::exists(r.dir / "prefs.png"));
  const std::string snap = ReadWholeFile(r.dir / "prefs.png.txt");
  EXPECT_NE(snap.find("List_Pages TListBox"), std::string::npos) << snap;
  EXPECT_NE(snap.find("Panel_Holder"), std::string::npos) << snap;
  EXPECT_NE(snap.find("CheckBox_Probe TXPCheckBox"), std::string::npos) << snap;
  const size_t line = snap.find("CheckBox_Probe");
  EXPECT_NE(snap.substr(line, snap.find('\n', line) - line).find(" visible "), std::string::npos) << snap;
  EXPECT_NE(r.result.trace.find("preferences page Page1"), std::string::npos);
  // The transparent panel shows the page's stripes: rows 0-3 of every 8 green.
  const TTestPng png = ReadTestPng((r.dir / "prefs.png").string());
  ASSERT_FALSE(png.Empty());
  long left = 0, top = 0, winLeft = 0, winTop = 0;
  std::sscanf(snap.c_str(), "Preferences %*s %ld,%ld", &winLeft, &winTop);
  const size_t panel = snap.find("Panel_Transparent");
  ASSERT_NE(panel, std::string::npos) << snap;
  std::sscanf(snap.c_str() + panel, "Panel_Transparent %*s %ld,%ld", &left, &top);
  const uint32_t green = 40 | 90 << 8 | 60 << 16;
  int greenRows = 0;
  for (int y = 0; y < 16; ++y) greenRows += png.At(int(left - winLeft) + 30, int(top - winTop) + y) == green;
  EXPECT_EQ(greenRows, 8);
  EXPECT_NE(r.result.trace.find("preferences save Page1"), std::string::npos);
}

// Apply saves while the dialog stays open; defaults then Cancel keep what
// Apply stored.
TEST(PreferencesDialog, ApplySavesAtOnceAndCancelAfterwardsKeepsIt) {
  auto r = RunPrefsScript(
      "click Preferences/CheckBox_Probe\n"
      "click Preferences/Button_Apply\n"
      "expect-ini prefs/Probe.ini Probe Checked -1\n"
      "click Preferences/Button_Defaults\n"
      "click Preferences/Button_Cancel\n"
      "expect-ini prefs/Probe.ini Probe Checked -1\n");
  EXPECT_EQ(r.result.code, 0) << r.result.err << r.result.trace;
  EXPECT_EQ(Count(r.result.trace, "preferences save Page1"), 1u);
  EXPECT_NE(r.result.trace.find("preferences closed Cancel"), std::string::npos);
}

// Cancel saves nothing; OK with nothing changed saves nothing either, though
// the page marks itself modified while it loads.
TEST(PreferencesDialog, CancelAndAnUnchangedPageLeaveTheStoredValue) {
  struct TCase {
    const char* script;
  };
  for (TCase c : {TCase{"click Preferences/CheckBox_Probe\nclick Preferences/Button_Cancel\n"},
                  TCase{"click Preferences/Button_OK\n"}}) {
    auto r =
        RunPrefsScript(std::string(c.script) + "expect-ini prefs/Probe.ini Probe Checked 0\n", "[Probe]\nChecked=0\n");
    EXPECT_EQ(r.result.code, 0) << c.script << r.result.err << r.result.trace;
    EXPECT_EQ(r.result.trace.find("preferences save"), std::string::npos) << c.script;
  }
}

// Tab from the list goes into the page's first tab stop; Shift+Tab there
// comes back to the list, the page's key forwarded to the dialog once.
TEST(PreferencesDialog, TabCrossesIntoThePageAndShiftTabComesBack) {
  auto r = RunPrefsScript(
      "key Tab\n"
      "key Shift+Tab\n"
      "key Tab\n"
      "key Space\n"
      "click Preferences/Button_OK\n"
      "expect-ini prefs/Probe.ini Probe Checked -1\n");
  EXPECT_EQ(r.result.code, 0) << r.result.err << r.result.trace;
  EXPECT_EQ(Count(r.result.trace, "preferences forward Shift+Tab"), 1u) << r.result.trace;
  EXPECT_EQ(Count(r.result.trace, "preferences forward"), 1u);
}
