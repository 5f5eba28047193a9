// The client library without a host (every binding answers its default) and
// with a small fake client that records what reaches the host.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "ClientApi.h"
#include "ClientHolder.h"
#include "FakeHost.h"
#include "MessageBoxes.h"
#include "ServerModule.h"
#include "SettingsPaths.h"
#include "StatusBar.h"
#include "StringHelpers.h"
#include "WinVersion.h"

namespace fs = std::filesystem;

// Runs in a test program that does not export the host's functions, so every entry stays null and
// each wrapper has to answer by itself.
TEST(ClientApiWithoutHost, EveryWrapperAnswersItsDefault) {
  BindClientApi();
  BindClientApi();
  EXPECT_EQ(ClientApiTable().LookupCount, 1);  // names looked up once
  for (size_t i = 0; i < kClientApiNames.size(); ++i)
    EXPECT_EQ(ClientApiTable().Entries[i], nullptr) << kClientApiNames[i];
  BindVfsApi();
  TIntf<IClient> client;
  Client_GetClientInterface(client);
  EXPECT_FALSE(client);
  // The one setting among those read here whose default is true.
  EXPECT_TRUE(Client_GetUseExternalWebBrowser());
  EXPECT_FALSE(Client_GetPrefUseLuna());
  EXPECT_FALSE(Client_GetPrefHideFloatingPanels());
  EXPECT_FALSE(Client_GetIntegratedHelpSystem());
  EXPECT_FALSE(Client_GetUseSystemLocaleLanguage());
  EXPECT_FALSE(Client_GetUseLocalizedDialogs());
  EXPECT_FALSE(Client_UpdateFont(nullptr));
  EXPECT_EQ(Client_ForceFileNameExtension("a.txt", "nsx"), "");
  // Setters have no result to check; the test is that calling them through an empty table does
  // nothing harmful.
  Client_SetPrefHideFloatingPanels(true);
  Client_SetErrorInfo(u"x", u"y", nullptr);
  TIntf<IInterface> tm;
  Client_GetTranslationManager(tm);
  EXPECT_FALSE(tm);
  // The root folder does exist on disk, so false shows that there is no fallback to the local file
  // system.
  EXPECT_FALSE(VFS_FileExists("/"));
  EXPECT_FALSE(VFS_DeleteFile("/nonexistent", 0));
  EXPECT_EQ(VFS_ExtractFileName("/a/b.c"), "");
  EXPECT_EQ(VFS_ExtractFileExt("/a/b.c"), "");
  EXPECT_EQ(VFS_ExpandRelativePath("/a/", "b"), "");
  EXPECT_EQ(VFS_ExtractRelativePath("/a/", "/a/b"), "");
  EXPECT_EQ(VFS_AddTrailingBackslash(""), "");
  // Unlike the path wrappers above, this one does its work without a host: a text that is not
  // empty still gets its separator.
  EXPECT_EQ(VFS_AddTrailingBackslash("/a"), "/a/");
  TStringList lines;
  LoadLinesThroughVfs("/etc/hostname", lines);
  EXPECT_EQ(lines.Count(), 0);
  TIntf<IWorkspace> ws;
  // S_OK does not promise a workspace, so callers have to test the pointer as well.
  EXPECT_EQ(GetWorkspaceInterface(ws), S_OK);  // no workspace manager loaded
  EXPECT_FALSE(ws);
  EXPECT_FALSE(GetCurrentView());
  EXPECT_EQ(GetMainWindowHandle(), 0u);
  // The buffer carries parameters in and results out; without a client it must come back
  // unchanged.
  char buf[16] = "A=1";
  RunClientProcess("Client:RunCommonDialog", buf, sizeof buf);
  EXPECT_STREQ(buf, "A=1");
  EXPECT_FALSE(GetLibraryManager());
  SetStatusBarText(1, u"x");
  EXPECT_EQ(GetStatusBarText(1), u"");
}

