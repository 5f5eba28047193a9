// The dialog bases and context help, whole road: halvard loads the form probe
// and runs a script on its "Options" dialog. Each test runs its own copy of
// the program folder, so that the help folder holds the maps the test writes.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "HostRunFixture.h"
#include "WinMetrics.h"

namespace fs = std::filesystem;

namespace {
struct THelpRun {
  fs::path dir, program;
  RunResult result;
  std::string Help(const std::string& file) const { return (program / "Help" / file).string(); }
};

// The program folder: a copy of the host (it finds its folder through its
// own path) beside links to the libraries, and a help folder of maps.
THelpRun PrepareHelpRun(const std::string& formMap, const std::string& controlMap) {
  THelpRun r{FreshTestFolder("help"), {}, {}};
  r.program = r.dir / "program";
  fs::create_directories(r.program / "Help");
  for (const auto& entry : fs::directory_iterator(SUITE_BIN_DIR)) {
    if (entry.is_directory()) continue;
    const fs::path target = r.program / entry.path().filename();
    if (entry.path().filename() == "halvard") fs::copy_file(entry.path(), target);
    else fs::create_symlink(entry.path(), target);
  }
  std::ofstream(r.program / "Help" / "FormProbe.chm") << "";
  std::ofstream(r.program / "Help" / "FormProbe.id") << formMap;
  std::ofstream(r.program / "Help" / "FormProbewth.id") << controlMap;
  return r;
}

void RunHelpScript(THelpRun& r, const std::string& script) {
  std::ofstream(r.dir / "help.script") << script;
  std::string args = "--plugin ";
  args += FORM_PROBE_PATH;
  args += " --script ";
  args += (r.dir / "help.script").string();
  r.result = RunHost((r.program / "halvard").string(), r.dir, args);
}

// The trace from the first line holding `from` on.
std::string TraceFrom(const std::string& trace, const std::string& from) {
  const size_t at = trace.find(from);
  return at == std::string::npos ? std::string() : trace.substr(at);
}

struct TSnapRect {
  long left = 0, top = 0, right = 0, bottom = 0;
};
TSnapRect WindowRectOf(const fs::path& snapText) {
  TSnapRect r;
  std::sscanf(ReadWholeFile(snapText).c_str(), "%*s %*s %ld,%ld,%ld,%ld", &r.left, &r.top, &r.right, &r.bottom);
  return r;
}

constexpr const char* kProbeMaps[] = {"Dlg_ProbeDialog=120\n", "Dlg_Page2=130\nDlg_ProbeDialog_Edit1=140\n"};
}  // namespace

// Centred on the work area; resized and closed, it leaves its placement under
// its class and reopens there.
TEST(HelpScript, TheSizeableDialogIsCentredAndReopensWhereItWasLeft) {
  THelpRun r = PrepareHelpRun(kProbeMaps[0], kProbeMaps[1]);
  RunHelpScript(r,
                "run Probe:ShowDialog\n"
                "snap Options first.png\n"
                "drag Options/Panel_Grip 40 30\n"
                "click Options/Button_OK\n"
                "run Probe:ShowDialog\n"
                "snap Options second.png\n"
                "click Options/Button_Cancel\n");
  EXPECT_EQ(r.result.code, 0) << r.result.err << r.result.trace;
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const TSnapRect first = WindowRectOf(r.dir / "first.png.txt");
  const long width = first.right - first.left, height = first.bottom - first.top;
  EXPECT_EQ(first.left, (work.left + work.right - width) / 2);
  EXPECT_EQ(first.top, (work.top + work.bottom - height) / 2);
  const TSnapRect second = WindowRectOf(r.dir / "second.png.txt");
  EXPECT_EQ(second.right - second.left, width + 40);
  EXPECT_EQ(second.bottom - second.top, height + 30);
  EXPECT_EQ(second.left, first.left);
  EXPECT_EQ(second.top, first.top);
  // The placement is what the next run finds in the registry.
  THelpRun again = PrepareHelpRun(kProbeMaps[0], kProbeMaps[1]);
  const std::string key = "HKCU Software\\Corvane2004\\Brevant\\Forms\\TProbeDialog ";
  RunHelpScript(again,
                "run Probe:ShowDialog\n"
                "drag Options/Panel_Grip 40 30\n"
                "click Options/Button_OK\n"
                "expect-reg " +
                    key + "Width " + std::to_string(width + 40) + "\n" + "expect-reg " + key + "Height " +
                    std::to_string(height + 30) + "\n" + "expect-reg " + key + "Left " + std::to_string(first.left) +
                    "\n");
  EXPECT_EQ(again.result.code, 0) << again.result.err << again.result.trace;
}

