// The client library against the real host: halvard runs as a child process
// with a script, loads the test plug-in and runs its commands; the trace
// shows what reached the host.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include "HostRunFixture.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {
// Gives each test a fresh folder that holds the script and whatever the host leaves behind, and
// removes it afterwards. Several runs in one test share that folder, so files from an earlier run
// are still there for the next.
class Halvard : public ::testing::Test {
protected:
  void SetUp() override { dir_ = FreshTestFolder("halvard"); }
  void TearDown() override { fs::remove_all(dir_); }

  // The load line is written first, so the given text can run plug-in commands at once. The
  // unnamed stream closes at the end of its statement, which puts the whole script on disk before
  // the host starts. Each call overwrites the script of the call before.
  RunResult RunScript(const std::string& script, const std::string& options = "") {
    std::ofstream(dir_ / "test.hscript") << "load " << TEST_PLUGIN_PATH << "\n" << script;
    return Run(options + " --script " + (dir_ / "test.hscript").string());
  }
  RunResult Run(const std::string& args, const std::string& halvard = HALVARD_PATH) {
    return RunHost(halvard, dir_, args);
  }
  // Steps on by one character after a hit, so overlapping matches count too: "aa" is found twice
  // in "aaa".
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
  fs::path dir_;
};
}  // namespace

TEST_F(Halvard, ScriptRunsAPluginCommandAndTracesTheStatusBar) {
  RunResult r = RunScript("run TestPlugin:Progress Total=3|Steps=3|Label=abc\nexpect-pane 4 done abc\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  EXPECT_NE(r.trace.find("plugin load \"TestPlugin.so\" module TestPlugin"), std::string::npos);
  EXPECT_NE(r.trace.find("process TestPlugin:Progress \"Total=3|Steps=3|Label=abc\""), std::string::npos);
  size_t begin = r.trace.find("statusbar push\nprogress begin \"Working\"");
  size_t end = r.trace.find("progress end\nstatusbar pop");
  ASSERT_NE(begin, std::string::npos) << r.trace;
  ASSERT_NE(end, std::string::npos) << r.trace;
  // Only the stretch from the push to the end of the progress is counted, so a step line outside
  // it would be missed here. The parameters say three, yet exactly 100 step lines must show.
  EXPECT_EQ(Count(r.trace.substr(begin, end - begin), "progress step "), 100);
  EXPECT_NE(r.trace.find("progress step 100\n"), std::string::npos);
  // No current view: the command dispatch clears panes 1 to 3 afterwards.
  EXPECT_NE(
      r.trace.find("statusbar set 4 \"done abc\"\nstatusbar set 1 \"\"\nstatusbar set 2 \"\"\nstatusbar set 3 \"\""),
      std::string::npos);
  EXPECT_NE(r.trace.find("plugin release module TestPlugin"), std::string::npos);
}

TEST_F(Halvard, ClientApiIsBoundFromTheHost) {
  RunResult r = RunScript("run TestPlugin:Bindings\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  EXPECT_NE(r.trace.find("statusbar set 4 \"web=0 force=dir/a.nsx name=b.c exists=0\""), std::string::npos) << r.trace;
}