TEST(SettingsPaths, DefaultKeysAndPreferenceLocationFile) {
  std::string run = (fs::temp_directory_path() / ("hostlib_settings_" + std::to_string(getpid()))).string();
  fs::create_directories(run);
  // Both variables point into the temporary folder, the first for the host's files and the second
  // for the user's data. The reset below then drops anything cached under the earlier settings.
  setenv("HALVARD_RUN_DIR", run.c_str(), 1);
  setenv("XDG_CONFIG_HOME", run.c_str(), 1);
  ResetSettingsPathsState();
  // A file left by an earlier run would override the default name that the next checks expect.
  fs::remove(GetSystemFolder() + "PrefFolder.ini");
  EXPECT_EQ(GetProductRegistryKey(), "Software\\Corvane2004");
  EXPECT_EQ(GetSettingsRegistryKey(), "Software\\Corvane2004\\Brevant");
  EXPECT_EQ(GetFormsSettingsKey(), "Software\\Corvane2004\\Brevant\\Forms");
  // Calling this also creates the folder, which the next line confirms on disk.
  EXPECT_EQ(GetUserAppDataFolder(), run + "/Corvane2004/");
  EXPECT_TRUE(fs::is_directory(run + "/Corvane2004"));
  EXPECT_EQ(GetLibraryFolder(), GetExeFolder() + "Library/");

  // The checks above have cached the default name, so without this reset the new ini file would
  // not be read.
  ResetSettingsPathsState();
  fs::create_directories(GetSystemFolder());
  std::ofstream(GetSystemFolder() + "PrefFolder.ini") << "[Preference Location]\nApplication=Halvard7\n";
  EXPECT_EQ(GetApplicationFolderName(), "/Halvard7");
  std::ofstream(GetSystemFolder() + "PrefFolder.ini") << "[Preference Location]\nApplication=Changed\n";
  EXPECT_EQ(GetApplicationFolderName(), "/Halvard7");  // cached for the library's life
  // The registry key follows the overridden folder name, with the leading "/" replaced by the
  // key's own prefix.
  EXPECT_EQ(GetProductRegistryKey(), "Software\\Halvard7");
  fs::remove(GetSystemFolder() + "PrefFolder.ini");
  // Keeps the cached Halvard7 from reaching tests that run later in the same process.
  ResetSettingsPathsState();
  fs::remove_all(run);
}

TEST(SettingsPaths, WindowsVersionTestsFollowTheReportedVersion) {
  // The first test wants exactly 5.0, so 5.1 fails it; the second takes any major version from 6
  // up, as the 10.0 row shows.
  struct {
    DWORD major, minor;
    bool windows2000, vistaOrLater;
  } cases[] = {
      {5, 0, true, false}, {5, 1, false, false}, {4, 0, false, false}, {6, 0, false, true}, {10, 0, false, true}};
  for (auto& c : cases) {
    SetReportedVersion(c.major, c.minor, 1000);
    EXPECT_EQ(IsWindows2000(), c.windows2000) << c.major << "." << c.minor;
    EXPECT_EQ(IsWindowsVistaOrLater(), c.vistaOrLater) << c.major << "." << c.minor;
  }
  // The reported version is shared by the whole process, so it is put back for the tests that
  // follow.
  SetReportedVersion(5, 1, 2600);  // the layer's own start
}

// Covers the three absolute forms, a drive letter, a network share and a Linux path, beside one
// relative path that uses the Windows separator.
TEST(SettingsPaths, RelativePaths) {
  EXPECT_FALSE(IsRelativePath("C:\\Models\\x"));
  EXPECT_FALSE(IsRelativePath("\\\\server\\share"));
  EXPECT_TRUE(IsRelativePath("Models\\x"));
  EXPECT_FALSE(IsRelativePath("/abs/x"));
}

TEST(StringHelpers, NaturalAndAlphaNumericOrder) {
  // The rows for "item 007" and "a b" reach the tie-breaker: their runs are equal to those of the
  // other text, and the plain comparison puts "0" before "7" and the blank before "b".
  struct {
    const char* a;
    const char* b;
    bool cs;
    int natural;
  } nat[] = {{"item 2", "item 10", false, -1}, {"item 007", "item 7", false, -1}, {"ABC", "abd", false, -1},
             {"abc", "ABC", false, 0},         {"abc", "ABC", true, 1},           {"", "a", false, -1},
             {"x10y", "x9y", true, 1},         {"a b", "ab", false, -1}};
  for (auto& c : nat) {
    EXPECT_EQ(NaturalCompare(c.a, c.b, c.cs), c.natural) << c.a << " vs " << c.b;
    // Each pair is also compared the other way round and must give the opposite sign, which a sort
    // depends on.
    EXPECT_EQ(NaturalCompare(c.b, c.a, c.cs), -c.natural) << c.b << " vs " << c.a;
  }
  // Three rows give 0 for texts that differ: "r9" and "R9" by case, "" and "0" because an empty
  // text reads as 0, and "1 k" and "1k" because blanks are dropped. "R10" against "R9" shows
  // digits compared by value, 10 after 9.
  struct {
    const char* a;
    const char* b;
    int r;
  } alnum[] = {{"2.5", "10", -1}, {"R10", "R9", 1},   {"r9", "R9", 0},  {"", "0", 0},
               {"-1", "1", -1},   {"abc", "ABD", -1}, {"1 k", "1k", 0}, {"C 2", "C10", -1}};
  for (auto& c : alnum) EXPECT_EQ(AlphaNumericCompare(c.a, c.b), c.r) << c.a << " vs " << c.b;
}