TEST(HelpScript, InTestModeTheModalDialogWritesItsLineAndEndsTheRun) {
  THelpRun r = PrepareHelpRun(kProbeMaps[0], kProbeMaps[1]);
  RunHelpScript(r, "regkey HKLM \\Software\\Corvane\\TestMode\nrun Probe:ShowDialog\n");
  EXPECT_EQ(r.result.code, 1);
  EXPECT_NE(r.result.out.find("Running modal dialog TProbeDialog Options\n"), std::string::npos) << r.result.out;
}

// F1 shows the form's topic through the knowledge centre, or a page's topic
// on that page; the help button then a click shows the control's popup help.
TEST(HelpScript, F1ShowsTheTopicOfTheFormOrPageAndTheHelpButtonThePopupOfTheControl) {
  THelpRun r = PrepareHelpRun(kProbeMaps[0], kProbeMaps[1]);
  RunHelpScript(r,
                "host-setting Shortcuts Shift+F1\n"
                "run Probe:ShowDialog\n"
                "echo shortcuts\n"
                "key Shift+F1\n"
                "key Ctrl+F1\n"
                "echo form\n"
                "key F1\n"
                "echo popup\n"
                "click Options[Help]\n"
                "click Options/Edit1\n"
                "echo page\n"
                "select Options/PageControl1 Advanced\n"
                "click Options/CheckBox_Page2\n"
                "key F1\n"
                "click Options/Button_OK\n");
  EXPECT_EQ(r.result.code, 0) << r.result.err << r.result.trace;
  // A modified F1 is the host's shortcut when it takes it, and no help either way.
  const std::string form = TraceFrom(r.result.trace, "echo form");
  const std::string shortcuts = TraceFrom(r.result.trace, "echo shortcuts");
  const std::string offered = shortcuts.substr(0, shortcuts.size() - form.size());
  const size_t taken = offered.find("shortcut Shift+F1 taken\nshortcut done\n");
  EXPECT_NE(taken, std::string::npos) << offered;
  const size_t notTaken = offered.find("shortcut Ctrl+F1 not taken\n");
  EXPECT_NE(notTaken, std::string::npos) << offered;
  EXPECT_GT(notTaken, taken) << offered;
  EXPECT_EQ(offered.find("shortcut done", taken + 30), std::string::npos) << offered;
  EXPECT_EQ(offered.find("HelpAdvisor"), std::string::npos) << offered;
  const size_t panel =
      form.find("process Client:CustomizeResources \"ObjectKind=Panel|Action=Show|Id=KnowledgeCenter\"");
  const size_t topic =
      form.find("process HelpAdvisor:ShowDynamicHelp \"ForceUpdate=True|Address=" + r.Help("FormProbe.chm") +
                "::/Dlg_ProbeDialog.htm\"");
  EXPECT_NE(panel, std::string::npos) << form;
  EXPECT_NE(topic, std::string::npos) << form;
  EXPECT_LT(panel, topic);
  const std::string popup = TraceFrom(r.result.trace, "echo popup");
  EXPECT_NE(popup.find("help 8 context 140 file \"" + r.Help("FormProbewth.hlp") + "\""), std::string::npos) << popup;
  EXPECT_NE(popup.find("help 13 context "), std::string::npos) << popup;
  const std::string page = TraceFrom(r.result.trace, "echo page");
  EXPECT_NE(page.find("Address=" + r.Help("FormProbewth.chm") + "::/Dlg_Page2.htm\""), std::string::npos) << page;
  // No popup for the F1s: their help messages are ignored.
  EXPECT_EQ(page.find("help 8 "), std::string::npos) << page;
}

