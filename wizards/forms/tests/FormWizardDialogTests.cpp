// The wizard dialog base and the form wizards' dialog, run modally in this
// process: the script of a test is a list of steps that the modal loop asks
// for when it falls idle; message boxes are answered and kept.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <deque>
#include <filesystem>
#include <functional>
#include <regex>

#include "FormWizardDialog.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "StringFunctions.h"
#include "WinInject.h"
#include "WinMessageBox.h"
#include "WinMessages.h"
#include "WinXPButtons.h"
#include "WizardRunHarness.h"
#include "XPCombo.h"
#include "XPEdits2.h"
#include "XPTabs.h"
#include "XPWizard.h"

namespace form_wizard_dialog_tests {
namespace {

// A dialog as a wizard library makes it.
class TTestWizardDialog : public TFormWizardDialog {
public:
  explicit TTestWizardDialog(const std::string& module) : TFormWizardDialog(nullptr, module) { Build(); }
};

// A run of one dialog.
class TWizardRun : public TWizardRunOf<TTestWizardDialog> {
public:
  // The harness takes the mode ahead of the dialog's own argument. Mode 0 is the direct run, which
  // opens on page 0; mode 1 is the run from the chooser, which opens on page 1.
  TWizardRun(const std::string& module, uint8_t mode) : TWizardRunOf(mode, module) {}
};

// The cast is unchecked, so the keyword must belong to a plain edit box. A flag such as Sallow's
// NOSTEPLIMIT is a combo box and is reached through dynamic_cast instead.
TXPEdit* EditOf(TFormWizardDialog& d, const std::string& keyword) { return static_cast<TXPEdit*>(d.Field(keyword)); }

}  // namespace

TEST(ModelWizardResult, TextAndTheCasesRefusedBeforeAnythingIsWritten) {
  // With three empty values the text is nothing but its frame: 7, 14 and 15 characters and two
  // commas, 38 in all. The padding below fills the buffer except for one byte, which is left for
  // the ending null, so one more p must be refused.
  const std::string frame = WizardResultText("", "", "");
  const std::string fits(kWizardResultSize - 1 - frame.size(), 'p');
  const struct {
    std::string name, description, path;
    bool handedBack;
  } cases[] = {
      {"W1", "", "/run/W1.MDL", true},   {"W1", "a|b", "/run/W1.MDL", false},
      {"W1", "", "/run/a|b.MDL", false}, {"", "", fits, true},
      {"", "", fits + "p", false},       {"W1", "", "/" + std::string(1100, 'x'), false},
  };
  // An empty problem text means that the result may be handed back. A bar is refused in the
  // description and in the path because bars delimit the values, and the path of 1101 characters
  // is refused for its length.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description + " " + std::to_string(c.path.size()));
    EXPECT_EQ(WizardResultProblem(c.name, c.description, c.path).empty(), c.handedBack);
  }
  EXPECT_EQ(WizardResultText("W1", "", "/run/W1.MDL"), "|Name=W1|,|Description=|,|FileLocation=/run/W1.MDL|");
}

// The harness's starting answer to the quit question keeps the dialog open, which the first Cancel
// relies on. The four recorded pages are the opening one, then those after Next, after Back and
// after the Cancel that was turned down: 0, 2, 0, 0.
TEST(ModelWizardDialog, ADirectRunSkipsPageOneBothWaysAndCancelAnsweredNoStays) {
  TWizardRun run("Gorrel", 0);
  std::vector<int> pages;
  run.Then([&] { pages.push_back(run.Page()); });
  run.Press(TXPWizard::wbNext);
  run.Then([&] { pages.push_back(run.Page()); });
  run.Press(TXPWizard::wbBack);
  run.Then([&] { pages.push_back(run.Page()); });
  run.Press(TXPWizard::wbCancel);
  run.Then([&] {
    pages.push_back(run.Page());
    run.confirm = IDYES;
  });
  run.Press(TXPWizard::wbCancel);
  run.Run();
  EXPECT_EQ(pages, (std::vector<int>{0, 2, 0, 0}));
  EXPECT_EQ(run.boxes, (std::vector<std::string>(2, "Are you sure you want to quit?")));
  // The direct run chose "existing" at activation; Cancel leaves the buffer empty.
  EXPECT_TRUE(run.dialog.rbAddToExistingComponent->Checked());
  EXPECT_EQ(std::string(run.result), "");
}

