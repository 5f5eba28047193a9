// The host's help and settings services as units: navigation, the tables
// behind translations and help topics, the settings, the processes the host
// serves and its browser views.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "HostBrowserView.h"
#include "HostHelpTopics.h"
#include "HostNavigator.h"
#include "HostProgressLine.h"
#include "HostServedProcesses.h"
#include "HostSettings.h"
#include "HostTrace.h"
#include "HostTranslations.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {
// The settings, the panels and the trace are shared by the whole process, so the fixture puts them
// back around each test and gives each a folder for its trace and tables.
class HostServices : public ::testing::Test {
protected:
  void SetUp() override {
    // The process number and the test's name keep runs that go on at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() / ("hostservices_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process numbers come round again, so a folder left by a run that broke off may still be
    // there.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The trace goes into the new folder, so the folder has to be made first.
    OpenTrace(dir_.string(), false);
    ResetHostSettings();
    // Without this a dynamic help address left by another test could make the first call with the
    // same address count as unchanged.
    HostPanels() = THostPanels{};
  }
  // The trace is closed before its folder is removed, and the settings are reset so that none
  // reaches the next test.
  void TearDown() override {
    CloseTrace();
    ResetHostSettings();
    fs::remove_all(dir_);
  }
  // Reads the trace while the host still has it open, so the tests count on a line being in the
  // file as soon as the call that traces it returns.
  std::string TraceText() const {
    std::ifstream is(dir_ / "trace.log");
    std::stringstream s;
    s << is.rdbuf();
    return s.str();
  }
  // Gives back the full path for use as an address or a setting. The stream has closed by then, so
  // the file can be read at once.
  fs::path Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }
  fs::path dir_;
};
}  // namespace

