// Model files written for the wizards: CR LF lines in the Windows code page,
// lock files respected, the host's document told, the old file kept whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AnsiText.h"
#include "Classes.h"
#include "ClientHolder.h"
#include "FakeHost.h"
#include "RT_FileOwnership.h"
#include "RunFolderFixture.h"
#include "WinSystem.h"

namespace fs = std::filesystem;

namespace {

std::string SaveStringsRead(const fs::path& p) {
  std::ifstream is(p, std::ios::binary);
  std::stringstream ss;
  ss << is.rdbuf();
  return ss.str();
}

// The host's document of one path, recording its bracket calls in a shared log.
class SaveStringsDocument : public TInterfacedObjectNoRef<IServerDocument> {
public:
  explicit SaveStringsDocument(std::vector<std::string>& log, fs::path file) : log_(log), file_(std::move(file)) {}
  HRESULT GetFileName(WideString& f) override {
    f = Utf8ToWide(file_.string());
    return S_OK;
  }
  HRESULT GetKind(WideString& k) override {
    k = u"MDL";
    return S_OK;
  }
  HRESULT GetServerModule(IServerModule** out) override {
    *out = nullptr;
    return S_OK;
  }
  HRESULT TearDown() override { return S_OK; }
  HRESULT BeginExternalChange() override {
    log_.push_back("begin " + SaveStringsRead(file_));
    return beginResult;
  }
  HRESULT EndExternalChange() override {
    log_.push_back("end " + SaveStringsRead(file_));
    return S_OK;
  }
  HRESULT Reload() override { return S_OK; }
  HRESULT GetModified(bool& m) override {
    m = false;
    return S_OK;
  }
  HRESULT SaveAs(const WideString&, const WideString&) override { return S_OK; }
  HRESULT beginResult = S_OK;

private:
  std::vector<std::string>& log_;
  fs::path file_;
};

class SaveStringsClient : public FakeClient {
public:
  SaveStringsDocument* document = nullptr;
  HRESULT GetDocumentByPath(const WideString& path, IServerDocument** out) override {
    WideString f;
    if (document) document->GetFileName(f);
    return ReturnIntf<IServerDocument>(document && f == path ? document : nullptr, out);
  }
};

class SaveStrings : public TRunFolderTest {
protected:
  SaveStrings() : TRunFolderTest("save-strings") {}
  void TearDown() override {
    SetClient(nullptr);
    TRunFolderTest::TearDown();
  }
  // One line "new", the text most cases write.
  TStringList& NewLine() {
    lines_.Clear();
    lines_.Add("new");
    return lines_;
  }
  TStringList lines_;
  int FilesIn() const { return int(std::distance(fs::directory_iterator(Dir), fs::directory_iterator())); }
};

}  // namespace

TEST_F(SaveStrings, LinesInTheCodePage) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Lines;
    std::string File;
  } cases[] = {
      {"plain lines end in CR LF", {"* model", "", ".MODEL SW01 SW"}, "* model\r\n\r\n.MODEL SW01 SW\r\n"},
      {"8-bit bytes stay as they are",
       {"Don\x92t",
        "Ohm/\xB0"
        "C"},
       "Don\x92t\r\nOhm/\xB0"
       "C\r\n"},
      {"their UTF-8 forms become the same bytes",
       {"Don\xE2\x80\x99t",
        "Ohm/\xC2\xB0"
        "C"},
       "Don\x92t\r\nOhm/\xB0"
       "C\r\n"},
      {"characters outside the page become ?", {"\xCE\xA9 and \xE2\x82\xAC"}, "? and \x80\r\n"},
      {"no lines, an empty file", {}, ""},
  };
  const fs::path file = Dir / "SW01.MDL";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ofstream(file, std::ios::binary) << "an older and much longer model text than any case writes";
    TStringList lines;
    for (const auto& l : c.Lines) lines.Add(l);
    EXPECT_TRUE(SaveStringsToFile(lines, file.string()));
    EXPECT_EQ(SaveStringsRead(file), c.File);  // replaced, not appended to
    EXPECT_EQ(FilesIn(), 1);                   // no temporary file is left
  }
  // And back for the screen: the bytes show as their characters.
  EXPECT_EQ(AnsiToUtf8("Don\x92t 25\xB0"
                       "C"),
            "Don\xE2\x80\x99t 25\xC2\xB0"
            "C");
}

TEST_F(SaveStrings, LocksAndFailures) {
  const fs::path file = Dir / "SW01.MDL", lock = Dir / "~$SW01.MDL_loc";
  const std::string pid = std::to_string(getpid());
  const std::string me = "ComputerName=" + GetComputerNameStr() + "\r\nUserName=" + GetUserNameStr() + "\r\n";
  struct TCase {
    const char* Name;
    std::string Lock;
    bool Written;
  } cases[] = {{"this process's lock", me + "ProcessID=" + pid + "\r\n", true},
               {"a lock without its process", me, true},
               {"another process's lock", me + "ProcessID=" + std::to_string(getpid() + 1) + "\r\n", false},
               {"another user's lock", "ComputerName=far\r\nUserName=someone\r\nProcessID=1\r\n", false}};
  TStringList& lines = NewLine();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ofstream(file, std::ios::binary) << "old";
    std::ofstream(lock, std::ios::binary) << c.Lock;
    EXPECT_EQ(SaveStringsToFile(lines, file.string()), c.Written);
    EXPECT_EQ(SaveStringsRead(file), c.Written ? "new\r\n" : "old");
  }
  fs::remove(lock);

  // A target that cannot be replaced (a folder with something in it) and a
  // folder that does not exist: the error is raised and nothing else changes.
  fs::create_directories(Dir / "taken" / "inside");
  EXPECT_THROW(SaveStringsToFile(lines, (Dir / "taken").string()), EFCreateError);
  EXPECT_TRUE(fs::exists(Dir / "taken" / "inside"));
  EXPECT_THROW(SaveStringsToFile(lines, (Dir / "missing" / "x.mdl").string()), EFCreateError);
  EXPECT_EQ(FilesIn(), 2);  // SW01.MDL and the folder: no temporary file is left
}

TEST_F(SaveStrings, TheHostsDocumentHearsOfTheChange) {
  const fs::path file = Dir / "SW01.MDL";
  std::ofstream(file, std::ios::binary) << "old";
  std::vector<std::string> log;
  SaveStringsDocument document(log, file);
  SaveStringsClient client;
  client.document = &document;
  SetClient(&client);

  EXPECT_TRUE(SaveStringsToFile(NewLine(), file.string()));
  EXPECT_EQ(log, (std::vector<std::string>{"begin old", "end new\r\n"}));

  // A failed write: the after-change call still comes, then the error.
  log.clear();
  fs::remove(file);
  fs::create_directories(file / "inside");
  EXPECT_THROW(SaveStringsToFile(NewLine(), file.string()), EFCreateError);
  EXPECT_EQ(log, (std::vector<std::string>{"begin ", "end "}));

  // The host refuses the change: nothing is written.
  fs::remove_all(file);
  std::ofstream(file, std::ios::binary) << "old";
  document.beginResult = E_FAIL;
  log.clear();
  EXPECT_THROW(SaveStringsToFile(NewLine(), file.string()), EHostError);
  EXPECT_EQ(SaveStringsRead(file), "old");
  EXPECT_EQ(log.size(), 1u);
}