TEST(ModelWizardDialog, FromTheChooserItOpensOnPageOneAndBackEndsTheRunForTheChooser) {
  TWizardRun run("Fennic", 1);
  int opened = -1;
  run.Then([&] { opened = run.Page(); });
  run.Press(TXPWizard::wbBack);
  // The modal result 3 is how Back on the opening page differs from a Cancel: it asks for the
  // chooser again.
  EXPECT_EQ(run.Run(), 3);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(run.dialog.rbCreateNewComponent->Checked());
}

TEST(ModelWizardDialog, NextFromPageTwoCleansTheNameAndWantsOne) {
  TWizardRun run("Fennic", 0);
  TFormWizardDialog& d = run.dialog;
  run.Press(TXPWizard::wbNext);
  // Nothing of this text survives the cleaning. The dash, the blank and the dot bring a message
  // each, in the order typed, the empty rest brings the request for a name, and the page stays 2.
  run.Type(d.ModelNameEdit, "- .");
  run.Press(TXPWizard::wbNext);
  int afterEmpty = -1;
  run.Then([&] { afterEmpty = run.Page(); });
  // Here letters remain, so one press both cleans the name to abc, with a message for the blank
  // and one for the dash, and turns to page 3.
  run.Type(d.ModelNameEdit, "a b-c");
  run.Press(TXPWizard::wbNext);
  int afterName = -1;
  run.Then([&] {
    afterName = run.Page();
    // Setting the modal result ends the run without the Cancel button, so no quit question is
    // added to the boxes compared below.
    d.SetModalResult(mrCancel);
  });
  run.Run();
  EXPECT_EQ(afterEmpty, 2);
  EXPECT_EQ(afterName, 3);
  EXPECT_EQ(d.ModelNameEdit->GetText(), "abc");
  const std::string tail = "\" in the model name. The illegal character has been removed.";
  EXPECT_EQ(run.boxes, (std::vector<std::string>{
                           "Cannot use illegal character \"-" + tail, "Cannot use illegal character \" " + tail,
                           "Cannot use illegal character \"." + tail, "Enter a model name.",
                           "Cannot use illegal character \" " + tail, "Cannot use illegal character \"-" + tail}));
}

// The focus goes to the first empty box that would help: with R given it is L, with none of the
// four given it is R, and with the length missing it is LEN. L, C and LEN together satisfy both
// rules, so R and G may stay blank.
TEST(FormWizardDialog, SallowWantsTwoOfRLGCAndALength) {
  const struct {
    std::vector<std::pair<const char*, const char*>> fields;
    const char* box;  // nullptr: it moves on to page 4
    const char* focus;
  } cases[] = {
      {{{"R", "1"}, {"LEN", "1"}}, "At least two of R,L,G,C parameters must be specified.", "L_Edit"},
      {{{"LEN", "1"}}, "At least two of R,L,G,C parameters must be specified.", "R_Edit"},
      {{{"R", "1"}, {"G", "1"}}, "Lossy line length must be given.", "LEN_Edit"},
      {{{"L", "1"}, {"C", "1"}, {"LEN", "1"}}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box ? c.box : "moves on");
    TWizardRun run("Sallow", 0);
    TFormWizardDialog& d = run.dialog;
    run.Press(TXPWizard::wbNext);
    run.Type(d.ModelNameEdit, "TL1");
    run.Press(TXPWizard::wbNext);
    run.Then([&] {
      for (auto& [k, v] : c.fields) EditOf(d, k)->SetText(v);
    });
    run.Press(TXPWizard::wbNext);
    // The steps capture these by reference and fill them while Run is looping, so they hold
    // nothing useful before it returns.
    int page = -1;
    std::string focused;
    run.Then([&] {
      page = run.Page();
      focused = d.ActiveControl() ? d.ActiveControl()->Name() : "";
      d.SetModalResult(mrCancel);
    });
    run.Run();
    EXPECT_EQ(page, c.box ? 3 : 4);
    if (c.box) {
      EXPECT_EQ(run.boxes, std::vector<std::string>{c.box});
      EXPECT_EQ(focused, c.focus);
    }
  }
}

