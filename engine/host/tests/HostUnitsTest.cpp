// The engine-side host units: lock files and the guarded replacement of a
// document, the viewer binding, the engine's client routines.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "EngineClientUnits.h"
#include "RT_FileOwnership.h"
#include "Rt_Plotwell.h"
#include "RunFolderFixture.h"
#include "SuiteTestEnvironment.h"
#include "WinSystem.h"

namespace fs = std::filesystem;

namespace {

// Each test starts with two files in the run folder: out.txt holding "old", the document, and
// new.tmp holding "new", the content meant to replace it. A lock file exists only after a test
// writes one.
class FileOwnership : public TRunFolderTest {
protected:
  FileOwnership() : TRunFolderTest("pellar-lock") {}
  void SetUp() override {
    // A fatal failure in the base set-up returns from here too, so the two files are not written
    // through a folder that was not set up.
    ASSERT_NO_FATAL_FAILURE(TRunFolderTest::SetUp());
    Target = Dir / "out.txt";
    Temp = Dir / "new.tmp";
    // The stream is a temporary object that ends with the statement, so the text is flushed and
    // the file closed before a test looks at it.
    std::ofstream(Target) << "old";
    std::ofstream(Temp) << "new";
  }
  // The lock's name is spelled out rather than taken from GetOwnershipFileName, so a change of the
  // naming rule shows up as failing tests. Binary mode keeps the line ends exactly as given.
  void Lock(const std::string& content) { std::ofstream(Dir / "~$out.txt_loc", std::ios::binary) << content; }
  std::string Identity(const std::string& pid, const char* eol = "\n") {
    return "ComputerName=" + GetComputerNameStr() + eol + "UserName=" + GetUserNameStr() + eol + "ProcessID=" + pid +
           eol;
  }
  fs::path Target, Temp;
};

TEST_F(FileOwnership, LockFileNames) {
  EXPECT_EQ(GetOwnershipFileName("/d/out.txt"), "/d/~$out.txt_loc");
  EXPECT_EQ(GetOwnershipFileName("/d/out"), "/d/~$out_loc");
}

TEST_F(FileOwnership, WhoHoldsTheDocument) {
  std::string pid = std::to_string(getpid());
  std::string upper = Identity(pid);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct TCase {
    const char* Name;
    std::string Lock;
    bool Held;
  } cases[] = {{"no lock file", "", false},
               {"this process", Identity(pid), false},
               {"this process, CRLF lines", Identity(pid, "\r\n"), false},
               {"this process, other letter case", upper, false},
               {"another process", Identity(std::to_string(getpid() + 1), "\r\n"), true},
               {"leading zero", Identity("0" + pid), true},
               {"no process line", "ComputerName=x\nUserName=y\n", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The lock of the previous case must go first, or the case with an empty Lock would still find
    // one.
    fs::remove(Dir / "~$out.txt_loc");
    if (!c.Lock.empty()) Lock(c.Lock);
    std::string computer, user;
    // Process ids are compared as text, so "0" put before the right id already counts as another
    // process. A lock that lacks one of the three values counts as nobody's.
    EXPECT_EQ(IsFileOwnedByOther(Target.string(), computer, user), c.Held);
  }
  TFileOwnershipDetails details;
  Lock(Identity("42", "\r\n"));
  ASSERT_TRUE(ReadOwnershipFile(Target.string(), details));
  // With CR LF lines the value must come back as "42" and not with a CR at its end, which would
  // never match a process id.
  EXPECT_EQ(details.ProcessID, "42");
  EXPECT_EQ(details.UserName, GetUserNameStr());
}

TEST_F(FileOwnership, UnreadableLockCountsAsHeld) {
  // Permission bits do not stop root, so the lock made below would still be readable.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Lock(Identity("1"));
  // Mode 0 leaves the lock visible to stat but not to open: ReadOwnershipFile raises, and
  // IsFileOwnedByOther turns that into TRUE.
  chmod((Dir / "~$out.txt_loc").c_str(), 0);
  std::string computer, user;
  EXPECT_TRUE(IsFileOwnedByOther(Target.string(), computer, user));
}

TEST_F(FileOwnership, ReplaceFreeDocument) {
  EXPECT_TRUE(ReplaceDocumentFile(Temp.string(), Target.string()));
  EXPECT_EQ(ReadFile(Target), "new");
  // The temporary file is renamed, not copied, so its old name is gone.
  EXPECT_FALSE(fs::exists(Temp));
  // Nothing to move: the target stays.
  EXPECT_TRUE(ReplaceDocumentFile(Temp.string(), Target.string()));
  EXPECT_EQ(ReadFile(Target), "new");
  // The same file in another letter case: nothing happens.
  std::ofstream(Temp) << "again";
  std::string upper = Temp.string();
  upper.back() = 'P';
  // Paths equal but for letter case answer TRUE before the lock or either file is looked at, so
  // new.tmp is not moved to new.tmP.
  EXPECT_TRUE(ReplaceDocumentFile(Temp.string(), upper));
  EXPECT_TRUE(fs::exists(Temp));
}

TEST_F(FileOwnership, HeldDocumentIsKept) {
  Lock(Identity(std::to_string(getpid() + 1)));
  EXPECT_FALSE(ReplaceDocumentFile(Temp.string(), Target.string()));
  EXPECT_EQ(ReadFile(Target), "old");
  // A refusal because of a lock also deletes the temporary file, unlike a failed move, which keeps
  // it.
  EXPECT_FALSE(fs::exists(Temp));
}

TEST_F(FileOwnership, FailedMoveKeepsBothFiles) {
  // A target that cannot be replaced: a non-empty folder of that name.
  fs::remove(Target);
  // Renaming a file over a folder fails with an error other than EXDEV, so no copy is tried and
  // the temporary file itself is named as the one kept.
  fs::create_directories(Target / "inside");
  std::string kept;
  EXPECT_FALSE(ReplaceDocumentFile(Temp.string(), Target.string(), &kept));
  EXPECT_EQ(kept, Temp.string());
  EXPECT_EQ(ReadFile(Temp), "new");
  EXPECT_TRUE(fs::exists(Target / "inside"));
}

TEST_F(FileOwnership, AcrossFileSystemsThroughACopyBesideTheTarget) {
  fs::path shm = "/dev/shm";
  struct stat a {
  }, b{};
  // The copy is made only when rename answers EXDEV, which needs two different devices.
  if (stat(shm.c_str(), &a) != 0 || stat(Dir.c_str(), &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system";
  std::string other = GetTempFileNameIn(shm.string());
  ASSERT_FALSE(other.empty());
  std::ofstream(other) << "from elsewhere";
  EXPECT_TRUE(ReplaceDocumentFile(other, Target.string()));
  EXPECT_EQ(ReadFile(Target), "from elsewhere");
  EXPECT_FALSE(fs::exists(other));
  int leftovers = 0;
  // The copy beside the target gets a name beginning with ".~"; rfind from position 0 tests for
  // just that beginning.
  for (auto& e : fs::directory_iterator(Dir)) leftovers += e.path().filename().string().rfind(".~", 0) == 0;
  EXPECT_EQ(leftovers, 0);
}

TEST(EngineClientUnits, ChangeFileExt) {
  // The dot in the folder a.b is no extension: ".bin" is appended to the name instead of cutting
  // the path at the folder.
  EXPECT_EQ(VFS_ChangeFileExt("C:\\a.b\\model", ".bin"), "C:\\a.b\\model.bin");
  EXPECT_EQ(VFS_ChangeFileExt("C:\\a\\model.old", ".bin"), "C:\\a\\model.bin");
  EXPECT_EQ(VFS_ChangeFileExt("/a.b/deck.nsx", ".sim"), "/a.b/deck.sim");
}

TEST(EngineClientUnits, TemporaryFiles) {
  EXPECT_EQ(GetTempFileNameIn("/no/such/folder"), "");
  std::string a = GetTempFileNameInTempDir(), b = GetTempFileNameInTempDir();
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_TRUE(fs::exists(a) && fs::exists(b));
  // The calls create the files as well as naming them, so the caller has to remove them.
  fs::remove(a);
  fs::remove(b);
}

TEST(RtPlotwell, WithoutTheViewerEveryWrapperAnswersItsDefault) {
  EXPECT_FALSE(BindPlotwellApi());
  EXPECT_EQ(PlotwellBoundCount(), 0);
  EXPECT_EQ(Plotwell_GetWindowHandle("/x.sdf"), 0);
  // The default here is -1, while the other calls answer 0.
  EXPECT_EQ(Plotwell_NewPoleZeroRoot(1, 1, "p", "s", 0, 0, 0, ""), -1);
  EXPECT_EQ(Plotwell_NewWaveform(1, 1, "w", "w", 0, 0, 0, "V"), 0);
  EXPECT_EQ(Plotwell_ChartCreate(1, "t", 0, 0, 1), 0);
  EXPECT_EQ(Plotwell_GetWaveformIndex(1, 1, "w"), 0);
}

TEST(RtPlotwell, BindsTheLoadedViewerWithoutTakingAReference) {
  std::string path = suite_test::BinDir() + "/Plotwell.so";
  void* viewer = dlopen(path.c_str(), RTLD_NOW);
  ASSERT_NE(viewer, nullptr) << dlerror();
  ASSERT_TRUE(BindPlotwellApi());
  EXPECT_EQ(PlotwellBoundCount(), 27);
  auto open = reinterpret_cast<int32_t (*)(const char*)>(dlsym(viewer, "PlotwellHost_OpenDocument"));
  int32_t window = open("/tmp/pellar-binding-test.sdf");
  EXPECT_EQ(Plotwell_GetWindowHandle("/tmp/pellar-binding-test.sdf"), window);
  int32_t chart = Plotwell_ChartCreate(window, "Transient", 0, 0, 1);
  ASSERT_NE(chart, 0);
  int32_t wave = Plotwell_NewWaveform(window, chart, "v(out)", "v(out)", 0, 0, 0, "V");
  EXPECT_EQ(Plotwell_GetWaveformIndex(window, chart, "v(out)"), wave);
  char buffer[256] = {};
  char* p = buffer;
  Plotwell_GetWaveName(chart, wave, &p);
  EXPECT_STREQ(buffer, "v(out)");
  // One dlclose undoes our dlopen: the binding took no reference of its own.
  dlclose(viewer);
  // RTLD_NOLOAD loads nothing and answers a handle only while the library is still in the process.
  EXPECT_EQ(dlopen("Plotwell.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