// Resolved, then split: web addresses stay whole and have no local file; a
// local path gets "/" separators and its folder in full, and keeps a help
// page or a PDF page after its file; a file whose own name holds "#" stays
// whole.
TEST_F(HostServices, NavigationResolvesAndSplitsAddresses) {
  // A relative address is completed with the current folder of the process, so the expected path
  // starts from it too.
  const std::string cwd = fs::current_path().string();
  // Really written to disk, unlike the addresses under /x: those are split at their "#", this one
  // must not be.
  const std::string hashFile = Write("notes#1.txt", "x").string();
  // The parts add up to the resolved address: for a local path the file followed by the location,
  // for a web address the protocol, ":" and the location.
  struct Case {
    std::string address, resolved, protocol, file, location;
  };
  // The protocol comes out in small letters while the address keeps its own, as FTP shows. Dots
  // are folded in the file's path alone: in Help/../Help/a.chm::/t/../t.htm the page after "::"
  // keeps its "..". A file address with a server other than localhost has no local file.
  const Case cases[] = {
      {"  https://example.org/a?b=c ", "https://example.org/a?b=c", "https", "", "//example.org/a?b=c"},
      {"FTP://host/x.zip", "FTP://host/x.zip", "ftp", "", "//host/x.zip"},
      {"mailto:help@example.org", "mailto:help@example.org", "mailto", "", "help@example.org"},
      {"/x/Help/FormProbe.chm::/Dlg_ProbeDialog.htm", "/x/Help/FormProbe.chm::/Dlg_ProbeDialog.htm", "file",
       "/x/Help/FormProbe.chm", "::/Dlg_ProbeDialog.htm"},
      {"\\x\\doc.pdf#page=12", "/x/doc.pdf#page=12", "file", "/x/doc.pdf", "#page=12"},
      {"/x/y/../doc.htm?a=b", "/x/doc.htm?a=b", "file", "/x/doc.htm", "?a=b"},
      {"Help/../Help/a.chm::/t/../t.htm", cwd + "/Help/a.chm::/t/../t.htm", "file", cwd + "/Help/a.chm",
       "::/t/../t.htm"},
      {"file:///x/a%20b.htm#top", "/x/a b.htm#top", "file", "/x/a b.htm", "#top"},
      {"file://localhost/x/y.txt", "/x/y.txt", "file", "/x/y.txt", ""},
      {"file://server/share/y.txt", "file://server/share/y.txt", "file", "", "//server/share/y.txt"},
      {hashFile, hashFile, "file", hashFile, ""},
      {"", "", "file", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const std::string resolved = ResolveNavigationAddress(c.address);
    EXPECT_EQ(resolved, c.resolved);
    // Splitting takes the resolved address, not the one given: separators, dots and %20 have been
    // dealt with by then.
    TAddressParts p = SplitNavigationAddress(resolved);
    EXPECT_EQ(p.protocol, c.protocol);
    EXPECT_EQ(p.file, c.file);
    EXPECT_EQ(p.location, c.location);
  }
}

// The navigation object opens existing files only, through the host's
// opener, and traces each answer.
TEST_F(HostServices, NavigationOpensOnlyFilesThatExist) {
  // Records what reaches the opener, which shows that the missing file was turned down before it.
  std::vector<std::string> opened;
  TNavigator navigator([&](const std::string& f) {
    opened.push_back(f);
    return true;
  });
  const std::string file = Write("doc.txt", "x").string();
  // Neither of the two answers, so a call that leaves the result alone fails the check.
  int32_t result = -1;
  navigator.OpenFile(Utf8ToWide((dir_ / "missing.txt").string()), result);
  EXPECT_EQ(result, 0);
  navigator.OpenFile(Utf8ToWide(file), result);
  EXPECT_EQ(result, 1);
  // One entry, equal to the path given: the wide text arrives at the opener as UTF-8 again.
  EXPECT_EQ(opened, std::vector<std::string>{file});
  EXPECT_NE(TraceText().find("navigation open " + Quote(file) + " -> 1"), std::string::npos) << TraceText();
}

TEST_F(HostServices, TranslationTableFindsTextsByContextAndKey) {
  // Parse gives 0 when all lines are good, else the number of the bad line. The text starts with a
  // byte order mark, which must not become part of the first section's name. An "=" inside quotes
  // belongs to the key, also after a doubled quote: "Caption.'a = b' = A gleich B" has the key
  // Caption.'a = b' and the text "A gleich B", without the blanks around the sign.
  TTranslationTable table;
  EXPECT_EQ(table.Parse("\xEF\xBB\xBF[ProbeDialog]\n"
                        "# the probe's texts\n"
                        "Caption.'Options'=Optionen\n"
                        "Caption.'a = b' = A gleich B\n"
                        "Caption.'Don''t=stop'=Nicht\n"
                        "; the button\n"
                        "[probedialog.Button1]\n"
                        "Caption.'OK'=Gut\n"
                        "[Button1]\n"
                        "Caption.'OK'=Okay\n"),
            0);
  struct Case {
    std::string context, key;
    const char* text;  // null: none
  };
  // Sections match in any case and keys exactly: PROBEDIALOG finds its text, caption.'Options'
  // does not.
  const Case cases[] = {
      {"ProbeDialog", "Caption.'Options'", "Optionen"}, {"PROBEDIALOG", "Caption.'Options'", "Optionen"},
      {"ProbeDialog", "Caption.'a = b'", "A gleich B"}, {"ProbeDialog", "Caption.'Don''t=stop'", "Nicht"},
      {"ProbeDialog.Button1", "Caption.'OK'", "Gut"},   {"ProbeDialog", "caption.'Options'", nullptr},
      {"ProbeDialog", "Caption.'Cancel'", nullptr},     {"Other", "Caption.'Options'", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context + " " + c.key);
    std::string text;
    EXPECT_EQ(table.Find(c.context, c.key, text), c.text != nullptr);
    if (c.text) {
      EXPECT_EQ(text, c.text);
    }
  }
  // Lines that are no section and no key, or keys before any section.
  for (const auto& [text, line] :
       std::vector<std::pair<std::string, int>>{{"[A]\nno key here\n", 2}, {"Caption.'x'=y\n", 1}, {"[A]\n=x\n", 2}}) {
    TTranslationTable bad;
    EXPECT_EQ(bad.Parse(text), line) << text;
  }
}

// Within a form the form's own section of a component comes first; once
// the form ends, the component's section alone answers.
TEST_F(HostServices, TranslationManagerLooksInTheFormBeingRead) {
  std::string error;
  // The manager works on the host's own table, so the texts are loaded there; nothing below makes
  // sense without them.
  ASSERT_TRUE(HostTranslationTable().Load(
      Write("t.txt",
            "[ProbeDialog]\nCaption.'Options'=Optionen\n[ProbeDialog.Button1]\nCaption.'OK'=Gut\n"
            "[Button1]\nCaption.'OK'=Okay\n")
          .string(),
      error))
      << error;
  THostTranslationManager manager(HostTranslationTable());
  bool enabled = false, found = false;
  manager.GetTranslationsEnabled(enabled);
  EXPECT_TRUE(enabled);
  WideString text;
  // From here on Button1 is looked up as ProbeDialog.Button1 first, which gives "Gut" rather than
  // the "Okay" of its own section.
  manager.BeginContext(u"ProbeDialog");
  manager.Translate(u"Button1", u"Caption.'OK'", text, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(text, u"Gut");
  // The form's own texts are asked for with the form's name as context and come from the section
  // [ProbeDialog].
  manager.Translate(u"ProbeDialog", u"Caption.'Options'", text, found);
  EXPECT_EQ(text, u"Optionen");
  // An empty name ends the form.
  manager.BeginContext(u"");
  manager.Translate(u"Button1", u"Caption.'OK'", text, found);
  EXPECT_EQ(text, u"Okay");
  manager.Translate(u"Button1", u"Caption.'Cancel'", text, found);
  EXPECT_FALSE(found);
  // The text still held "Okay" from the call before, so this shows that a miss empties it.
  EXPECT_EQ(text, u"");
  const std::string trace = TraceText();
  EXPECT_NE(trace.find("translate begin \"ProbeDialog\""), std::string::npos) << trace;
  EXPECT_NE(trace.find("translate \"Button1\" \"Caption.'OK'\" -> \"Gut\""), std::string::npos) << trace;
  EXPECT_NE(trace.find("translate \"Button1\" \"Caption.'Cancel'\" (none)"), std::string::npos) << trace;

  // The manager sees the table emptied after it was made, so it looks at the live table and not at
  // a copy. This also keeps the texts from later tests.
  HostTranslationTable().Clear();
  manager.GetTranslationsEnabled(enabled);
  EXPECT_FALSE(enabled);
}

TEST_F(HostServices, HelpTopicTableAnswersTheHelpFileOfATopic) {
  // The second argument of Parse is the folder that completes a relative file with a folder in it:
  // Help\Models becomes /t/Help/Models. A bare name and an absolute path stay as they are.
  THelpTopicTable table;
  ASSERT_EQ(
      table.Parse("\xEF\xBB\xBF# topics\nCommon=CommonHelp\nSim:Models=Help\\Models\nExact:One=/abs/One\n", "/t/"), 0);
  struct Case {
    std::string topic, file;
  };
  // A topic without an entry of its own falls back on the part before its colon: Common:Edit_Box
  // finds Common. Exact:Two finds nothing, since there is an entry for Exact:One but none for
  // Exact.
  const Case cases[] = {
      {"Common:Edit_Box", "CommonHelp"}, {"common", "CommonHelp"}, {"SIM:MODELS", "/t/Help/Models"},
      {"Exact:One", "/abs/One"},         {"Exact:Two", ""},        {"Unknown", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(table.Find(c.topic), c.file) << c.topic;
  EXPECT_EQ(table.Parse("no equals\n", "/t/"), 1);
  // A topic without a file is an error of its line, not an entry with an empty answer.
  EXPECT_EQ(table.Parse("X=\n", "/t/"), 1);
}

// Switches by name in any case, tables read at once; a bad name, value or
// file says why and changes nothing.
TEST_F(HostServices, SettingsAreSetByName) {
  // errorHolds is a part of the message. For settings that succeed it is empty, which find meets
  // in any text, so the check then asks nothing.
  struct Case {
    std::string name, value;
    bool ok;
    std::string errorHolds;
  };
  const std::string topics = Write("topics.txt", "Common=CommonHelp\n").string();
  const Case cases[] = {
      {"IntegratedHelpSystem", "True", true, ""},
      {"usEEXternalwebbrowser", "on", true, ""},
      {"UseLocalizedDialogs", "1", true, ""},
      {"HideFloatingPanels", "yes", false, "takes True or False"},
      {"HelpTopics", topics, true, ""},
      {"Translations", (dir_ / "missing.txt").string(), false, "cannot read the translations"},
      {"Translations", Write("bad.txt", "[A]\nnothing\n").string(), false, "line 2"},
      {"Colour", "red", false, "no host setting \"Colour\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.value);
    std::string error;
    EXPECT_EQ(SetHostSetting(c.name, c.value, error), c.ok);
    EXPECT_NE(error.find(c.errorHolds), std::string::npos) << error;
  }
  const THostSettings& s = HostSettings();
  EXPECT_TRUE(s.IntegratedHelpSystem);
  EXPECT_TRUE(s.UseExternalWebBrowser);
  EXPECT_TRUE(s.UseLocalizedDialogs);
  // "yes" is no spelling of True here, so the switch keeps its value from the reset.
  EXPECT_FALSE(s.HideFloatingPanels);
  EXPECT_EQ(s.HelpTopics, topics);
  // The table was read when the setting was made; Common:X has no entry and is answered by Common.
  EXPECT_EQ(HostHelpTopicTable().Find("Common:X"), "CommonHelp");
  EXPECT_EQ(s.Translations, "");
  // The trace writes the setting's proper name and True, though the case gave another spelling and
  // "on".
  EXPECT_NE(TraceText().find("setting UseExternalWebBrowser True"), std::string::npos) << TraceText();
  std::string error;
  // An empty path is accepted and empties the table, so the topic found above has no file any
  // more.
  EXPECT_TRUE(SetHostSetting("HelpTopics", "", error));
  EXPECT_EQ(HostHelpTopicTable().Find("Common:X"), "");
}

TEST_F(HostServices, ServedProcessesAnswerWithTheirTraceLines) {
  // served tells whether the host answers the process itself. A refusal, such as a toolbar for
  // CustomizeResources, is still served and shows in the result.
  struct Case {
    std::string process, parameters;
    bool served;
    HRESULT result;
    std::string trace;  // the line it adds
  };
  // The order matters: the same address a second time is traced as unchanged, and ForceUpdate
  // sends it again all the same.
  const Case cases[] = {
      {"Client:CustomizeResources", "ObjectKind=Panel|Action=Show|Id=KnowledgeCenter", true, S_OK,
       "panel show KnowledgeCenter"},
      {"client:customizeresources", "ObjectKind=Panel|Action=Hide|Id=KnowledgeCenter", true, S_OK,
       "panel hide KnowledgeCenter"},
      {"Client:CustomizeResources", "ObjectKind=Toolbar|Action=Show|Id=X", true, E_FAIL,
       "FAIL Client:CustomizeResources serves ObjectKind=Panel"},
      {"HelpAdvisor:ShowDynamicHelp", "Address=/h/A.chm::/Dlg_A.htm", true, S_OK,
       "dynamic-help \"/h/A.chm::/Dlg_A.htm\""},
      {"HelpAdvisor:ShowDynamicHelp", "Address=/h/A.chm::/Dlg_A.htm", true, S_OK,
       "dynamic-help unchanged \"/h/A.chm::/Dlg_A.htm\""},
      {"HelpAdvisor:ShowDynamicHelp", "ForceUpdate=True|Address=/h/A.chm::/Dlg_A.htm", true, S_OK,
       "dynamic-help \"/h/A.chm::/Dlg_A.htm\" forced"},
      {"HelpAdvisor:ShowDynamicHelp", "ForceUpdate=True", true, E_FAIL, "FAIL HelpAdvisor:ShowDynamicHelp without"},
      {"Client:RunCommonDialog", "Dialog=Open", false, S_OK, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.process + " " + c.parameters);
    // The trace grows over the cases, so its length before the call marks where the lines of this
    // case begin.
    const size_t before = TraceText().size();
    // A process that is not served must leave this as it is, which the last case checks.
    HRESULT result = S_OK;
    EXPECT_EQ(RunServedProcess(c.process, c.parameters, result), c.served);
    EXPECT_EQ(result, c.result);
    const std::string added = TraceText().substr(before);
    if (c.trace.empty()) {
      EXPECT_EQ(added, "");
    } else {
      // rfind from position 0 asks whether the added text begins with the expected one; the rest
      // of the line is free.
      EXPECT_EQ(added.rfind(c.trace, 0), 0u) << added;
    }
  }
  // The last call to ShowDynamicHelp had no address and failed, and the address before it stayed.
  EXPECT_EQ(HostPanels().dynamicHelpAddress, "/h/A.chm::/Dlg_A.htm");
  // Show and Hide of the same panel cancel out, though Hide came under a process name in small
  // letters, and the refused toolbar added nothing.
  EXPECT_TRUE(HostPanels().shown.empty());
}

TEST_F(HostServices, BrowserViewRecordsItsAddressAsItsPath) {
  TIntf<TBrowserDocument> doc(new TBrowserDocument("PickATask", kPickATaskPath));
  TIntf<TBrowserView> view(doc->View());
  WideString path, kind;
  view->GetViewPath(path);
  // Before any navigation the view's path is the one its document was made with.
  EXPECT_EQ(WideToUtf8(path), kPickATaskPath);
  int32_t result = -1;
  view->Navigate(u"https://example.org/x", result);
  EXPECT_EQ(result, 1);
  // An address of blanks is refused with 0 and leaves the path of the last navigation in place, as
  // the next check shows.
  view->Navigate(u"  ", result);
  EXPECT_EQ(result, 0);
  view->GetViewPath(path);
  EXPECT_EQ(path, u"https://example.org/x");
  TIntf<IServerDocument> owner;
  view->GetOwnerDocument(owner.Put());
  EXPECT_EQ(owner.Get(), doc.Get());
  owner->GetKind(kind);
  EXPECT_EQ(kind, u"BROWSER");
  EXPECT_NE(TraceText().find("browser \"PickATask\" navigate \"https://example.org/x\" -> 1"), std::string::npos);
  // owner and doc both hold the document, so both have to let go before it ends. The view must not
  // keep it alive itself.
  owner.Reset();
  doc.Reset();
  view->GetOwnerDocument(owner.Put());
  EXPECT_FALSE(owner);  // the view outlived its document
}

// The progress line on a clock of the test's own: nothing in the first half
// second, ten drawings a second at most, lines said above it, and a clear
// line at the end only where something was drawn.
TEST_F(HostServices, ProgressLineDrawsSeldomAndClearsItself) {
  // Milliseconds. The line reads the clock through a reference to this variable, so setting it
  // moves the time.
  uint64_t now = 0;
  std::string terminal;
  std::vector<std::string> observed;
  THostProgressLine line([&](const std::string& bytes) { terminal += bytes; }, [&] { return now; });
  line.SetObserver([&](const std::string& text) { observed.push_back(text); });
  // The carriage return goes to the start of the line and the sequence after it erases to the
  // line's end. A drawing ends in the same sequence, which wipes what a longer one before it left.
  const std::string clear = "\r\x1b[K";

  // A short run leaves no trace on the terminal.
  line.Start(true);
  line.State("Simulate: deck.nsx");
  // One millisecond short of the half second, so the step below must not draw.
  now = 499;
  line.Begin("Transient Analysis");
  line.Step();
  line.Stop();
  EXPECT_EQ(terminal, "");
  EXPECT_TRUE(observed.empty());

  now = 0;
  // A terminal of 30 columns. The drawings take 29 at most, which "Transient Analysis 2% (0.5 s)"
  // just fills.
  line.Start(true, 30);
  line.State("Transient Analysis");
  line.Begin("Transient Analysis");
  // Each Step counts, drawn or not: the one at 500 is the second and shows 2%, the one at 600 the
  // fourth and shows 4%, as 599 drew nothing. The run began at 0, so the time shown is the clock
  // itself.
  struct Step {
    uint64_t at;
    std::string drawn;  // empty: too soon to draw again
  } steps[] = {
      {200, ""},
      {500, "\rTransient Analysis 2% (0.5 s)\x1b[K"},
      {599, ""},  // within a tenth of a second of the last drawing
      {600, "\rTransient Analysis 4% (0.6 s)\x1b[K"},
      {60900, "\rTransient Analysis 5% (1 min \x1b[K"},  // cut to the terminal's width
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at);
    terminal.clear();
    now = s.at;
    line.Step();
    EXPECT_EQ(terminal, s.drawn);
  }
  // A line said meanwhile goes above the progress line, which comes back when it may.
  terminal.clear();
  // 200 ms after the last drawing, so the progress line may be drawn again at once below the text.
  // It stays at 5%, since no step was taken.
  now = 61100;
  line.WriteAbove("deck.nsx:4: warning: text");
  EXPECT_EQ(terminal, clear + "deck.nsx:4: warning: text\n\rTransient Analysis 5% (1 min \x1b[K");
  terminal.clear();
  line.Stop();
  EXPECT_EQ(terminal, clear);
  // Stop tells the observer with an empty text that the line is gone. The observer gets the drawn
  // text without the control characters.
  EXPECT_EQ(observed.back(), "");
  EXPECT_EQ(observed.front(), "Transient Analysis 2% (0.5 s)");

  // Not a terminal: the observer alone hears of it, and lines pass as they are.
  terminal.clear();
  observed.clear();
  now = 0;
  // The line is used again after Stop. Without a State or Begin it is called "Running" and shows
  // no percentage.
  line.Start(false);
  now = 7100;
  line.Step();
  line.WriteAbove("halvard: warning: x");
  line.Stop();
  EXPECT_EQ(terminal, "halvard: warning: x\n");
  EXPECT_EQ(observed, (std::vector<std::string>{"Running (7.1 s)", ""}));
}