// Next leads onto the preview twice. The text put in by hand after the first pass must be gone
// after the second, which shows that the page is filled anew from the fields and does not keep
// what was there.
TEST(FormWizardDialog, ThePreviewIsTheModelOfTheFieldsAndIsRebuiltOnEachPass) {
  TWizardRun run("Fennic", 0);
  TFormWizardDialog& d = run.dialog;
  run.Press(TXPWizard::wbNext);
  run.Type(d.ModelNameEdit, "SW01");
  run.Press(TXPWizard::wbNext);
  std::string focusOnParameters;
  run.Then([&] {
    focusOnParameters = d.ActiveControl() ? d.ActiveControl()->Name() : "";
    // A decimal comma is accepted and turned into a point: 0,5 here is 0.5 in the model line.
    EditOf(d, "VT")->SetText("0,5");
    EditOf(d, "RON")->SetText("1");
  });
  run.Press(TXPWizard::wbNext);
  std::vector<std::string> first;
  run.Then([&] {
    for (int i = 0; i < d.PreviewModel->Lines()->Count(); ++i) first.push_back(d.PreviewModel->Lines()->Strings(i));
    d.PreviewModel->SetText("edited");
  });
  run.Press(TXPWizard::wbBack);
  run.Press(TXPWizard::wbNext);
  std::string again;
  run.Then([&] {
    again = d.PreviewModel->Lines()->Strings(0);
    d.SetModalResult(mrCancel);
  });
  run.Run();
  EXPECT_EQ(focusOnParameters, "VT_Edit");
  ASSERT_EQ(first.size(), 16u);
  EXPECT_TRUE(std::regex_match(first[2], std::regex(R"(\* Created: \d{1,2}:\d\d (AM|PM) on \d\d [A-Z][a-z]+, \d{4})")))
      << first[2];
  // The creation time differs from run to run. It has been checked by pattern, and a fixed word in
  // its place lets the whole preview be compared in one go.
  first[2] = "created";
  EXPECT_EQ(first, (std::vector<std::string>{"*", "* This spice model was created using the Corvane Spice Model Wizard",
                                             "created", "*", "* Component Name: SW01", "*", ".MODEL SW01 SW", "+(",
                                             "+         VT = 0.5", "+        RON = 1", "+)", "*",
                                             "* Spice model SW01 has been assigned the following parameters:", "*",
                                             "*         VT: Threshold voltage....(Unit: Volts)",
                                             "*        RON: On resistance........(Unit: Ohms)"}));
  EXPECT_EQ(again, "*");
}

