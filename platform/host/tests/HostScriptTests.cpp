// Scripts that drive forms through the host: halvard runs as a child process
// with the probe plug-in, and its script opens the probe form modally.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include "HostRunFixture.h"
#include "WinGdi.h"
#include "WinThemes.h"

namespace fs = std::filesystem;

namespace {
// Each test runs halvard in a folder of its own, which holds the script, the configuration, the
// tables a script names and whatever it writes.
class HostScript : public ::testing::Test {
protected:
  void SetUp() override { dir_ = FreshTestFolder("hostscript"); }
  // This takes the snaps along, so a test that wants to keep a picture has to copy it out of dir_
  // before it ends.
  void TearDown() override { fs::remove_all(dir_); }

  // A test may call this several times: each call overwrites probe.script, while the other files
  // in dir_ stay, so a table written once serves all later runs. The options go in front of the
  // plug-in and the script.
  RunResult RunScript(const std::string& script, const std::string& options = "") {
    // The unnamed stream closes at the end of this statement, so the script is wholly on disk
    // before the child process starts.
    std::ofstream(dir_ / "probe.script") << script;
    // The configuration home lies inside the test folder, which keeps the settings of the person
    // running the tests out of the result.
    return RunHost("XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + HALVARD_PATH, dir_,
                   options + " --plugin " + SCRIPT_PROBE_PATH + " --script " + (dir_ / "probe.script").string());
  }
  fs::path dir_;
};

// The whole road of the probe form, as a person would go through it.
const std::string kProbeScript =
    "run Probe:Open\n"
    "type 12.5\n"
    "click Probe/CheckBox1\n"
    "select Probe/List1 \"second\"\n"
    "click Probe/Page[Two]\n"
    "snap Probe probe.png\n"
    "expect Probe/Edit1.Text 12.5\n"
    "click Probe/Button_OK\n"
    "expect-trace \"ModalResult=1\"\n";

// Takes out the first occurrence of the line, which must be in the script: erase throws when find
// gives npos. Pass the line with its "\n", or an empty line stays behind and the numbers of later
// lines do not move up.
std::string Without(const std::string& script, const std::string& line) {
  std::string out = script;
  out.erase(out.find(line), line.size());
  return out;
}

// Edges in the order the snap writes them. Overlap takes right and bottom as the first position
// outside the box.
struct TBox {
  long left = 0, top = 0, right = 0, bottom = 0;
};
// One line of the snap's text file. The rectangle is kept as text as well, for the messages and
// for components that have none; the text field keeps its quotes.
struct TSnapLine {
  std::string className, rect, visible, enabled, text;
  TBox r;
};

// Gives the snap's lines by component name. A file that cannot be opened gives an empty map, which
// the caller sees as missing names.
std::map<std::string, TSnapLine> ReadSnap(const fs::path& file) {
  std::map<std::string, TSnapLine> lines;
  std::ifstream is(file);
  for (std::string line; std::getline(is, line);) {
    std::istringstream s(line);
    std::string name;
    TSnapLine l;
    // The first five fields hold no blanks and the text may, so the text is read with getline as
    // the rest of the line, once std::ws has eaten the blanks before it.
    s >> name >> l.className >> l.rect >> l.visible >> l.enabled >> std::ws;
    std::getline(s, l.text);
    // "10,20,110,45" gives left 10, top 20, right 110 and bottom 45. A rectangle of "-" matches no
    // number and leaves the box at zeros.
    std::sscanf(l.rect.c_str(), "%ld,%ld,%ld,%ld", &l.r.left, &l.r.top, &l.r.right, &l.r.bottom);
    // A second line with the same name would replace the first, so the map shows whether a name is
    // there, not how often.
    lines[name] = l;
  }
  return lines;
}

// Shared edges count as inside, so a box is inside itself.
bool Inside(const TBox& a, const TBox& b) {
  return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}
// The comparisons are strict, so neighbours that share an edge do not overlap: with a.right 50 and
// b.left 50, b.left < a.right is false.
bool Overlap(const TBox& a, const TBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
}  // namespace

// The script ends in a line that must fail, so one run shows both that the checks before it held
// and that the verb refuses arguments.
TEST_F(HostScript, AnotherProgramTakingTheActivationReachesTheApplicationWindowsHooks) {
  RunResult r = RunScript(
      "run Probe:Open Hook=True\n"
      "deactivate\n"
      "expect-trace \"Activation=lost\"\n"
      "click Probe/Edit1\n"
      "expect-trace \"Activation=regained\"\n"
      "click Probe/Button_OK\n"
      "expect-trace \"ModalResult=1\"\n"
      "deactivate now\n");
  EXPECT_EQ(r.code, 1) << r.err << r.trace;  // the last line alone fails
  EXPECT_NE(r.err.find("deactivate takes no arguments"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("line 3"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("line 5"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("line 7"), std::string::npos) << r.err;
}

// Runs the full script once, then checks the picture's text file for what the script itself does
// not ask: which components are there, which page shows and how the form is laid out.
TEST_F(HostScript, ProbeFormIsDrivenToItsEndAndSnapped) {
  RunResult r = RunScript(kProbeScript);
  EXPECT_EQ(r.code, 0) << r.err << r.trace;
  EXPECT_EQ(r.err, "");
  // The probe puts its modal result on pane 4 of the status bar, and the trace shows it from
  // there; expect-pane 4 in the scripts below reads the same pane.
  EXPECT_NE(r.trace.find("statusbar set 4 \"ModalResult=1\""), std::string::npos) << r.trace;
  // An ASSERT, because file_size and copy_file below throw when the picture is missing.
  ASSERT_TRUE(fs::exists(dir_ / "probe.png"));
  // Just a rough lower bound against an empty picture; the contents are checked through the text
  // file.
  EXPECT_GT(fs::file_size(dir_ / "probe.png"), 1000u);
  // Kept for a person to look at.
  fs::copy_file(dir_ / "probe.png", fs::current_path() / "halvard_probe.png", fs::copy_options::overwrite_existing);

  // The snap leaves a text file beside the picture, named by adding ".txt" to the picture's full
  // name.
  auto snap = ReadSnap(dir_ / "probe.png.txt");
  // This has to come before the lookups below: operator[] adds an empty entry for a name that is
  // missing, and count would then find it.
  for (const char* name : {"Probe", "Label1", "Edit1", "CheckBox1", "List1", "Page", "TabOne", "TabTwo", "LabelOne",
                           "LabelTwo", "Button_OK", "Button_Cancel", "PopupMenu1", "ClearItem"})
    EXPECT_EQ(snap.count(name), 1u) << name;
  EXPECT_EQ(snap["Probe"].className, "TProbeForm");
  EXPECT_EQ(snap["Edit1"].text, "\"12.5\"");
  // A menu item has no place on the form, which the snap writes as "-". It is therefore left out
  // of the layout checks.
  EXPECT_EQ(snap["ClearItem"].rect, "-");
  // The snap was taken on page Two.
  EXPECT_EQ(snap["TabTwo"].visible, "visible");
  EXPECT_EQ(snap["LabelTwo"].visible, "visible");
  EXPECT_EQ(snap["TabOne"].visible, "hidden");
  // Nothing on the form overlaps or sticks out of it; the pages' labels are on their pages.
  const char* onForm[] = {"Label1", "Edit1", "CheckBox1", "List1", "Page", "Button_OK", "Button_Cancel"};
  // The pages and their labels are not in the list, since they lie on Page and would count as
  // overlapping it.
  for (const char* a : onForm) {
    // The boxes are compared as they stand, which needs the snap to write the form and its
    // components in the same coordinates.
    EXPECT_TRUE(Inside(snap[a].r, snap["Probe"].r)) << a << " " << snap[a].rect;
    for (const char* b : onForm)
      if (a != b) {
        // The message names both components, so a failure tells which pair collides.
        EXPECT_FALSE(Overlap(snap[a].r, snap[b].r)) << a << " " << b;
      }
  }
  // The label is inside its tab, the tab inside Page, and Page was found inside the form above, so
  // the chain reaches the form.
  EXPECT_TRUE(Inside(snap["LabelTwo"].r, snap["TabTwo"].r));
  EXPECT_TRUE(Inside(snap["TabTwo"].r, snap["Page"].r));
}

// What a script that goes wrong says: the line, the target and the window.
TEST_F(HostScript, FailuresNameTheLineTargetAndWindow) {
  // How the host names the open form; most of the messages below carry it, so it is put together
  // once.
  const std::string probe = "window \"Probe\" (class TProbeForm)";
  struct {
    const char* name;
    std::string script;
    std::string err;
  } cases[] = {
      {"no OK", Without(kProbeScript, "click Probe/Button_OK\n"),
       "line 8: the script ended while " + probe + " is modal"},
      {"mistyped component", Without(kProbeScript, "click Probe/Button_OK\n") + "click Probe/Buton_OK\n",
       "line 9: Probe/Buton_OK: no component \"Buton_OK\" in " + probe},
      {"mistyped window", "run Probe:Open\nclick Prob/Button_OK\nkey Escape\n",
       "line 2: Prob/Button_OK: no window \"Prob\" (open: " + probe + ")"},
      {"wrong value", "run Probe:Open\nexpect Probe/Edit1.Text 13\nkey Escape\n",
       "line 2: Probe/Edit1.Text is \"\", expected \"13\""},
      {"unknown property", "run Probe:Open\nexpect Probe/Edit1.Colour red\nkey Escape\n",
       "line 2: Probe/Edit1.Colour: no published property Colour of class TEdit in " + probe},
      {"no such item", "run Probe:Open\nselect Probe/List1 fourth\nkey Escape\n",
       "line 2: Probe/List1: no item \"fourth\" in " + probe},
      {"a list has no cells", "run Probe:Open\ncell Probe/List1 1 1 x\nkey Escape\n",
       "line 2: Probe/List1: no cells in " + probe},
      {"no menu open", "run Probe:Open\nmenu Clear\nkey Escape\n", "line 2: menu \"Clear\": no popup menu is open"},
      {"unknown key", "run Probe:Open\nkey Hyper+X\nkey Escape\n", "line 2: unknown key \"Hyper+X\""},
      {"unanswered dialog", "run Probe:OpenFile\n",
       "line 1: the script ended while the Open dialog \"Probe deck\" is modal"},
      {"unknown command", "frobnicate now\n", "line 1: unknown command frobnicate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = RunScript(c.script);
    // Code 1 stands for a script that failed; a command line that is refused gives 2, as the look
    // test shows.
    EXPECT_EQ(r.code, 1);
    // A search rather than a comparison, since other errors may stand beside the expected one: the
    // mistyped OK click also leaves the form open.
    EXPECT_NE(r.err.find("halvard: " + c.err), std::string::npos) << r.err;
  }
}

// The other verbs against the probe's processes and form; each script ends
// with its form closed, and passes.
TEST_F(HostScript, VerbsDriveTheProbe) {
  // For the ini case, whose script names the file without a folder.
  std::ofstream(dir_ / "probe.ini") << "[Units]\nTime=ms\n";
  // The traced numbers follow the answers: OK gives ModalResult 1 and Cancel 2, "confirm yes"
  // gives 6 and "confirm no" 7. An answer may stand before the process that opens the dialog or,
  // as OpenFile shows, on a later line while the dialog is open.
  struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"Enter presses the default button", "run Probe:Open\ntype 7\nkey Enter\nexpect-trace ModalResult=1\n"},
      {"Escape presses the cancel button", "run Probe:Open\nkey Escape\nexpect-trace \"ModalResult=2\"\n"},
      {"Tab moves on, Space checks",
       "run Probe:Open\nkey Tab Space\nexpect Probe/CheckBox1.Checked True\nkey Shift+Tab\ntype 4\n"
       "expect Probe/Edit1.Text 4\nclick Probe/Button_Cancel\n"},
      {"the label's accelerator focuses the edit",
       "run Probe:Open\nclick Probe/List1[first]\nkey Alt+V\ntype 3\nexpect Probe/Edit1.Text 3\nkey Escape\n"},
      {"lists and tabs by text or index",
       "run Probe:Open\nselect Probe/List1 third\nexpect Probe/List1.ItemIndex 2\nselect Probe/Page 1\n"
       "expect Probe/Page.ActivePage TabTwo\nclick Probe/Page[One]\nexpect Probe/Page.ActivePage TabOne\n"
       "expect Probe.ActiveControl Page\nkey Escape\n"},
      {"the popup menu",
       "run Probe:Open\ntype abc\nrclick Probe/Label1\nmenu Clear\nexpect Probe/Edit1.Text \"\"\n"
       "key Escape\nexpect-trace ModalResult=2\n"},
      {"confirm holds from its line on",
       "confirm yes\nrun Probe:Confirm\nexpect-trace Confirm=6\nconfirm no\nrun Probe:Confirm\n"
       "expect-trace Confirm=7\nexpect-box confirmation Proceed?\n"},
      {"a dialog takes the answer of a later line",
       "run Probe:OpenFile\nanswer Dialog:Open Result=True|FileName=/decks/a.nsx\nexpect-trace File=/decks/a.nsx\n"},
      {"answer holds from its line on",
       "answer Dialog:Open Result=True|FileName=/a.nsx\nrun Probe:OpenFile\nexpect-trace File=/a.nsx\n"
       "answer dialog:open Result=False\nrun Probe:OpenFile\nexpect-trace File=(cancelled)\n"},
      {"clipboard", "clipboard \"some text\"\nrun Probe:Clipboard\nexpect-trace \"Clipboard=some text\"\n"},
      {"registry",
       "regvalue HKCU Software\\Probe Colour \"dark blue\"\nexpect-reg HKCU Software\\Probe Colour dark blue\n"},
      {"ini", "expect-ini probe.ini Units Time ms\n"},
      {"virtual time", "run Probe:Open\nwait 1000\nkey Escape\n"},
  };
  // Each case is a process of its own, so an answer or a confirm set in one does not reach the
  // next; the folder with its configuration is shared.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = RunScript(c.script);
    EXPECT_EQ(r.code, 0) << r.err << r.trace;
    // Asked for besides the exit code, so a warning that does not fail the script still fails the
    // case.
    EXPECT_EQ(r.err, "");
  }
}

// Checks that do not hold fail their line, with what was there.
TEST_F(HostScript, ChecksReportWhatTheyFound) {
  // Holds Time but not Length, so one file serves both the wrong value and the missing key.
  std::ofstream(dir_ / "probe.ini") << "[Units]\nTime=ms\n";
  // The messages double the backslashes of a registry key: the script's Software\Probe comes back
  // as "Software\\Probe", which takes four backslashes in the literal here. The message on the
  // missing key is cut before the file's path.
  struct {
    const char* script;
    const char* err;
  } cases[] = {
      {"regvalue HKCU Software\\Probe Colour blue\nexpect-reg HKCU Software\\Probe Colour red\n",
       "line 2: HKCU \"Software\\\\Probe\" \"Colour\" is \"blue\", expected \"red\""},
      {"expect-reg HKCU Software\\Probe Shade red\n", "line 1: no value \"Shade\" in HKCU \"Software\\\\Probe\""},
      {"expect-ini probe.ini Units Time s\n", "line 1: [Units] Time of probe.ini is \"ms\", expected \"s\""},
      {"expect-ini probe.ini Units Length m\n", "line 1: no key Length in [Units] of "},
      {"expect-box error Oops\n", "line 1: no message box was shown"},
      {"confirm yes\nrun Probe:Confirm\nexpect-box warning Proceed?\n",
       "line 3: the last message box was confirmation \"Proceed?\", expected warning \"Proceed?\""},
      {"expect-trace Nothing=here\n", "line 1: no trace line holds \"Nothing=here\""},
      {"wait soon\n", "line 1: wait takes milliseconds, not \"soon\""},
      {"hold Probe/Edit1 long\n", "line 1: hold takes TARGET MS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    RunResult r = RunScript(c.script);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(std::string("halvard: ") + c.err), std::string::npos) << r.err;
  }
}

// Each look's inputs as the plug-in sees them: the version, the visual
// styles with the stand-in's edit colours, and the host's look preference.
TEST_F(HostScript, LookOptionSetsWhatThePluginSees) {
  // The expected colour is looked up in the test's own process with visual styles on, not written
  // down here, so the test follows the theme when its colours change.
  SetVisualStyles(1);
  const HTHEME edit = OpenThemeData(0, u"EDIT");
  COLORREF readOnly = 0;
  ASSERT_EQ(GetThemeColor(edit, EP_EDITTEXT, ETS_READONLY, TMT_FILLCOLOR, &readOnly), 0);
  CloseThemeData(edit);
  // Turned off again, as the setting belongs to the whole test process and would reach later
  // tests.
  SetVisualStyles(0);
  // A COLORREF keeps red in its lowest byte: 0x00C8D0D4 becomes "212,208,200".
  const std::string themed = "ReadOnlyEdit=" + std::to_string(GetRValue(readOnly)) + "," +
                             std::to_string(GetGValue(readOnly)) + "," + std::to_string(GetBValue(readOnly));
  // No option gives the same as --look 0. Look 1 lowers the version to 5.0; look 2 alone turns
  // themes on, and with them comes a colour for read-only edits.
  struct {
    const char* options;
    std::string seen;
  } cases[] = {{"", "Look=5.1 Themes=0 Luna=1 ReadOnlyEdit=none"},
               {"--look 0", "Look=5.1 Themes=0 Luna=1 ReadOnlyEdit=none"},
               {"--look 1", "Look=5.0 Themes=0 Luna=1 ReadOnlyEdit=none"},
               {"--look 2", "Look=5.1 Themes=1 Luna=1 " + themed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    // The expected text holds blanks, so the script has to quote it to pass it as one argument.
    RunResult r = RunScript("run Probe:Look\nexpect-trace \"" + c.seen + "\"\n", c.options);
    EXPECT_EQ(r.code, 0) << r.err << r.trace;
  }
  RunResult bad = RunScript("run Probe:Look\n", "--look 3");
  // A value out of range is an error of the command line, told apart from a failing script by its
  // exit code and the usage text.
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("[--look 0|1|2]"), std::string::npos) << bad.err;
}

// The host's help services as a plug-in reaches them: the settings a script
// sets, the tables beside it, the navigation object, the task view, the
// shell and the help processes the host serves.
TEST_F(HostScript, HostSettingsAndHelpServicesReachThePlugin) {
  // Common names a bare help file, which comes back as it is; Help/ProbePages has a folder, so it
  // is completed with the folder of this table.
  std::ofstream(dir_ / "topics.txt") << "Common=CommonHelp\nProbe:Page=Help/ProbePages\n";
  // The text stands under the form's section for the button alone, so the lookup without a form
  // finds nothing.
  std::ofstream(dir_ / "translations.txt") << "[ProbeDialog.Button1]\nCaption.'OK'=Gut\n";
  // Two kinds of file for the navigation: this one opens as a TEXT document in the host, while
  // picture.xyz goes to the shell.
  std::ofstream(dir_ / "doc.txt") << "a text\n";
  std::ofstream(dir_ / "picture.xyz") << "?\n";
  // The host answers with full paths, so the expected lines are built around the folder.
  const std::string d = dir_.string();
  // The order matters: the settings are read once before they are set and once after, and each
  // table is named before the lookups that need it. The switches are set with True, on and 1 to
  // show that each spelling is taken. Opening the missing file is traced with 0 and does not fail
  // the script.
  const std::string script =
      "run Probe:Settings\n"
      "expect-pane 4 IntegratedHelpSystem=0|UseExternalWebBrowser=0|UseLocalizedDialogs=0|HideFloatingPanels=0\n"
      "host-setting IntegratedHelpSystem True\n"
      "host-setting UseExternalWebBrowser on\n"
      "host-setting UseLocalizedDialogs 1\n"
      "host-setting HideFloatingPanels True\n"
      "run Probe:Settings\n"
      "expect-pane 4 IntegratedHelpSystem=1|UseExternalWebBrowser=1|UseLocalizedDialogs=1|HideFloatingPanels=1\n"
      "host-setting HelpTopics topics.txt\n"
      "run Probe:HelpFile Topic=Common:Edit_Box\n"
      "expect-pane 4 HelpFile=CommonHelp\n"
      "run Probe:HelpFile Topic=probe:page\n"
      "expect-pane 4 HelpFile=" +
      d +
      "/Help/ProbePages\n"
      "run Probe:HelpFile Topic=Other:Topic\n"
      "expect-pane 4 HelpFile=\n"
      "expect-trace help-file-of-topic \"Other:Topic\" -> \"\"\n"
      "host-setting Translations translations.txt\n"
      "run Probe:Translate Form=ProbeDialog|Context=Button1|Key=Caption.'OK'\n"
      "expect-pane 4 Translation=Gut\n"
      "run Probe:Translate Context=Button1|Key=Caption.'OK'\n"
      "expect-pane 4 Translation=(none)\n"
      "run Probe:Navigate Address=" +
      d +
      "/doc.txt#top|Open=True\n"
      "expect-pane 4 Resolved=" +
      d + "/doc.txt#top|Protocol=file|File=" + d +
      "/doc.txt|Location=#top|Opened=1\n"
      "expect-trace document open TEXT \"" +
      d +
      "/doc.txt\"\n"
      "run Probe:Navigate Address=" +
      d +
      "/picture.xyz|Open=True\n"
      "expect-trace shell open \"" +
      d +
      "/picture.xyz\" -> 42\n"
      "run Probe:Navigate Address=" +
      d +
      "/missing.txt|Open=True\n"
      "expect-trace navigation open \"" +
      d +
      "/missing.txt\" -> 0\n"
      "run Probe:Navigate Address=HTTPS://example.org/help\n"
      "expect-pane 4 Resolved=HTTPS://example.org/help|Protocol=https|File=|Location=//example.org/help\n"
      "run Probe:TaskView Address=https://example.org/tasks\n"
      "expect-pane 4 Navigated=1|Path=https://example.org/tasks|Current=https://example.org/tasks\n"
      "expect-trace taskview open \"PickATask\"\n"
      "run Probe:Shell Verb=open|File=https://example.org/x\n"
      "expect-pane 4 Shell=42\n"
      "run HelpAdvisor:ShowDynamicHelp ForceUpdate=True|Address=/h/FormProbe.chm::/Dlg_ProbeDialog.htm\n"
      "expect-trace dynamic-help \"/h/FormProbe.chm::/Dlg_ProbeDialog.htm\" forced\n"
      "run Client:CustomizeResources ObjectKind=Panel|Action=Show|Id=KnowledgeCenter\n"
      "expect-trace panel show KnowledgeCenter\n";
  RunResult r = RunScript(script);
  EXPECT_EQ(r.code, 0) << r.err << r.trace;
  EXPECT_EQ(r.err, "");
}

TEST_F(HostScript, HostSettingFailuresSayWhy) {
  // The first three errors carry the line number; the last is looked for right after "halvard: ",
  // without one. The message on the translations is cut before the file's path.
  struct {
    const char* script;
    const char* err;
  } cases[] = {
      {"host-setting Colour red\n", "line 1: no host setting \"Colour\""},
      {"host-setting IntegratedHelpSystem maybe\n", "line 1: IntegratedHelpSystem takes True or False, not \"maybe\""},
      {"host-setting Translations missing.txt\n", "line 1: cannot read the translations "},
      {"run Client:CustomizeResources ObjectKind=Panel|Action=Spin|Id=X\n",
       "Client:CustomizeResources serves ObjectKind=Panel with Action=Show or Hide"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    RunResult r = RunScript(c.script);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(std::string("halvard: ") + c.err), std::string::npos) << r.err;
  }
}

// emf-png plays a metafile onto a picture of its frame's size; a file that
// is no metafile fails the line.
TEST_F(HostScript, EmfPngRendersAMetafileAndRefusesAnythingElse) {
  // The frame is in hundredths of a millimetre: 10.58 mm at 96 dots per inch are 10.58 / 25.4 * 96
  // = 39.99, so 40 pixels, and 7.94 mm are 30.
  const RECT frame{0, 0, 1058, 794};  // 40 x 30 pixels of the reference screen
  HDC dc = CreateEnhMetaFileA(0, (dir_ / "picture.emf").c_str(), &frame, nullptr);
  ASSERT_NE(dc, 0u);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // Much smaller than the frame, so a picture sized by what is drawn would come out as 10 x 5 and
  // fail the check on 40x30.
  const RECT mark{5, 5, 15, 10};
  FillRect(dc, &mark, red);
  // The brush was handed to FillRect and not selected into the device context, so it can go before
  // the metafile is closed.
  DeleteObject(red);
  // Closing finishes the file, which the child process needs before it can read it. Deleting then
  // frees the handle and leaves the file on disk.
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  RunResult r = RunScript("emf-png picture.emf picture.png\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("emf-png 40x30"), std::string::npos) << r.out;
  std::ifstream png(dir_ / "picture.png", std::ios::binary);
  // 24 bytes reach to the end of the picture's size: 8 of signature, 8 of chunk length and name, 4
  // of width and 4 of height.
  std::string header(24, '\0');
  png.read(header.data(), 24);
  // The letters start at index 1, after a first byte that is no ASCII character.
  EXPECT_EQ(header.substr(1, 3), "PNG");
  // The width stands in bytes 16 to 19 with the highest first, so a width below 256 is all in byte
  // 19.
  EXPECT_EQ(uint8_t(header[19]), 40);

  // The name ends in .emf, so the refusal has to come from the contents.
  std::ofstream(dir_ / "text.emf") << "not a metafile";
  r = RunScript("emf-png text.emf text.png\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 1: emf-png"), std::string::npos) << r.err;
  // A refused file must not leave an empty or half-written picture behind.
  EXPECT_FALSE(fs::exists(dir_ / "text.png"));
}