TEST(StringHelpers, SeparatorsAndSplitting) {
  EXPECT_EQ(AddTrailingBackslash(""), "");
  // A backslash counts as a separator too, so no second one is added.
  EXPECT_EQ(AddTrailingBackslash("a\\"), "a\\");
  EXPECT_EQ(RemoveTrailingBackslash("a/"), "a");
  EXPECT_EQ(IncludeTrailingChar("", ';'), ";");
  // Only the first separator is used up; the second stays in the text for the next call.
  std::string text = "a::b::c", head;
  SplitAtSeparator(text, "::", head);
  EXPECT_EQ(head, "a");
  EXPECT_EQ(text, "b::c");
  // Without the separator the whole text moves to head, and the empty rest tells a loop to stop.
  text = "plain";
  SplitAtSeparator(text, "|", head);
  EXPECT_EQ(head, "plain");
  EXPECT_EQ(text, "");
  // U+00E9 becomes the two bytes C3 A9 in UTF-8, so two characters give three bytes.
  EXPECT_EQ(WideToAnsi(u"\u00e9x"), "\xC3\xA9x");
}

namespace {
// A small module whose commands each bring out one launcher rule. The actions write to ran, so a
// test sees which one was started and with which parameters.
class TestModule : public TServerModule {
public:
  using TServerModule::TServerModule;
  std::vector<std::string> ran;

protected:
  TIntf<IServerDocument> NewDocument(const std::string&, const std::string&, bool) override { return {}; }
  void RegisterCommands() override {
    CommandLauncher().RegisterCommand(
        "RunSimulator", [this](IServerView*, const char* p) { ran.push_back(std::string("first:") + p); });
    // Differs from the first name only in case. The launcher ignores case and takes the first
    // match, so "second" must never show up in ran.
    CommandLauncher().RegisterCommand("runsimulator", [this](IServerView*, const char*) { ran.push_back("second"); });
    CommandLauncher().RegisterCommand("Fails", [](IServerView*, const char*) { throw Exception("it broke"); });
    // Has no action, only a state callback, which changes enabled and leaves the other values as
    // the launcher set them.
    CommandLauncher().RegisterCommand(
        "Gated", nullptr,
        [](IServerView*, const char*, int32_t& enabled, int32_t&, int32_t&, uint8_t&, uint8_t&) { enabled = 0; });
  }
};
}  // namespace