// The moves flag speaks of the focus, not of the page: Enter leaves the page as it is in all seven
// cases. REL_Edit shows that being a parameter's box is not enough; it keeps the focus where
// R_Edit and LEN_Edit give it up.
TEST(FormWizardDialog, EnterMovesOnFromTheListedEditsAndDoesNothingElsewhere) {
  const struct {
    const char* from;
    int page;
    bool moves;
  } cases[] = {{"DescriptionEdit", 2, true},
               {"ModelNameEdit", 2, true},
               {"R_Edit", 3, true},
               {"LEN_Edit", 3, true},
               {"REL_Edit", 3, false},
               {"NOSTEPLIMIT_ComboBox", 4, false},
               {"rbAddToExistingComponent", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    TWizardRun run("Sallow", 1);
    TFormWizardDialog& d = run.dialog;
    auto* from = dynamic_cast<TWinControl*>(d.FindComponent(c.from));
    ASSERT_NE(from, nullptr);
    std::string after;
    int page = -1;
    run.Then([&] {
      d.XPWizard1->SetCurrentPage(c.page);
      from->SetFocus();
      InjectKeyStroke(VK_RETURN);
    });
    // Reading the focus waits for a step of its own, since the injected key is handled by the
    // modal loop between the two steps.
    run.Then([&] {
      after = d.ActiveControl() ? d.ActiveControl()->Name() : "";
      page = run.Page();
      d.SetModalResult(mrCancel);
    });
    run.Run();
    EXPECT_EQ(page, c.page);
    EXPECT_EQ(after != c.from, c.moves) << after;
  }
}

TEST(FormWizardDialog, SallowsFlagsAreListsAndItsTextsStayInTheCodePage) {
  TTestWizardDialog d("Sallow");
  auto* flag = dynamic_cast<TXPComboBox*>(d.Field("NOSTEPLIMIT"));
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->Items()->Count(), 2);
  EXPECT_EQ(d.FieldTexts().at("NOSTEPLIMIT"), "not set");
  flag->SetItemIndex(1);
  EXPECT_EQ(d.FieldTexts().at("NOSTEPLIMIT"), "set");
  EXPECT_NE(dynamic_cast<TXPEdit*>(d.Field("COMPACTREL")), nullptr);
  EXPECT_EQ(d.PageCount(), 7);
  // The label keeps the code page's byte, which the layer draws as its character.
  auto* description = dynamic_cast<TLabel*>(d.FindComponent("NOSTEPLIMIT_Description"));
  ASSERT_NE(description, nullptr);
  // The byte 0x92 is the right single quote of Windows code page 1252. The escape ends before the
  // t because t is no hex digit.
  EXPECT_EQ(description->GetText(), "Don\x92t limit timestep to less than line delay");
  // A degree sign typed into a value box reaches the model as the code page's byte.
  EditOf(d, "R")->SetText("5\u00B0");
  // In UTF-8 the degree sign is the two bytes C2 B0. The field text must hold the single byte B0.
  EXPECT_EQ(d.FieldTexts().at("R"), "5\xB0");
}

// For a parameter the five labels and then the entry field are walked from left to right. The
// right edge of one may touch the left edge of the next but not pass it, and the field must end
// inside the 696 pixels of the client width.
TEST(FormWizardDialog, ParameterColumnsStandApartByTheirMeasuredTexts) {
  for (const char* module : {"Sallow", "Fennic", "Gorrel", "Kibble", "Lantry", "Pobble"}) {
    SCOPED_TRACE(module);
    TTestWizardDialog d(module);
    EXPECT_EQ(d.ClientWidth(), 696);
    EXPECT_EQ(d.ClientHeight(), 481);
    for (const TFormParameter& p : d.Wizard().Parameters) {
      SCOPED_TRACE(p.Keyword);
      TControl* previous = nullptr;
      for (const char* column : {"_Label", "_Description", "_Units", "_Default", "_Example"}) {
        auto* label = dynamic_cast<TControl*>(d.FindComponent(p.Keyword + std::string(column)));
        ASSERT_NE(label, nullptr);
        if (previous) {
          EXPECT_LE(previous->Left() + previous->Width(), label->Left());
        }
        previous = label;
      }
      TWinControl* field = d.Field(p.Keyword);
      EXPECT_LE(previous->Left() + previous->Width(), field->Left());
      EXPECT_LE(field->Left() + field->Width(), 696);
      EXPECT_GE(field->Width(), 60);
    }
  }
}

