// The reader's command and version from the registry, and starting it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "AcrobatReader.h"
#include "Registry.h"
#include "SettingsPaths.h"
#include "WinMessageBox.h"
#include "WinSystem.h"

namespace fs = std::filesystem;

namespace {
class AcrobatReader : public ::testing::Test {
protected:
  void SetUp() override {
    run_ = fs::temp_directory_path() / ("hostlib_reader_" + std::to_string(getpid()));
    fs::remove_all(run_);
    fs::create_directories(run_);
    SetRunFolder(run_.string());
    ResetSettingsPathsState();
    SetMessageBoxProvider([this](const TMessageBoxRequest& r) {
      boxes_.push_back(r);
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxProvider(nullptr);
    fs::remove_all(run_);
  }
  static void SetDefault(const std::string& key, const std::string& value) {
    TRegistry reg(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString("", value);
  }
  // The registered form: the program in quotes, then its options.
  static std::string Command(const std::string& program, const char* options) {
    std::string c = "\"";
    c.append(program).append("\" ").append(options);
    return c;
  }
  static void AddClass(const std::string& key) { TRegistry(HKEY_CLASSES_ROOT).OpenKey(key, true); }
  static void ClearClasses() {
    TRegistry reg(HKEY_CLASSES_ROOT);
    for (const char* k : {"acrobat", ".PDF", "MyPdf.Document", "AcroPDF.PDF.1", "PDF.PdfCtrl.1", "PDF.PdfCtrl.5"})
      reg.DeleteKey(k);
  }
  // A reader that writes each argument it was given on a line of its own.
  std::string MakeReader() {
    std::string path = (run_ / "my reader.sh").string();
    std::ofstream(path)
        << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  std::vector<std::string> ReaderArgs() {
    int status = 0;
    EXPECT_GT(waitpid(-1, &status, 0), 0);
    std::vector<std::string> args;
    std::ifstream in(run_ / "args.txt");
    for (std::string line; std::getline(in, line);) args.push_back(line);
    fs::remove(run_ / "args.txt");
    return args;
  }
  fs::path run_;
  std::vector<TMessageBoxRequest> boxes_;
};
}  // namespace

TEST_F(AcrobatReader, CommandTextCleanup) {
  struct {
    const char* acrobat;
    const char* pdfClass;
    const char* classCommand;
    const char* expected;
  } cases[] = {
      {"\"C:\\Reader\\AcroRd32.exe\" /u \"%1\"", nullptr, nullptr, "\"C:\\Reader\\AcroRd32.exe\"  "},
      {"\"/opt/My Reader/reader\" \"%1\" /u %1", nullptr, nullptr, "\"/opt/My Reader/reader\"   "},
      {"/usr/bin/reader %1", nullptr, nullptr, "/usr/bin/reader "},  // "/u" inside a path stays
      {"reader /u", "MyPdf.Document", "other \"%1\"", "reader "},    // the reader's own key wins
      {nullptr, "MyPdf.Document", "viewer.exe \"%1\" /u", "viewer.exe  "},
      {nullptr, "MyPdf.Document", nullptr, ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (auto& c : cases) {
    ClearClasses();
    if (c.acrobat) SetDefault("acrobat\\Shell\\Open\\Command", c.acrobat);
    if (c.pdfClass) SetDefault(".PDF", c.pdfClass);
    if (c.classCommand) SetDefault(std::string(c.pdfClass) + "\\Shell\\Open\\Command", c.classCommand);
    EXPECT_EQ(GetAcrobatCommand(), c.expected) << (c.acrobat ? c.acrobat : c.classCommand ? c.classCommand : "none");
  }
}

TEST_F(AcrobatReader, VersionFromClassKeysElseFour) {
  struct {
    std::vector<std::string> keys;
    int version;
  } cases[] = {
      {{}, 4},  // no class keys and no file version here
      {{"PDF.PdfCtrl.5"}, 5},
      {{"PDF.PdfCtrl.1", "PDF.PdfCtrl.5"}, 4},
      {{"AcroPDF.PDF.1", "PDF.PdfCtrl.5"}, 7},
  };
  for (auto& c : cases) {
    ClearClasses();
    for (auto& k : c.keys) AddClass(k);
    EXPECT_EQ(GetAcrobatVersion("\"/bin/sh\""), c.version) << c.keys.size();
  }
}

TEST_F(AcrobatReader, OpenFailsWithoutFileOrReader) {
  ClearClasses();
  std::string pdf = (run_ / "manual.pdf").string();
  std::ofstream(pdf) << "%PDF";
  EXPECT_FALSE(OpenPdfAtPage(pdf, 1));  // no reader registered
  SetDefault("acrobat\\Shell\\Open\\Command", Command(MakeReader(), "\"%1\""));
  EXPECT_FALSE(OpenPdfAtPage((run_ / "missing.pdf").string(), 1));
  EXPECT_FALSE(OpenPdfAtPage("", 1));
  SetDefault("acrobat\\Shell\\Open\\Command", Command((run_ / "no-reader").string(), "\"%1\""));
  EXPECT_FALSE(OpenPdfAtPage(pdf, 1));  // the reader cannot be started
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(AcrobatReader, StartsTheReaderWithTheFileAsOneArgument) {
  ClearClasses();
  SetDefault("acrobat\\Shell\\Open\\Command", Command(MakeReader(), "/u \"%1\""));
  // Shell syntax in the name must stay part of the name.
  std::string pdf = (run_ / "guide; touch pwned $(touch pwned2) `touch pwned3`.pdf").string();
  std::ofstream(pdf) << "%PDF";
  ASSERT_TRUE(OpenPdfAtPage(pdf, 1));
  EXPECT_EQ(ReaderArgs(), std::vector<std::string>{pdf});
  EXPECT_TRUE(boxes_.empty());  // page 1 needs no warning
  for (const char* f : {"pwned", "pwned2", "pwned3"}) EXPECT_FALSE(fs::exists(f)) << f;

  // An old reader cannot go to a page: the warning, until it is turned off.
  ASSERT_TRUE(OpenPdfAtPage(pdf, 3));
  EXPECT_EQ(ReaderArgs(), std::vector<std::string>{pdf});
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Warning");
  EXPECT_EQ(boxes_[0].kind, TMessageBoxKind::Information);
  EXPECT_NE(boxes_[0].text.find("We recommend version 6.0 or higher."), std::string::npos);
  DisableAcrobatReaderWarning();
  ShowAcrobatReaderWarning();
  EXPECT_EQ(boxes_.size(), 1u);

  // A newer reader is asked for the page; found in the help folder by name.
  AddClass("AcroPDF.PDF.1");
  fs::create_directories(GetHelpFolder());
  std::string help = GetHelpFolder() + "reader_test_help.pdf";
  std::ofstream(help) << "%PDF";
  ASSERT_TRUE(OpenPdfAtPage("/nowhere/reader_test_help.pdf", 12));
  EXPECT_EQ(ReaderArgs(), (std::vector<std::string>{"/a", "pagemode=bookmarks&page=12", help}));
  fs::remove(help);
}