// With the integrated help on, the navigation object gets the address; a
// reference is followed into the help file the host names for it; with no
// topic at all the fallback popup help shows context 1.
TEST(HelpScript, IntegratedHelpReferencesAndTheFallbackPopup) {
  struct TCase {
    const char* formMap;
    bool integrated;
    std::string expected;  // relative to the help folder
  } cases[] = {
      {"Dlg_ProbeDialog=120\n", true, "navigation resolve \"@FormProbe.chm::/Dlg_ProbeDialog.htm\""},
      {"Dlg_ProbeDialog=0,Manual:Options\n", false, "Address=@Manual.chm::/Manual_Options.htm\""},
      {"Dlg_Other=5\n", false, "help 8 context 1 file \"@orbexmaster.hlp\""},
  };
  for (const TCase& c : cases) {
    THelpRun r = PrepareHelpRun(c.formMap, "");
    std::ofstream(r.program / "Help" / "Manual.chm") << "";
    std::ofstream(r.program / "Help" / "Manual.id") << "Manual_Options=55\n";
    std::ofstream(r.dir / "topics.txt") << "Manual=Manual\n";
    RunHelpScript(r, std::string("host-setting HelpTopics topics.txt\n") +
                         (c.integrated ? "host-setting IntegratedHelpSystem True\n" : "") +
                         "run Probe:ShowDialog\n"
                         "echo F1\n"
                         "key F1\n"
                         "click Options/Button_OK\n");
    EXPECT_EQ(r.result.code, 0) << r.result.err << r.result.trace;
    std::string expected = c.expected;
    expected.replace(expected.find('@'), 1, (r.program / "Help").string() + "/");
    EXPECT_NE(TraceFrom(r.result.trace, "echo F1").find(expected), std::string::npos) << c.formMap << "\n"
                                                                                      << r.result.trace;
  }
}

// The wizard dialog has no help button; a web address goes to the shell only
// with the external browser on, else to the task view.
TEST(HelpScript, TheWizardHasNoHelpButtonAndWebAddressesOpenAsTheSettingSays) {
  THelpRun r = PrepareHelpRun(kProbeMaps[0], kProbeMaps[1]);
  RunHelpScript(r,
                "run Probe:ShowDialog Kind=Wizard\n"
                "click \"Probe wizard\"[Help]\n"
                "click \"Probe wizard\"/Button_OK\n"
                "echo internal\n"
                "run Probe:ShowDialog Address=https://example.com/guide\n"
                "click Options/Button_Document\n"
                "click Options/Button_OK\n"
                "echo external\n"
                "host-setting UseExternalWebBrowser True\n"
                "run Probe:ShowDialog Address=https://example.com/guide\n"
                "click Options/Button_Document\n"
                "click Options/Button_OK\n");
  EXPECT_EQ(r.result.code, 1) << "the help button line fails";
  EXPECT_NE(r.result.trace.find("FAIL line 2"), std::string::npos) << r.result.trace;
  EXPECT_NE(r.result.trace.find("has no help button"), std::string::npos) << r.result.trace;
  EXPECT_EQ(r.result.trace.find("FAIL line 3"), std::string::npos) << r.result.trace;
  const std::string internal = TraceFrom(r.result.trace, "echo internal");
  const std::string external = TraceFrom(r.result.trace, "echo external");
  const std::string before = internal.substr(0, internal.size() - external.size());
  EXPECT_EQ(before.find("shell open"), std::string::npos) << before;
  EXPECT_NE(before.find("navigate \"https://example.com/guide\""), std::string::npos) << before;
  EXPECT_NE(external.find("shell open \"https://example.com/guide\""), std::string::npos) << external;
}

// A translated form text replaces the design with localized dialogs on; with
// them off the text stays and a caption's translation becomes the hint. A
// component's own translated hint is its hint either way, and a panel read
// from the form paints its own background although designed otherwise.
TEST(HelpScript, TranslatedTextsReplaceTheDesignOrBecomeHints) {
  for (bool localized : {true, false}) {
    THelpRun r = PrepareHelpRun(kProbeMaps[0], kProbeMaps[1]);
    std::ofstream(r.dir / "translations.txt") << "[ProbeDialog]\nCaption.'Options'=Settings\n"
                                                 "[Button_Document]\nCaption.'Open document'=Open the manual\n"
                                                 "[Button_OK]\nHint.''=Accept the options\n";
    const std::string caption = localized ? "Settings" : "Options";
    const std::string button = localized ? "\"Open the manual\"" : "\"Open document\"";
    RunHelpScript(r, std::string("host-setting Translations translations.txt\n") +
                         (localized ? "host-setting UseLocalizedDialogs True\n" : "") +
                         "run Probe:ShowDialog\n"
                         "snap TProbeDialog translated.png\n"
                         "expect TProbeDialog.Caption " +
                         caption + "\n" + "expect TProbeDialog/Button_Document.Caption " + button + "\n" +
                         "expect TProbeDialog/Button_Document.Hint " +
                         (localized ? std::string("\"\"") : std::string("\"Open the manual\"")) + "\n" +
                         "expect TProbeDialog/Edit1.Hint \"The name of the option set\"\n"
                         "expect TProbeDialog/Button_OK.Hint \"Accept the options\"\n"
                         "expect TProbeDialog/Panel_Grip.ParentBackground False\n"
                         "click TProbeDialog/Button_OK\n");
    EXPECT_EQ(r.result.code, 0) << localized << r.result.err << r.result.trace;
  }
}

