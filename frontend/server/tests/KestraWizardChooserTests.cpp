// The model-wizard chooser. Whole road: halvard loads Kestra from a program
// folder with the stand-in wizards beside it (the probe, one without a
// subkind, one without RunWizard, one in a subfolder) and drives the chooser
// with a script. In process: the list page's Next with no line selected.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "HostRunFixture.h"
#include "KestraWizardDialog.h"
#include "TestText.h"
#include "XPLists.h"
#include "XPWizard.h"

namespace fs = std::filesystem;

namespace {
const std::string kChooser = "TKestraWizardDialog";

class WizardChooser : public ::testing::Test {
protected:
  void SetUp() override { dir_ = FreshTestFolder("wizchooser"); }
  void TearDown() override { fs::remove_all(dir_); }

  // The script runs after the loading of Kestra.so from programs.
  RunResult Run(const std::string& script, const std::string& options = "",
                const std::string& programs = KESTRA_WIZARD_DIR) {
    std::ofstream(dir_ / "chooser.hscript") << "load " << programs << "/Kestra.so\n" << script;
    const std::string host =
        "cd " + dir_.string() + " && XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + programs + "/halvard";
    return RunHost(host, dir_, options + " --script " + (dir_ / "chooser.hscript").string());
  }
  // The snapshot's line of a component, from its name on.
  std::string SnapLine(const std::string& png, const std::string& name) const {
    const std::string snap = Read(dir_ / (png + ".txt"));
    const size_t at = snap.find("\n" + name + " ");
    if (at == std::string::npos) return {};
    return snap.substr(at + 1, snap.find('\n', at + 1) - at - 1);
  }
  void Keep(const std::string& png) const { fs::copy_file(dir_ / png, png, fs::copy_options::overwrite_existing); }
  fs::path dir_;
};
}  // namespace

// The command's road: the welcome page, Next to the list with the probe
// selected, Next runs it (it hides the chooser and shows it where it was)
// and the list stays; Cancel confirmed closes the chooser.
TEST_F(WizardChooser, NextOnTheListRunsTheSelectedWizardAndStaysThere) {
  auto r =
      Run("run SIM:RunPellarModelWizard\n"
          "snap " +
              kChooser +
              " welcome.png\n"
              "expect " +
              kChooser +
              "/Wizard.CurrentPage 0\n"
              "click " +
              kChooser +
              "/Button_Next\n"
              "expect " +
              kChooser +
              "/Wizard.CurrentPage 1\n"
              "expect " +
              kChooser +
              "/ListBox_Wizards.ItemIndex 0\n"
              "snap " +
              kChooser +
              " types.png\n"
              "click " +
              kChooser +
              "/Button_Next\n"
              "expect " +
              kChooser +
              "/Wizard.CurrentPage 1\n"
              "snap " +
              kChooser +
              " after.png\n"
              "click " +
              kChooser +
              "/Button_Cancel\n"
              "expect-box confirmation \"Are you sure you want to quit?\"\n"
              "echo the chooser is closed\n",
          "--confirm yes");
  ASSERT_EQ(r.code, 0) << r.out << r.err << r.trace;
  Keep("welcome.png");
  Keep("types.png");
  EXPECT_NE(r.out.find(std::string("SpiceModelWizardPath:") + KESTRA_WIZARD_DIR + "/\n"), std::string::npos) << r.out;

  const std::string welcome = Read(dir_ / "welcome.png.txt");
  EXPECT_NE(welcome.find("\"SPICE Model Wizard\""), std::string::npos) << welcome;
  for (const char* name : {"Label_Title", "Label_Welcome", "Image_Welcome", "Button_Next", "Button_Cancel"})
    EXPECT_NE(SnapLine("welcome.png", name).find(" visible"), std::string::npos) << name << "\n" << welcome;
  for (const char* name : {"Label_PageCaption", "ListBox_Wizards"})
    EXPECT_EQ(SnapLine("welcome.png", name).find(" visible"), std::string::npos) << name << "\n" << welcome;
  EXPECT_NE(SnapLine("welcome.png", "Button_Back").find("disabled"), std::string::npos) << welcome;

  const std::string types = SnapLine("types.png", "Label_PageCaption");
  EXPECT_NE(types.find("visible"), std::string::npos);
  EXPECT_NE(types.find("\"SPICE Model Types\""), std::string::npos) << types;
  EXPECT_NE(SnapLine("types.png", "Label_PageInstructions").find("Select the type of component you wish to model."),
            std::string::npos);
  EXPECT_NE(SnapLine("types.png", "Button_Finish").find("disabled"), std::string::npos);

  // Run from the list: mode 1; hidden, then shown at the same place.
  const size_t runs = r.out.find("probe wizard runs: ");
  ASSERT_NE(runs, std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" mode 1\n", runs), std::string::npos) << r.out;
  const size_t hid = r.out.find("probe wizard hid the chooser", runs);
  EXPECT_NE(hid, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("probe wizard showed the chooser", hid), std::string::npos) << r.out;
  EXPECT_EQ(SnapLine("after.png", "ListBox_Wizards"), SnapLine("types.png", "ListBox_Wizards"));
  EXPECT_NE(r.out.find("the chooser is closed"), std::string::npos) << r.out;
}