// The dialogs are read from their definitions; the model builder reads the
// tables. Both must tell the user the same texts.
TEST(FormWizardDialog, EachDefinitionShowsItsTablesTexts) {
  for (const char* module : {"Sallow", "Fennic", "Gorrel", "Kibble", "Lantry", "Pobble"}) {
    SCOPED_TRACE(module);
    TTestWizardDialog d(module);
    const TFormWizardTexts& t = *FindFormWizardTexts(module);
    // A missing label gives a text that names it, so the comparison fails with the label's name
    // and the test goes on to the other texts.
    auto caption = [&](const std::string& name) {
      auto* label = dynamic_cast<TLabel*>(d.FindComponent(name));
      return label ? label->Caption() : "no label " + name;
    };
    EXPECT_EQ(d.Caption(), FindWizardIdentity(module)->Caption);
    EXPECT_EQ(caption("Label_01"), std::string(t.WelcomeDevice) + " SPICE Model Wizard");
    EXPECT_EQ(caption("Label_02"), WelcomeText(t));
    EXPECT_EQ(caption("Label_NameQuestion"), t.NameQuestion);
    EXPECT_EQ(caption("Label_DescriptionExamples"), t.DescriptionExamples);
    EXPECT_EQ(d.rbCreateNewComponent->Caption(),
              "Add the " + std::string(t.ButtonDevice) + " SPICE model to a new component.");
    TStringList* captions = d.XPWizard1->PageCaptions();
    TStringList* instructions = d.XPWizard1->PageInstructions();
    ASSERT_EQ(captions->Count(), d.PageCount());
    EXPECT_EQ(captions->Strings(2), std::string(t.Device) + " Name and Description");
    EXPECT_EQ(instructions->Strings(2), t.NameInstruction);
    EXPECT_EQ(instructions->Strings(3), t.ParameterInstruction);
    // The instruction is null for a wizard without an options page; where there is one, it is page
    // 4.
    if (t.OptionsInstruction) {
      EXPECT_EQ(instructions->Strings(4), t.OptionsInstruction);
    }
    // The preview is the page before the last: 5 in Sallow, which has seven pages, and 4 in a
    // wizard with six.
    EXPECT_EQ(captions->Strings(d.PageCount() - 2), "The " + std::string(t.Device) + " Spice Model");
    for (const TFormParameter& p : d.Wizard().Parameters) {
      SCOPED_TRACE(p.Keyword);
      const std::string k = p.Keyword;
      EXPECT_EQ(caption(k + "_Label"), p.Keyword);
      EXPECT_EQ(caption(k + "_Description"), p.Description);
      EXPECT_EQ(caption(k + "_Units"), p.Units);
      EXPECT_EQ(caption(k + "_Default"), p.Default);
      EXPECT_EQ(caption(k + "_Example"), p.Example);
    }
  }
}

// The other box is given the focus before each call, so a focused box afterwards is the work of
// ValidateNumberEdit. 1Meg is rewritten as 1E+6 in silence, 5x loses its x with a message, and -5
// is emptied with a message.
TEST(ValidateNumberEdit, RewritesTheBoxAndGivesItTheFocusBackAfterAMessage) {
  std::vector<std::string> boxes;
  SetMessageBoxProvider([&](const TMessageBoxRequest& r) {
    boxes.push_back(r.text);
    return IDOK;
  });
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 100);
  auto* box = new TXPEdit(&form);
  box->SetParent(&form);
  box->SetBounds(8, 8, 100, 21);
  auto* other = new TXPEdit(&form);
  other->SetParent(&form);
  other->SetBounds(8, 40, 100, 21);
  form.Show();
  const struct {
    const char* typed;
    const char* text;
    bool message;
  } cases[] = {{"1Meg", "1E+6", false}, {"5x", "5", true}, {"-5", "", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes.clear();
    other->SetFocus();
    box->SetText(c.typed);
    ValidateNumberEdit(*box);
    EXPECT_EQ(box->GetText(), c.text);
    EXPECT_EQ(boxes.size(), c.message ? 1u : 0u);
    EXPECT_EQ(box->Focused(), c.message);
  }
  // The provider's lambda refers to the local list of boxes, so it is taken out before that list
  // goes.
  SetMessageBoxProvider(nullptr);
}