// A PDF address with a page (written in small letters) opens the PDF at that
// page; with a reader of version 4 the warning shows until it is turned off.
TEST(HelpScript, APdfPageAddressWarnsOfAnOldReaderUntilTheWarningIsTurnedOff) {
  THelpRun r = PrepareHelpRun(kProbeMaps[0], kProbeMaps[1]);
  const std::string pdf = (r.dir / "doc.pdf").string();
  std::ofstream(pdf) << "%PDF";
  RunHelpScript(r,
                "regvalue HKCR acrobat\\Shell\\Open\\Command \"\" /bin/true %1\n"
                "regkey HKCR PDF.PdfCtrl.1\n"
                "run Probe:ShowDialog Address=" +
                    pdf + "#page=12\n" +
                    "click Options/Button_Document\n"
                    "click TAcrobatReaderWarning/CheckBox_DontShow\n"
                    "click TAcrobatReaderWarning/Button_OK\n"
                    "expect-reg HKCU Software\\Corvane2004\\Brevant\\Forms EnableAcrobatVersionPopup 0\n"
                    "click Options/Button_Document\n"
                    "click Options/Button_OK\n");
  EXPECT_EQ(r.result.code, 0) << r.result.err << r.result.trace;
}

// With the system locale's language on, the dialog's controls take the fonts
// the host gives their localized form.
TEST(HelpScript, LocalizedFontsAreTheHostsAnswer) {
  for (bool localized : {true, false}) {
    THelpRun r = PrepareHelpRun(kProbeMaps[0], kProbeMaps[1]);
    RunHelpScript(r, std::string("host-setting LocalizedFontFace \"DejaVu Serif\"\n") +
                         (localized ? "host-setting UseSystemLocaleLanguage True\n" : "") +
                         "run Probe:ShowDialog\n"
                         "snap Options fonts.png\n"
                         "expect Options/Edit1.Font.Name " +
                         (localized ? "\"DejaVu Serif\"" : "Tahoma") + "\n" + "click Options/Button_OK\n");
    EXPECT_EQ(r.result.code, 0) << localized << r.result.err << r.result.trace;
  }
}

// The open dialog runs owned by the active dialog, centred on the work area;
// its answer comes back.
TEST(HelpScript, TheOpenDialogIsCentredOnTheActiveMonitor) {
  THelpRun r = PrepareHelpRun(kProbeMaps[0], kProbeMaps[1]);
  RunHelpScript(r,
                "answer Dialog:Open Result=True|FileName=/x/deck.nsx\n"
                "run Probe:ShowDialog\n"
                "click Options/Button_Browse\n"
                "expect Options/Edit1.Text /x/deck.nsx\n"
                "click Options/Button_OK\n");
  EXPECT_EQ(r.result.code, 0) << r.result.err << r.result.trace;
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const std::string trace = TraceFrom(r.result.trace, "dialog Dialog:Open \"Probe file\"\ndialog window ");
  TSnapRect at;
  ASSERT_EQ(
      std::sscanf(trace.c_str(), "%*[^\n]\ndialog window %ld,%ld,%ld,%ld", &at.left, &at.top, &at.right, &at.bottom), 4)
      << r.result.trace;
  EXPECT_EQ(at.left, (work.left + work.right - (at.right - at.left)) / 2);
  EXPECT_EQ(at.top, (work.top + work.bottom - (at.bottom - at.top)) / 2);
}

