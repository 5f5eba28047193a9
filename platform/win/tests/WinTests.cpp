/*
 * Tests the platform layer's smaller services, each on its own: registry, message queue, modules,
 * appending file, file search, float control words, MulDiv and special folders. Those that need
 * files work in a fresh folder under the temporary one. Several touch state the whole process
 * shares, such as environment variables, control words or the registry's run folder. The float and
 * environment tests therefore save the old values first and restore them at the end.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "WinFileFind.h"
#include "WinFileText.h"
#include "WinFileWriter.h"
#include "WinFloat.h"
#include "WinMessages.h"
#include "WinModules.h"
#include "WinRegistry.h"
#include "WinSystem.h"

namespace fs = std::filesystem;

namespace {
// The folder is emptied first, so files from an earlier run under the same process id cannot
// affect a test. The path comes back without a closing slash.
std::string TempDir(const char* name) {
  fs::path p = fs::temp_directory_path() / (std::string("wintests_") + name + "_" + std::to_string(getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}
}  // namespace

TEST(Registry, PersistsUnderRunFolderAndIgnoresCase) {
  std::string dir = TempDir("reg");
  SetRunFolder(dir);
  HKEY k = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "\\Software\\Corvane\\TestMode", &k), ERROR_SUCCESS);
  // A backslash and a line break are characters a text store would have to escape. With its
  // closing zero the value is 6 bytes.
  const char text[] = "a\\b\nc";
  ASSERT_EQ(RegSetValueExA(k, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  DWORD v = 42;
  ASSERT_EQ(RegSetValueExA(k, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v), ERROR_SUCCESS);
  RegCloseKey(k);

  // Without this the queries below could be answered from memory and would not show that anything
  // was written.
  RegReloadFromRunFolder();  // as a child process of the run would read it
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\CORVANE\\testmode", 0, KEY_READ, &k), ERROR_SUCCESS);
  char buf[32];
  DWORD size = sizeof buf, type = 0;
  ASSERT_EQ(RegQueryValueExA(k, "NAME", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_STREQ(buf, text);
  DWORD got = 0;
  // The size goes in as the buffer's capacity and comes out as the length of the data, so it is
  // set again before the next query.
  size = sizeof got;
  ASSERT_EQ(RegQueryValueExA(k, "count", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
  EXPECT_EQ(got, 42u);
  size = 2;  // too small
  EXPECT_EQ(RegQueryValueExA(k, "Name", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_MORE_DATA);
  RegCloseKey(k);

  // Deleting the parent key takes TestMode below it along, as the failed open on the next line
  // shows.
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Corvane"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Corvane\\TestMode", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(0x1234567, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  fs::remove_all(dir);
}

namespace {
// Messages are noted as message * 100 + wParam, so WM_USER (1024) with 1 becomes 102401. Tests
// keep wParam below 100 so that the two parts do not mix.
std::vector<int> g_seen;
LRESULT Proc(HWND, UINT msg, WPARAM w, LPARAM) {
  g_seen.push_back(int(msg * 100 + w));
  // A recognisable result, which SendMessageA has to hand back to its caller.
  return 7;
}
}  // namespace

TEST(MessageQueue, PostedMessagesWaitForThePump) {
  g_seen.clear();
  HWND a = AllocateHWnd(Proc, 5), b = AllocateHWnd(Proc);
  EXPECT_EQ(GetWindowUserData(a), 5);
  PostMessageA(a, WM_USER, 1, 0);
  PostMessageA(b, WM_USER + 1, 2, 0);
  // Posting must not call the window procedure; that waits for DispatchMessageA.
  EXPECT_TRUE(g_seen.empty());
  MSG m;
  // The window filter passes over the older message for a, and PM_NOREMOVE leaves b's in place, so
  // the queue still holds two.
  EXPECT_TRUE(PeekMessageA(&m, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 2u);
  EXPECT_EQ(GetQueueLength(), 2u);
  DestroyWindow(b);  // its waiting message goes with it
  EXPECT_FALSE(PostMessageA(b, WM_USER, 3, 0));
  while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(g_seen, std::vector<int>{int(WM_USER * 100 + 1)});
  // Sending calls the procedure directly, without the queue, and returns its 7.
  EXPECT_EQ(SendMessageA(a, WM_USER, 9, 0), 7);
  DestroyWindow(a);
}

TEST(Modules, LookupByNameOnlyFindsLoadedModulesIgnoringCase) {
  // The ending .dll is replaced by .so whatever its case, a name without an ending gains .so, and
  // the stem keeps its own case.
  EXPECT_EQ(ModuleFileForName("Quaystone.DLL"), "Quaystone.so");
  EXPECT_EQ(ModuleFileForName("pellar.dll"), "pellar.so");
  EXPECT_EQ(ModuleFileForName("Kestra"), "Kestra.so");
  HMODULE self = GetModuleHandleA("LIBPLATFORM_WIN.SO");
  ASSERT_NE(self, nullptr);
  // Exports are looked up by their raw symbol, here the mangled C++ name: 12 is the length of
  // GetTickCount, and v means no parameters.
  EXPECT_NE(GetProcAddress(self, "_Z12GetTickCountv"), nullptr);
  EXPECT_EQ(GetProcAddress(self, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetModuleHandleA("Quaystone.DLL"), nullptr);  // never loaded
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
  EXPECT_NE(GetModuleFileNameStr(self).find("libplatform_win.so"), std::string::npos);
  EXPECT_EQ(LoadLibraryA("/no/such/Module.so"), nullptr);
  EXPECT_FALSE(GetLastModuleError().empty());
}

// A log made afresh and one found in place alike: a line another writer adds
// between two of the log's stays, and the log's next line comes after it.
TEST(AppendingFile, EveryLineLandsAtTheEndWhateverElseAddsToTheFile) {
  for (const bool fresh : {true, false}) {
    const std::string path = TempDir(fresh ? "append_fresh" : "append_found") + "/trace.log";
    std::ofstream(path) << "before\n";
    TAppendingFile log(path, 0644, fresh);
    ASSERT_TRUE(log.Append("one\n"));
    // This second writer moves the end of the file behind the log's back. A log that wrote at its
    // own remembered position would overwrite "othe" in the fresh case and leave "one\ntwo\nr\n".
    const int other = open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(other, 0);
    ASSERT_EQ(write(other, "other\n", 6), 6);
    close(other);
    ASSERT_TRUE(log.Append("two\n"));
    std::string text;
    ASSERT_TRUE(ReadFileText(path, text));
    EXPECT_EQ(text, fresh ? "one\nother\ntwo\n" : "before\none\nother\ntwo\n") << (fresh ? "fresh" : "found");
  }
}

TEST(FileFind, MasksIgnoreCase) {
  std::string dir = TempDir("find");
  for (const char* n : {"Mq_Quillon.so", "mq_merrow.SO", "Other.so"}) std::ofstream(dir + "/" + n) << "x";
  WIN32_FIND_DATAA d;
  std::vector<std::string> found;
  // The mask comes after a backslash and in another case than the files, and both have to be
  // accepted.
  HANDLE h = FindFirstFileA((dir + "\\MQ_*.so").c_str(), &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do found.push_back(d.cFileName);
  while (FindNextFileA(h, &d));
  FindClose(h);
  // The order is checked as well: a capital M comes before a small m by byte value, while an order
  // that ignores case would put mq_merrow first.
  EXPECT_EQ(found, (std::vector<std::string>{"Mq_Quillon.so", "mq_merrow.SO"}));
  EXPECT_EQ(FindFirstFileA((dir + "/*.dll").c_str(), &d), INVALID_HANDLE_VALUE);
  // A question mark takes one character, and the mask has to cover the whole name, so "?" does not
  // match "ab".
  EXPECT_TRUE(MatchesMask("a.b", "?.*"));
  EXPECT_FALSE(MatchesMask("ab", "?"));
  fs::remove_all(dir);
}

TEST(FloatControl, WordsRoundTrip) {
  // Both words govern the thread's later arithmetic, so they are saved here and put back below.
  unsigned cw = Get8087CW(), mx = GetMXCSR();
  Set8087CW(0x127F);
  // The mask compares a chosen set of bits and leaves out bit 6, which turns 0x127F into 0x123F.
  EXPECT_EQ(Get8087CW() & 0x1F3F, 0x123Fu);
  SetMXCSR(mx | 0x1F80);
  EXPECT_EQ(GetMXCSR() & 0x1F80, 0x1F80u);
  Set8087CW(cw);
  SetMXCSR(mx);
  EXPECT_EQ(Get8087CW(), cw);
}

TEST(MulDiv, RoundsHalfAwayFromZeroThroughSixtyFourBits) {
  // The product needs 64 bits: 2^30 * 8 is 2^33, and divided by 16 it fits again as 2^29. Halves
  // move away from zero, so 5/2 gives 3 and -5/2 gives -3. A zero denominator or a result outside
  // 32 bits gives -1, while exactly INT32_MIN still fits.
  const struct {
    int number, numerator, denominator, result;
  } cases[] = {{10, 166, 101, 16},
               {75, 91, 149, 46},
               {-13, 91, -16, 74},
               {5, 1, 2, 3},
               {-5, 1, 2, -3},
               {5, -1, -2, 3},
               {1 << 30, 8, 16, 1 << 29},
               {1, 1, 0, -1},
               {1 << 30, 8, 1, -1},
               {-(1 << 30), 2, 1, INT32_MIN}};
  for (const auto& c : cases)
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
        << c.number << " " << c.numerator << " " << c.denominator;
}

TEST(SpecialFolders, FollowTheEnvironment) {
  // The variables go back as they were: the tests after this one in its
  // process make their folders under the real ones.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* name : {"XDG_CONFIG_HOME", "TMPDIR"}) {
    const char* value = std::getenv(name);
    // The value is copied, since setenv may invalidate the pointer getenv returned. An empty
    // optional marks a variable that was not set, which is later unset again instead of being made
    // empty.
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  setenv("XDG_CONFIG_HOME", "/x/config", 1);
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_APPDATA), "/x/config");
  setenv("TMPDIR", "/x/tmp", 1);
  // The temporary folder comes back with a closing slash, unlike the application data folder
  // above.
  EXPECT_EQ(GetTempFolder(), "/x/tmp/");
  EXPECT_EQ(GetSpecialFolderPath(9999), "");
  EXPECT_FALSE(GetUserNameStr().empty());
  for (const auto& [name, value] : saved)
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
}
