// The reader's command and version from the registry, and starting it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "AcrobatReader.h"
#include "AcrobatReaderWarning.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Registry.h"
#include "SettingsPaths.h"
#include "StdCtrls.h"
#include "WinMessageBox.h"
#include "WinSystem.h"

namespace fs = std::filesystem;

namespace {
// Gives each test a run folder of its own, named after the process id, and records message boxes
// in boxes_ instead of showing them, so a test can also prove that none appeared.
class AcrobatReader : public ::testing::Test {
protected:
  void SetUp() override {
    run_ = fs::temp_directory_path() / ("hostlib_reader_" + std::to_string(getpid()));
    fs::remove_all(run_);
    fs::create_directories(run_);
    SetRunFolder(run_.string());
    // Must follow SetRunFolder, since names cached by an earlier test may come from another
    // folder.
    ResetSettingsPathsState();
    SetMessageBoxProvider([this](const TMessageBoxRequest& r) {
      boxes_.push_back(r);
      return IDOK;
    });
  }
  void TearDown() override {
    // The provider holds a pointer to this fixture and must be gone before the fixture is
    // destroyed.
    SetMessageBoxProvider(nullptr);
    fs::remove_all(run_);
  }
  // Returns void because ASSERT_TRUE can only be used in such a function. The empty value name
  // stands for the key's default value.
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
  // SetUp leaves the registered classes alone, so each test or table case that depends on them
  // clears them first.
  static void ClearClasses() {
    TRegistry reg(HKEY_CLASSES_ROOT);
    for (const char* k : {"acrobat", ".PDF", "MyPdf.Document", "AcroPDF.PDF.1", "PDF.PdfCtrl.1", "PDF.PdfCtrl.5"})
      reg.DeleteKey(k);
  }
  // A reader that writes each argument it was given on a line of its own.
  std::string MakeReader() {
    // The blank in the name makes a command that is split at blanks fail.
    std::string path = (run_ / "my reader.sh").string();
    std::ofstream(path)
        << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  // Waits for the started script to end, so that args.txt is complete before it is read. Call it
  // once after each successful start: it collects the child process and removes the file, so the
  // next call cannot pick up old arguments.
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
  // A null entry means that the key is not registered. The expected texts keep the blanks around
  // each removed part: taking /u and "%1" out of the first command leaves two blanks at its end,
  // and the second, which loses three parts, keeps three.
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
    // A case with a class command needs a class name as well, since the key is built from it.
    if (c.classCommand) SetDefault(std::string(c.pdfClass) + "\\Shell\\Open\\Command", c.classCommand);
    EXPECT_EQ(GetAcrobatCommand(), c.expected) << (c.acrobat ? c.acrobat : c.classCommand ? c.classCommand : "none");
  }
}

TEST_F(AcrobatReader, VersionFromClassKeysElseFour) {
  // The keys have an order of preference: AcroPDF.PDF.1 gives 7 even beside PDF.PdfCtrl.5, and
  // PDF.PdfCtrl.1 gives 4 even though PDF.PdfCtrl.5 alone would give 5.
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
  // The document exists, so the first failure can only come from the missing reader. After that a
  // working reader is registered, which leaves the missing and the empty file name as the only
  // causes.
  std::string pdf = (run_ / "manual.pdf").string();
  std::ofstream(pdf) << "%PDF";
  EXPECT_FALSE(OpenPdfAtPage(pdf, 1));  // no reader registered
  SetDefault("acrobat\\Shell\\Open\\Command", Command(MakeReader(), "\"%1\""));
  EXPECT_FALSE(OpenPdfAtPage((run_ / "missing.pdf").string(), 1));
  EXPECT_FALSE(OpenPdfAtPage("", 1));
  SetDefault("acrobat\\Shell\\Open\\Command", Command((run_ / "no-reader").string(), "\"%1\""));
  EXPECT_FALSE(OpenPdfAtPage(pdf, 1));  // the reader cannot be started
  // Failure is reported through the return value alone; no message box appears.
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(AcrobatReader, StartsTheReaderWithTheFileAsOneArgument) {
  ClearClasses();
  SetDefault("acrobat\\Shell\\Open\\Command", Command(MakeReader(), "/u \"%1\""));
  // Shell syntax in the name must stay part of the name.
  std::string pdf = (run_ / "guide; touch pwned $(touch pwned2) `touch pwned3`.pdf").string();
  std::ofstream(pdf) << "%PDF";
  ASSERT_TRUE(OpenPdfAtPage(pdf, 1));
  // The command's own /u and "%1" are dropped and the file is added, so exactly one argument
  // arrives, blanks and all.
  EXPECT_EQ(ReaderArgs(), std::vector<std::string>{pdf});
  EXPECT_TRUE(boxes_.empty());  // page 1 needs no warning
  // A shell that ran the name would create these files in the current folder, which is why they
  // are checked without a path.
  for (const char* f : {"pwned", "pwned2", "pwned3"}) EXPECT_FALSE(fs::exists(f)) << f;

  // An old reader cannot go to a page: the warning form, until its check box
  // turns it off.
  std::vector<std::string> shown;
  bool tick = false;
  // Stands in for the modal loop: it notes which form would appear, ticks the box when the test
  // asks for it, and answers OK at once.
  SetShowModalHook([&](TCustomForm* form, const std::function<int()>&) {
    shown.push_back(form->ClassName() + " " + form->Caption());
    auto* box = dynamic_cast<TCheckBox*>(form->FindComponent("CheckBox_DontShow"));
    EXPECT_NE(box, nullptr);
    if (box && tick) box->SetChecked(true);
    return int(mrOk);
  });
  // No class key is registered, so the version is 4. The warning does not stop the reader, which
  // still gets the file but no page.
  ASSERT_TRUE(OpenPdfAtPage(pdf, 3));
  EXPECT_EQ(ReaderArgs(), std::vector<std::string>{pdf});
  ShowAcrobatReaderWarning();  // closed without the box: it comes again
  // Closing the form with the box clear must write nothing, so the settings key does not exist
  // yet.
  EXPECT_FALSE(TRegistry(HKEY_CURRENT_USER).KeyExists(GetFormsSettingsKey()));
  tick = true;
  ShowAcrobatReaderWarning();
  ShowAcrobatReaderWarning();
  SetShowModalHook(nullptr);
  // Four occasions but three forms: opening page 3, the call with the box clear and the call with
  // it ticked. The last call finds the warning turned off.
  EXPECT_EQ(shown, std::vector<std::string>(3, "TAcrobatReaderWarning Warning"));
  TRegistry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKeyReadOnly(GetFormsSettingsKey()));
  // The stored value says whether to show the warning, so ticking the box writes false.
  EXPECT_FALSE(reg.ReadBool(kAcrobatWarningValue));
  EXPECT_TRUE(boxes_.empty());

  // A newer reader is asked for the page; found in the help folder by name.
  AddClass("AcroPDF.PDF.1");
  fs::create_directories(GetHelpFolder());
  std::string help = GetHelpFolder() + "reader_test_help.pdf";
  std::ofstream(help) << "%PDF";
  // The given folder does not exist, so only the file name can lead to the document; the last
  // argument below is the path in the help folder. The class key raises the version to 7, which
  // adds the page options in front of it.
  ASSERT_TRUE(OpenPdfAtPage("/nowhere/reader_test_help.pdf", 12));
  EXPECT_EQ(ReaderArgs(), (std::vector<std::string>{"/a", "pagemode=bookmarks&page=12", help}));
  fs::remove(help);
}

// Checks the form without showing it. Components are found by name, and the cast gives null for a
// missing name as well as for a wrong type, so each pointer is asserted before use.
TEST_F(AcrobatReader, WarningFormAsDesigned) {
  TAcrobatReaderWarning form(nullptr);
  EXPECT_EQ(form.Caption(), "Warning");
  EXPECT_EQ(form.BorderStyle(), bsDialog);
  EXPECT_EQ(form.ClientWidth(), 402);
  EXPECT_EQ(form.ClientHeight(), 126);
  EXPECT_EQ(form.Constraints.MinWidth, 380);
  EXPECT_EQ(form.Constraints.MinHeight, 125);
  auto* ok = dynamic_cast<TButton*>(form.FindComponent("Button_OK"));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->Default());
  // The result the button gives is the same mrOk that the hook in the test above returns in its
  // place.
  EXPECT_EQ(ok->ModalResult, mrOk);
  auto* box = dynamic_cast<TCheckBox*>(form.FindComponent("CheckBox_DontShow"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Caption(), "&Don't show this again");
  // The box starts clear, so closing the form straight away leaves the warning on.
  EXPECT_FALSE(form.DontShowAgain());
  auto* image = dynamic_cast<TImage*>(form.FindComponent("Image1"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Picture()->Bitmap()->Width(), 32);
  auto* text = dynamic_cast<TLabel*>(form.FindComponent("Label_Recommend"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Caption(),
            "Some features of the Halvard documentation system use functionality unavailable in your version of "
            "Acrobat Reader. We recommend version 6.0 or higher.");
}