TEST(ServerModule, CommandLauncherEdgeCases) {
  // Declared outside the inner block so that it outlives the module, which uses it.
  FakeClient client;
  {
    // Creating the module also sets the shared client and the shared server module, as the next
    // two checks show.
    auto module = NewServerModule<TestModule>(&client, "SIM");
    EXPECT_EQ(GetClient().Get(), &client);
    EXPECT_EQ(GetServerModule().Get(), static_cast<IServerModule*>(module.Get()));
    TIntf<ICommandLauncher> launcher;
    ASSERT_EQ(module->GetCommandLauncher(launcher.Put()), S_OK);
    char params[32] = "File1=x.nsx";
    EXPECT_EQ(launcher->LaunchCommand("RUNSIMULATOR", params, sizeof params, nullptr), S_OK);
    EXPECT_EQ(module->ran, std::vector<std::string>{"first:File1=x.nsx"});
    // Without a current view the panes 1 to 3 are cleared after the command.
    EXPECT_EQ(client.bar.calls, (std::vector<std::pair<int, std::u16string>>{{1, u""}, {2, u""}, {3, u""}}));
    // An unknown command counts as success, whereas an action that throws is turned into a failing
    // result code.
    EXPECT_EQ(launcher->LaunchCommand("Unknown", params, sizeof params, nullptr), S_OK);
    EXPECT_NE(launcher->LaunchCommand("Fails", params, sizeof params, nullptr), S_OK);  // no error escapes

    // Starting from 5 proves that each value is really written: a command without a state callback
    // reports enabled and visible as -1 and the rest as 0.
    int32_t enabled = 5, checked = 5, visible = 5;
    uint8_t b1 = 5, b2 = 5;
    launcher->GetCommandState("RunSimulator", "", nullptr, enabled, checked, visible, b1, b2);
    EXPECT_EQ(enabled, -1);
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(visible, -1);
    EXPECT_EQ(b1, 0);
    EXPECT_EQ(b2, 0);
    launcher->GetCommandState("gated", "", nullptr, enabled, checked, visible, b1, b2);
    EXPECT_EQ(enabled, 0);

    TIntf<IProcessControl> pc;
    module->GetProcessControl(pc.Put());
    // Two steps down and one up from 0 end at -1.
    pc->Decrement();
    pc->Decrement();
    pc->Increment();
    int32_t counter = 0;
    pc->GetCounter(counter);
    EXPECT_EQ(counter, -1);  // nothing guards it
    auto prefs = module.As<IServerModulePreferences>();
    ASSERT_TRUE(prefs);
    TIntf<IInterface> page;
    // An unknown page name is no error; the page pointer just stays empty.
    EXPECT_EQ(prefs->CreateOptionsPage(u"NoSuchPage", page.Put()), S_OK);
    EXPECT_FALSE(page);
    WideString name;
    module->GetModuleName(name);
    EXPECT_EQ(name, u"SIM");
    // An empty text and a Linux absolute path give 0, a relative path with a folder 1, a bare file
    // name 2 and a path with a drive letter 3.
    EXPECT_EQ(ClassifyModelLocation(""), 0);
    EXPECT_EQ(ClassifyModelLocation("/x"), 0);
    EXPECT_EQ(ClassifyModelLocation("C:\\Models/x.mdl"), 3);
    EXPECT_EQ(ClassifyModelLocation("Models/x"), 1);
    EXPECT_EQ(ClassifyModelLocation("Lib.SchLib"), 2);
    EXPECT_TRUE(IsIntLibraryFile("a.IntLib"));
    EXPECT_TRUE(IsLibraryFile("x.designlib"));
  }
  // The end of the block released the module, and the shared pointer to it has to be empty again.
  EXPECT_FALSE(GetServerModule());
  // The client lives on this test's stack, so the shared pointer must be cleared before the
  // function returns.
  SetClient(nullptr);
}

TEST(StatusBar, PercentTable) {
  FakeClient client;
  SetClient(&client);
  // Each update has its percentage reached and its number of messages sent. With a total of 200
  // the exact values are 0.5, 1, 1.5, 2 and 2.5, and rounding halves to even gives 0, 1, 2, 2 and
  // 2, so the last two updates send nothing.
  struct {
    int total;
    std::vector<int> steps;
    std::vector<int> shown;
    std::vector<int> sent;
  } cases[] = {
      {0, {1, 1}, {100, 100}, {100, 0}},
      {3, {1, 1, 1}, {33, 67, 100}, {33, 34, 33}},
      {200, {1, 1, 1, 1, 1}, {0, 1, 2, 2, 2}, {0, 1, 1, 0, 0}},
      {10, {5}, {50}, {50}},
  };
  for (auto& c : cases) {
    // Starts every case with an empty record, so that entries 0 and 1 are the two messages of
    // StatusPercentInit.
    client.bar.calls.clear();
    StatusPercentInit(u"Simulating", c.total);
    EXPECT_EQ(client.bar.calls[0].first, kStatusPush);
    EXPECT_EQ(client.bar.calls[1], (std::pair<int, std::u16string>{kStatusProgressBegin, u"Simulating"}));
    for (size_t i = 0; i < c.steps.size(); ++i) {
      // The record grows over the whole case, so the messages of one update are the difference
      // between two counts.
      int before = client.bar.Count(kStatusProgressStep);
      StatusPercentUpdate(c.steps[i]);
      EXPECT_EQ(StatusPercentState().shown, c.shown[i]) << "total " << c.total << " update " << i;
      EXPECT_EQ(client.bar.Count(kStatusProgressStep) - before, c.sent[i]) << "total " << c.total << " update " << i;
    }
    StatusPercentFinish();
    size_t n = client.bar.calls.size();
    // The progress display has to end before the pop; the pop then restores what the push at the
    // start had saved.
    EXPECT_EQ(client.bar.calls[n - 2].first, kStatusProgressEnd);
    EXPECT_EQ(client.bar.calls[n - 1].first, kStatusPop);
    StatusPercentUpdate(3);  // after the end: harmless
    EXPECT_EQ(client.bar.calls.size(), n);
  }
  // Detaches the fake client for the last part, and nothing may refer to it after the test
  // returns.
  SetClient(nullptr);
  StatusPercentInit(u"x", 1);  // without a client: the counter runs, nothing is sent
  StatusPercentUpdate(1);
  EXPECT_EQ(StatusPercentState().shown, 100);
  StatusPercentFinish();
}