// Only libraries with the three texts are listed, in file order, and none
// from a subfolder; a listed one that cannot run gives the message and the
// chooser stays on its list.
TEST_F(WizardChooser, ListsOnlyWholeWizardsAndOneThatCannotRunLeavesTheListOpen) {
  auto r =
      Run("run SIM:RunPellarModelWizard\n"
          "click " +
              kChooser +
              "/Button_Next\n"
              "expect " +
              kChooser +
              "/ListBox_Wizards.Count 2\n"
              "select " +
              kChooser +
              "/ListBox_Wizards 0\n"
              "expect " +
              kChooser +
              "/ListBox_Wizards.ItemIndex 0\n"
              "select " +
              kChooser +
              "/ListBox_Wizards \"Broken Wizard\"\n"
              "expect " +
              kChooser +
              "/ListBox_Wizards.ItemIndex 1\n"
              "snap " +
              kChooser +
              " list.png\n"
              "click " +
              kChooser +
              "/Button_Next\n"
              "expect-box none \"Component wizard could not successfully load Broken Wizard\"\n"
              "expect " +
              kChooser +
              "/Wizard.CurrentPage 1\n"
              "click " +
              kChooser + "/Button_Cancel\n",
          "--confirm yes");
  ASSERT_EQ(r.code, 0) << r.out << r.err << r.trace;
  Keep("list.png");
  EXPECT_EQ(r.out.find("probe wizard runs"), std::string::npos) << r.out;
}

// Declining the question keeps the chooser; Back returns to the welcome page.
TEST_F(WizardChooser, CancelDeclinedKeepsTheChooserAndBackReturns) {
  auto r =
      Run("confirm no\n"
          "run SIM:RunPellarModelWizard\n"
          "click " +
          kChooser +
          "/Button_Next\n"
          "click " +
          kChooser +
          "/Button_Cancel\n"
          "expect " +
          kChooser +
          "/Wizard.CurrentPage 1\n"
          "click " +
          kChooser +
          "/Button_Back\n"
          "expect " +
          kChooser +
          "/Wizard.CurrentPage 0\n"
          "confirm yes\n"
          "click " +
          kChooser + "/Button_Cancel\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
}

TEST_F(WizardChooser, NoWizardGivesTheWarningAndNoChooser) {
  auto r =
      Run("run SIM:RunPellarModelWizard\n"
          "expect-box warning \"Component wizard did not find any of his assistants. Install them under the "
          "Corvane\\\\System directory\"\n",
          "", KESTRA_NOENGINE_DIR);
  EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
}

// A model editor's start by kind and subkind, letter case ignored: the probe
// runs at once in mode 0, the chooser never waits, and the result comes back.
TEST_F(WizardChooser, DirectRunByKindFillsTheCallersBuffer) {
  auto r = Run(std::string("load ") + FORM_PROBE_PATH + "\nrun Probe:RunModelWizard\n");
  ASSERT_EQ(r.code, 0) << r.out << r.err << r.trace;
  EXPECT_NE(r.out.find(" mode 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("model wizard result: |Name=Q1|,|Description=npn|,|FileLocation=/m/q1.mdl|\n"),
            std::string::npos)
      << r.out;
}

// Next on the list with no line selected finds no wizard: nothing is
// loaded or run, and the list stays.
TEST(WizardChooserPages, NextWithNoLineSelectedRunsNothing) {
  TPellarWizardManager manager(WIZARD_PROBE_DIR);
  ASSERT_GT(manager.Count(), 0);
  TKestraWizardDialog dialog(manager);
  EXPECT_EQ(dialog.ListBox()->Count(), manager.Count());
  EXPECT_EQ(dialog.ListBox()->ItemIndex(), 0);
  dialog.Wizard()->NextPage();
  ASSERT_EQ(dialog.Wizard()->CurrentPage(), TKestraWizardDialog::kTypesPage);
  dialog.ListBox()->SetItemIndex(-1);
  dialog.Wizard()->NextPage();
  EXPECT_EQ(dialog.Wizard()->CurrentPage(), TKestraWizardDialog::kTypesPage);
  for (int i = 0; i < manager.Count(); ++i) EXPECT_EQ(manager.Items(i)->Module, HMODULE(0)) << i;
}