// Errors reaching the application's handling tell the host their message and
// crash report; the host's kinds, by class or ancestor name, are reported to
// it, any other shows an error box; a fault without a message is named by its code.
TEST(HelpScript, ApplicationErrorsReachTheHostOrAnErrorBox) {
  THelpRun r = PrepareHelpRun(kProbeMaps[0], kProbeMaps[1]);
  RunHelpScript(r,
                "echo ole\n"
                "run Probe:RaiseError Class=EOleSysError|Message=Class not registered\n"
                "echo fault\n"
                "run Probe:RaiseError Class=EExternal\n"
                "echo convert\n"
                "run Probe:RaiseError Class=EConvertError|Message=Not a number\n"
                "expect-box Error \"Not a number\"\n");
  EXPECT_EQ(r.result.code, 0) << r.result.err << r.result.trace;
  const std::string ole = TraceFrom(r.result.trace, "echo ole"), fault = TraceFrom(r.result.trace, "echo fault"),
                    convert = TraceFrom(r.result.trace, "echo convert");
  EXPECT_NE(ole.find("errorinfo \"Class not registered\" \"Exception class: EOleSysError\\nAncestors: EOleError, "
                     "Exception"),
            std::string::npos)
      << ole;
  EXPECT_LT(ole.find("exception reported"), ole.size() - fault.size()) << ole;
  EXPECT_NE(fault.find("errorinfo \"Access Violation\""), std::string::npos) << fault;
  EXPECT_NE(fault.find("Exception code: C0000005 (Access Violation)"), std::string::npos) << fault;
  EXPECT_LT(fault.find("exception reported"), fault.size() - convert.size()) << fault;
  EXPECT_NE(convert.find("errorinfo \"Not a number\""), std::string::npos) << convert;
  EXPECT_EQ(convert.find("exception reported"), std::string::npos) << convert;
}

// A preference page is a form with help: F1 on one of its controls shows the
// page's topic, as on any dialog of the library.
TEST(HelpScript, F1OnAPreferencePageShowsThePagesTopic) {
  THelpRun r = PrepareHelpRun("Dlg_ProbeDialog=120\nDlg_ProbePage=150\n", kProbeMaps[1]);
  RunHelpScript(r,
                "run Client:SetupPreferences Server=Probe|PageName=Page1\n"
                "click Preferences/CheckBox_Probe\n"
                "echo F1\n"
                "key F1\n"
                "click Preferences/Button_Cancel\n");
  EXPECT_EQ(r.result.code, 0) << r.result.err << r.result.trace;
  const std::string f1 = TraceFrom(r.result.trace, "echo F1");
  EXPECT_NE(f1.find("process Client:CustomizeResources \"ObjectKind=Panel|Action=Show|Id=KnowledgeCenter\""),
            std::string::npos)
      << f1;
  EXPECT_NE(f1.find("process HelpAdvisor:ShowDynamicHelp \"ForceUpdate=True|Address=" + r.Help("FormProbe.chm") +
                    "::/Dlg_ProbePage.htm\""),
            std::string::npos)
      << f1;
}

// A link label shows its address in the status bar while the mouse is over
// it and opens it as a help document when clicked; with Ctrl held it goes
// straight to the task view, unless it names a host process.
TEST(HelpScript, LinkLabelsShowTheirAddressAndOpenItAsCtrlSays) {
  THelpRun r = PrepareHelpRun(kProbeMaps[0], kProbeMaps[1]);
  RunHelpScript(r,
                "run Probe:ShowDialog\n"
                "hover Options/Link_Guide\n"
                "expect-pane 1 https://example.com/guide\n"
                "echo leave\n"
                "hover Options/Edit1\n"
                "echo plain\n"
                "click Options/Link_Guide\n"
                "echo ctrl\n"
                "click Options/Link_Guide Ctrl\n"
                "echo done\n"
                "click Options/Button_OK\n"
                "run Probe:ShowDialog Link=OrbexProcess:Probe:ShowDialog\n"
                "echo process\n"
                "click Options/Link_Guide Ctrl\n"
                "click Options/Button_OK\n");
  EXPECT_EQ(r.result.code, 0) << r.result.err << r.result.trace;
  auto between = [&](const std::string& from, const std::string& to) {
    const std::string a = TraceFrom(r.result.trace, "echo " + from), b = TraceFrom(r.result.trace, "echo " + to);
    return a.substr(0, a.size() - b.size());
  };
  EXPECT_NE(r.result.trace.find("statusbar set 1 \"https://example.com/guide\""), std::string::npos) << r.result.trace;
  EXPECT_NE(between("leave", "plain").find("statusbar pop"), std::string::npos) << r.result.trace;
  const std::string plain = between("plain", "ctrl"), ctrl = between("ctrl", "done");
  EXPECT_NE(plain.find("navigation resolve \"https://example.com/guide\""), std::string::npos) << plain;
  EXPECT_NE(plain.find("navigate \"https://example.com/guide\""), std::string::npos) << plain;
  EXPECT_EQ(ctrl.find("navigation resolve"), std::string::npos) << ctrl;
  EXPECT_NE(ctrl.find("navigate \"https://example.com/guide\""), std::string::npos) << ctrl;
  const std::string process = TraceFrom(r.result.trace, "echo process");
  EXPECT_NE(process.find("navigation resolve \"OrbexProcess:Probe:ShowDialog\""), std::string::npos) << process;
}