TEST(FormWizardLibraries, EachAnswersItsIdentityTexts) {
  using TText = const char* (*)();
  for (const char* module : {"Sallow", "Fennic", "Gorrel", "Kibble", "Lantry", "Pobble"}) {
    SCOPED_TRACE(module);
    const std::string file = std::string(SUITE_BIN_PATH) + "/Mq_" + module + ".so";
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call, and RTLD_LOCAL keeps
    // the libraries' equally named exports apart.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const TWizardIdentity* identity = FindWizardIdentity(module);
    ASSERT_NE(identity, nullptr);
    const std::pair<const char*, const char*> exports[] = {{"GetComponentWizardDescription", identity->Description},
                                                           {"GetComponentWizardKind", identity->Kind},
                                                           {"GetComponentWizardSubKind", identity->SubKind}};
    for (auto& [name, text] : exports) {
      auto f = reinterpret_cast<TText>(dlsym(library, name));
      ASSERT_NE(f, nullptr) << name;
      EXPECT_STREQ(f(), text);
    }
    EXPECT_NE(dlsym(library, "RunWizard"), nullptr);
    dlclose(library);
  }
  // The lookup does not mind the capital: the module is listed as Pobble and asked for as pobble.
  EXPECT_STREQ(FindWizardIdentity("pobble")->Description, "Uniform Distributed RC Transmision Line");
}

TEST(FormWizardLibraries, TheChooserIsReachedOnlyThroughTheFrontEndInTheWizardsOwnFolder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("wizard_chooser_" + std::to_string(getpid()));
  fs::remove_all(root);
  for (const char* folder : {"beside", "alone"}) {
    fs::create_directories(root / folder);
    fs::copy_file(std::string(SUITE_BIN_PATH) + "/Mq_Fennic.so", root / folder / "Mq_Fennic.so");
  }
  fs::copy_file(KESTRA_STUB_PATH, root / "beside" / "Kestra.so");
  // The stub is loaded from the folder of the first wizard. The loader hands out one instance for
  // one file, so the counters read through this handle are the ones that the wizard's calls raise.
  void* kestra = dlopen((root / "beside" / "Kestra.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(kestra, nullptr) << dlerror();
  auto calls = reinterpret_cast<void (*)(int32_t*)>(dlsym(kestra, "KestraStubCalls"));
  ASSERT_NE(calls, nullptr);
  // Escape is the frame's Cancel; the question is answered Yes.
  std::vector<std::string> boxes;
  SetMessageBoxProvider([&](const TMessageBoxRequest& r) {
    boxes.push_back(r.text);
    return IDYES;
  });
  int asked = 0;
  // The first request for input is answered with Escape. A second one means that the wizard is
  // still running, so it is turned into a failure instead of an endless wait.
  TInputProvider previous = SetInputProvider([&](const std::string&, bool, std::string* failure) {
    if (++asked > 1) {
      if (failure) *failure = "the wizard did not close on Escape";
      return false;
    }
    InjectKeyStroke(VK_ESCAPE);
    return true;
  });
  // The stub's counts add up over both runs, so the order of the runs matters. The first leaves
  // one hide and one close; the second expects the same numbers, which means that the wizard
  // without a neighbour called nothing, though the stub is still loaded in the process.
  const struct {
    const char* folder;
    std::vector<int32_t> after;  // hide, show, close, top, left
  } runs[] = {{"beside", {1, 0, 1, 0, 0}}, {"alone", {1, 0, 1, 0, 0}}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.folder);
    asked = 0;
    boxes.clear();
    void* wizard = dlopen((root / run.folder / "Mq_Fennic.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(wizard, nullptr) << dlerror();
    auto runWizard =
        reinterpret_cast<void (*)(int32_t, int32_t, int32_t, int32_t, uint8_t, char*)>(dlsym(wizard, "RunWizard"));
    ASSERT_NE(runWizard, nullptr);
    char result[kWizardResultSize] = {};
    runWizard(40, 30, 702, 506, 1, result);
    dlclose(wizard);
    std::vector<int32_t> counted(5);
    calls(counted.data());
    EXPECT_EQ(counted, run.after);
    EXPECT_EQ(boxes, std::vector<std::string>{"Are you sure you want to quit?"});
  }
  // Both providers refer to locals of this test, so they are replaced before it returns.
  SetInputProvider(previous);
  SetMessageBoxProvider(nullptr);
  dlclose(kestra);
  fs::remove_all(root);
}

}  // namespace form_wizard_dialog_tests