TEST_F(Halvard, TestModeBoxPrintsItsLineAndEndsWithOne) {
  RunResult r =
      RunScript("regkey HKLM \\Software\\Corvane\\TestMode\nrun TestPlugin:ShowError Message=Boom happened\n");
  EXPECT_EQ(r.code, 1);
  // The output is compared whole, so any additional line printed by the host or the plug-in fails
  // the test.
  EXPECT_EQ(r.out, "ShowDialogWithCaption withError Boom happened\n");
  // The box's own line break, a CR alone, reaches the terminal as a line end.
  r = RunScript(
      "regkey HKLM \\Software\\Corvane\\TestMode\nrun TestPlugin:ShowError Message=Cannot run\rThe netlist\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "ShowDialogWithCaption withError Cannot run\nThe netlist\n");
}

TEST_F(Halvard, MessageBoxesTakeTheScriptedAnswerOrFail) {
  RunResult yes = RunScript("run TestPlugin:Confirm\nexpect-pane 4 yes\n", "--confirm yes");
  EXPECT_EQ(yes.code, 0) << yes.trace;
  EXPECT_NE(yes.trace.find("messagebox confirmation [Yes,No] \"Confirm\" \"Proceed?\""), std::string::npos)
      << yes.trace;
  // No answer is given here, and the script expects the pane to say "no". A host that quietly took
  // No as a default would satisfy the script, so the exit code and the FAIL line are what tell the
  // two apart.
  RunResult none = RunScript("run TestPlugin:Confirm\nexpect-pane 4 no\n");
  EXPECT_NE(none.code, 0);
  EXPECT_NE(none.trace.find("FAIL no scripted answer for message box"), std::string::npos) << none.trace;
  // In test mode the confirmation is still asked, not ended.
  RunResult tm = RunScript("regkey HKLM \\Software\\Corvane\\TestMode\nrun TestPlugin:Confirm\n", "--confirm no");
  EXPECT_EQ(tm.code, 0) << tm.trace;
  EXPECT_NE(tm.trace.find("statusbar set 4 \"no\""), std::string::npos);
}

TEST_F(Halvard, ClientProcessesAreAnsweredFromScripts) {
  RunResult r = RunScript("run TestPlugin:AskDialog\nexpect-pane 4 True /x/y.nsx\n",
                          "--answer 'Client:RunCommonDialog:Result=True|Path=/x/y.nsx'");
  EXPECT_EQ(r.code, 0) << r.trace;
  // The expected pane text ends in a blank because the path would be empty. As with the message
  // box, an unanswered process must fail the run, even though the script asks for just what a
  // silent refusal would give.
  RunResult none = RunScript("run TestPlugin:AskDialog\nexpect-pane 4 False \n");
  EXPECT_NE(none.code, 0);
  EXPECT_NE(none.trace.find("FAIL no scripted answer for process Client:RunCommonDialog"), std::string::npos);
}

TEST_F(Halvard, QueuedCommandRunsWhenThePluginPumps) {
  RunResult r = RunScript("queue TestPlugin:Mark Label=fromQueue\nrun TestPlugin:Pump\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  // Offsets in the trace stand for time: the smaller one was written first. The queue line comes
  // before the run line, but the mark may show up only once Pump is at work.
  size_t mark = r.trace.find("statusbar set 3 \"fromQueue\"");
  size_t pumped = r.trace.find("statusbar set 2 \"pumped\"");
  ASSERT_NE(mark, std::string::npos) << r.trace;
  EXPECT_LT(mark, pumped);  // ran inside the plug-in's long call
}

TEST_F(Halvard, PreferenceStoreGivesDefaultsForMissingFiles) {
  RunResult r = RunScript("run TestPlugin:Prefs\nexpect-pane 4 missing=5 runs=3\n");
  EXPECT_EQ(r.code, 0) << r.trace;
  EXPECT_TRUE(fs::exists(dir_ / "prefs" / "TestPlugin.ini"));
}

// The store writes a file once, when its writer goes or a reader wants it;
// a file it cannot write then fails the run instead of passing unnoticed.
TEST_F(Halvard, PreferenceFileThatCannotBeWrittenFailsTheRun) {
  // A folder standing where the file belongs makes the write fail for every user; permission bits
  // would not stop root.
  fs::create_directories(dir_ / "prefs" / "TestPlugin.ini");
  RunResult r = RunScript("run TestPlugin:Prefs\n");
  EXPECT_EQ(r.code, 1) << r.trace;
  EXPECT_NE(r.trace.find("prefs: cannot write"), std::string::npos) << r.trace;
}

TEST_F(Halvard, BadInputGivesDefaultsOrClearFailuresNeverACrash) {
  // Empty pieces, a bare equals sign and a name without a value must all be passed over. The label
  // is present but empty, so the pane text ends right after the blank of "done ".
  RunResult malformed = RunScript("run TestPlugin:Progress |=|==||Total|Label=\n");
  EXPECT_EQ(malformed.code, 0) << malformed.trace;
  EXPECT_NE(malformed.trace.find("statusbar set 4 \"done \""), std::string::npos) << malformed.trace;
  // Goes past RunScript, so no load line for the test plug-in is involved: the file named by the
  // option is the only one loaded, and the script is empty.
  RunResult noExport = Run(std::string("--plugin ") + PLATFORM_WIN_PATH + " --script /dev/null");
  EXPECT_EQ(noExport.code, 1);
  EXPECT_NE(noExport.trace.find("has no export ServerFactory"), std::string::npos) << noExport.trace;
  RunResult noModule = RunScript("run Nowhere:Command A=1\n");
  EXPECT_EQ(noModule.code, 1);
  EXPECT_NE(noModule.trace.find("FAIL no server module Nowhere"), std::string::npos);
  RunResult unknown = RunScript("frobnicate\n");
  EXPECT_EQ(unknown.code, 1);
}

namespace {
// Right and bottom lie just outside the box. Inside therefore accepts shared edges.
struct TSnapBox {
  long left = 0, top = 0, right = 0, bottom = 0;
  bool Inside(const TSnapBox& o) const {
    return left >= o.left && top >= o.top && right <= o.right && bottom <= o.bottom;
  }
  // Strict comparisons let neighbours touch: spans 0 to 10 and 10 to 20 do not overlap, 0 to 11
  // and 10 to 20 do.
  bool Overlaps(const TSnapBox& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};
// The rectangles of a snap's component list ("name class l,t,r,b ...").
std::map<std::string, TSnapBox> ReadSnapBoxes(const fs::path& file) {
  // A line without four numbers in its third word is skipped, and a file that cannot be opened
  // gives an empty map, so callers check that a name is there before they use its box. When a name
  // comes twice, the later line wins.
  std::map<std::string, TSnapBox> boxes;
  std::ifstream is(file);
  for (std::string line; std::getline(is, line);) {
    std::istringstream s(line);
    std::string name, cls, rect;
    s >> name >> cls >> rect;
    TSnapBox b;
    if (std::sscanf(rect.c_str(), "%ld,%ld,%ld,%ld", &b.left, &b.top, &b.right, &b.bottom) == 4) boxes[name] = b;
  }
  return boxes;
}
}  // namespace

// A registered reader of version 4 cannot open at a page: the warning form,
// whose check box turns it off for the next time.
TEST_F(Halvard, OldReaderWarnsUntilTheWarningIsTurnedOff) {
  const std::string pdf = (dir_ / "doc.pdf").string();
  std::ofstream(pdf) << "%PDF";
  const std::string open = "run TestPlugin:OpenPdfAtPage File=" + pdf + "|Page=12\n";
  // The lines after the first open drive the form it shows: picture, check box, OK. The registry
  // value must then be 0, and the second open in the same run must reach its pane text with no
  // form in between.
  RunResult r = RunScript(
      "regvalue HKCR acrobat\\Shell\\Open\\Command \"\" /bin/true %1\n"
      "regkey HKCR PDF.PdfCtrl.1\n" +
      open +
      "snap TAcrobatReaderWarning warning.png\n"
      "expect TAcrobatReaderWarning/CheckBox_DontShow.Checked False\n"
      "click TAcrobatReaderWarning/CheckBox_DontShow\n"
      "click TAcrobatReaderWarning/Button_OK\n"
      "expect-pane 4 opened=1\n"
      "expect-reg HKCU Software\\Corvane2004\\Brevant\\Forms EnableAcrobatVersionPopup 0\n" +
      open + "expect-pane 4 opened=1\n");
  EXPECT_EQ(r.code, 0) << r.err << r.trace;
  // A second form would have waited for lines the script no longer has.
  EXPECT_EQ(Count(r.trace, "window \"Warning\""), 0) << r.trace;
  ASSERT_TRUE(fs::exists(dir_ / "warning.png"));
  // The copy goes to the working folder because TearDown deletes the test's own. Overwriting lets
  // a repeated run replace the earlier picture.
  fs::copy_file(dir_ / "warning.png", fs::current_path() / "hostlib_reader_warning.png",
                fs::copy_options::overwrite_existing);
  auto boxes = ReadSnapBoxes(dir_ / "warning.png.txt");
  const char* parts[] = {"Image1", "Label_Recommend", "Label_Latest", "CheckBox_DontShow", "Button_OK"};
  // Checked before the lookup, since operator[] would add a box of zeros for a missing name and
  // the comparisons below would then run on it.
  ASSERT_EQ(boxes.count("AcrobatReaderWarning"), 1u);
  const TSnapBox form = boxes["AcrobatReaderWarning"];
  for (const char* a : parts) {
    ASSERT_EQ(boxes.count(a), 1u) << a;
    EXPECT_TRUE(boxes[a].Inside(form)) << a;
    // Comparing the pointers is enough to leave out a part's test against itself, as both loops
    // walk the same array.
    for (const char* b : parts)
      if (a != b) {
        EXPECT_FALSE(boxes[a].Overlaps(boxes[b])) << a << " " << b;
      }
  }
  // The texts, as tall as they measure, read from top to bottom.
  EXPECT_GT(boxes["Label_Recommend"].bottom - boxes["Label_Recommend"].top, 20);
  EXPECT_LE(boxes["Label_Recommend"].bottom, boxes["Label_Latest"].top);
  EXPECT_LE(boxes["Label_Latest"].bottom, boxes["Button_OK"].top);
}
