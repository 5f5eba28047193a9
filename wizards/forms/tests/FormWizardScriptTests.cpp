// The form wizards' whole road: halvard with the front end, which finds the
// wizard libraries beside it; a script runs a wizard directly (the `wizard`
// verb, as the implementation editor does) or through the chooser, drives
// its pages with the host's verbs, snaps each page and finishes. The saved
// model file, the printed result and the schematic library are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include "FormWizardTables.h"
#include "HostRunFixture.h"
#include "ModelWizardDialog.h"
#include "TestPng.h"
#include "WizardScriptRun.h"

namespace fs = std::filesystem;

namespace form_wizard_script_tests {
using namespace wizard_script_run;
namespace {

// One wizard's script data and the results expected from it. The dialog is addressed by its window
// class, and the model file is compared with modelLines and lastLine exactly, so both must match
// to the blank.
struct TScriptWizard {
  const char* module;
  const char* kind;
  const char* subKind;
  const char* window;  // the dialog's class
  const char* typedName;
  const char* name;  // as the wizard keeps it
  // Keyword and typed value, in the order they are entered. Commas turn into points in the model,
  // so 0,2 comes out as 0.2, while 9.13e-9 and 1m are kept as typed.
  std::vector<std::pair<const char*, const char*>> fields;
  // Keywords are set flush right: LEN has two blanks fewer in front than R, so the equals signs
  // stand in one column. Parameters left blank have no line, as Sallow's G and C show.
  std::vector<const char*> modelLines;  // between "+(" and "+)"
  // Lantry's degree sign is the byte 0xB0 in a literal of its own, because the C that follows is a
  // hex digit and would be taken into the escape.
  const char* lastLine;                 // the legend's last line, in the code page
  // Pages are numbered from 0, so the last one is pages - 1: P6 for Sallow, P5 for the others.
  int pages;
};

// The table is built on the first call and lives until the program ends. Callers get the same
// vector each time, so a begin and an end from two calls belong together and a reference to an
// entry stays valid.
const std::vector<TScriptWizard>& ScriptWizards() {
  static const std::vector<TScriptWizard> wizards = {
      {"Sallow",
       "Transmission Line",
       "Lossy",
       "TTLLWizardDialog",
       "TL1",
       "TL1",
       {{"R", "0,2"}, {"L", "9.13e-9"}, {"LEN", "1"}},
       {"+               R = 0.2", "+               L = 9.13e-9", "+             LEN = 1"},
       "*             LEN: Length of line",
       7},
      {"Fennic",
       "Switch",
       "Voltage-Controlled",
       "TSwitchWizardDialog",
       "SW 01",
       "SW01",
       {{"VT", "0,5"}, {"RON", "1"}},
       {"+         VT = 0.5", "+        RON = 1"},
       "*        RON: On resistance........(Unit: Ohms)",
       6},
      {"Gorrel",
       "Switch",
       "Current-Controlled",
       "TCurrentWizardDialog",
       "W1",
       "W1",
       {{"IT", "1m"}},
       {"+         IT = 1m"},
       "*         IT: Threshold current....(Unit: Amps)",
       6},
      {"Kibble",
       "General",
       "Capacitor(Semiconductor)",
       "TCapacitorWizardDialog",
       "C1",
       "C1",
       {{"CJ", "5e-5"}},
       {"+          CJ = 5e-5"},
       "*         CJ: Junction bottom capacitance......(Unit: F/meter/meter)",
       6},
      {"Lantry",
       "General",
       "Resistor(Semiconductor)",
       "TResistorWizardDialog",
       "R1",
       "R1",
       {{"TNOM", "50"}},
       {"+        TNOM = 50"},
       "*       TNOM: Parameter measurement temperature.....(Unit: \xB0"
       "C)",
       6},
      {"Pobble",
       "Transmission Line",
       "Uniform Distributed RC",
       "TURCWizardDialog",
       "U1",
       "U1",
       {{"K", "1,2"}},
       {"+         K = 1.2"},
       "*         K: Propagation Constant",
       6},
  };
  return wizards;
}

// A library with the single component SW1. The tests write it as these bytes and compare the file
// with them again where nothing may have changed.
const char* const kLibrary = "Component\nLibReference=SW1\nDesignator=S?\n";

}  // namespace

TEST(FormWizardScript, EachWizardRunsDirectlyToItsModelFileAndResultText) {
  for (const TScriptWizard& w : ScriptWizards()) {
    SCOPED_TRACE(w.module);
    const fs::path dir = FreshTestFolder(std::string("formwizard_") + w.module);
    const std::string win = w.window;
    std::ostringstream s;
    // The kind is quoted because some have a blank in them; the sub-kind stands bare at the end of
    // the line, even Uniform Distributed RC.
    s << "wizard \"" << w.kind << "\" " << w.subKind << "\n";
    s << "snap " << win << " page0.png\n";
    s << "click " << win << "/WizardNext\n";
    s << "expect " << win << "/XPPageControl1.ActivePage P2\n";
    // The text is typed with no click before it, so it reaches the name box only if page 2 opens
    // with the focus there.
    s << "type " << w.typedName << "\n";
    s << "snap " << win << " page2.png\n";
    s << "click " << win << "/WizardNext\n";
    if (std::string(w.typedName) != w.name) {
      // Leaving the box cleans the name; its message takes the click.
      s << "expect-box information Cannot use illegal character \" \" in the model name. The illegal character has "
           "been removed.\n";
      // The first click was spent on the message, so Next is clicked again; without this the
      // script would still be on page 2.
      s << "click " << win << "/WizardNext\n";
    }
    s << "expect " << win << "/ModelNameEdit.Text " << w.name << "\n";
    s << "expect " << win << "/XPPageControl1.ActivePage P3\n";
    for (auto& [keyword, value] : w.fields) {
      s << "click " << win << "/" << keyword << "_Edit\n";
      s << "type " << value << "\n";
    }
    s << "snap " << win << " page3.png\n";
    // Page 3 is on show when the loop starts, so with seven pages three clicks lead to page 6, and
    // with six pages two clicks lead to page 5.
    for (int page = 4; page < w.pages; ++page) {
      s << "click " << win << "/WizardNext\n";
      s << "snap " << win << " page" << page << ".png\n";
    }
    s << "expect " << win << "/XPPageControl1.ActivePage P" << w.pages - 1 << "\n";
    s << "click " << win << "/WizardFinish\n";
    s << "echo finished\n";
    // The prepared answer gives the path without an extension. The file is then looked for with
    // .MDL added, and the printed result must show that full path.
    const RunResult r = RunWizardScript(dir, s.str(), "Result=True|Path=" + (dir / w.name).string());
    EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
    const std::string model = (dir / (std::string(w.name) + ".MDL")).string();
    EXPECT_NE(r.out.find("Result=|Name=" + std::string(w.name) + "|,|Description=|,|FileLocation=" + model + "|\n"),
              std::string::npos)
        << r.out;
    bool crlf = false;
    const std::vector<std::string> lines = ReadLines(model, crlf);
    EXPECT_TRUE(crlf);
    // The model block is found by its opening line. The two assertions keep the step back to the
    // .MODEL line, and the reading of the lines after it, from running off either end.
    auto open = std::find(lines.begin(), lines.end(), "+(");
    ASSERT_NE(open, lines.end());
    ASSERT_NE(open, lines.begin());
    // The type word is appended directly, so it brings its own leading blank: for Fennic the line
    // is .MODEL SW01 SW.
    EXPECT_EQ(*(open - 1), ".MODEL " + std::string(w.name) + FindFormWizard(w.module)->TypeWord);
    std::vector<std::string> between(open + 1, std::find(open, lines.end(), "+)"));
    EXPECT_EQ(between, std::vector<std::string>(w.modelLines.begin(), w.modelLines.end()));
    EXPECT_EQ(lines.back(), w.lastLine);
    // A direct run steps from page 0 to page 2, so no picture of page 1 was taken.
    for (int page = 0; page < w.pages; ++page) {
      if (page == 1) continue;
      const fs::path snap = dir / ("page" + std::to_string(page) + ".png.txt");
      ASSERT_TRUE(fs::exists(snap)) << snap;
      const std::vector<TSnapEntry> entries = ReadSnapEntries(snap);
      ASSERT_FALSE(entries.empty());
      // Every control shown lies inside the page host: below the caption
      // band where there is one, above the button bar, within the width.
      const TSnapEntry* host = nullptr;
      for (const TSnapEntry& e : entries)
        if (e.name == "XPPageControl1") host = &e;
      ASSERT_NE(host, nullptr);
      for (const TSnapEntry& e : entries) {
        // Parts are picked by name. Finding a text at position 0 tests for a prefix, and _Edit
        // with its underscore matches parameter boxes such as LEN_Edit but not ModelNameEdit or
        // DescriptionEdit.
        const bool pagePart = e.name.rfind("Label_", 0) == 0 || e.name.rfind("Head_", 0) == 0 ||
                              e.name.find("_Edit") != std::string::npos || e.name == "PreviewModel";
        if (!e.visible || !pagePart) continue;
        SCOPED_TRACE(snap.filename().string() + " " + e.name);
        EXPECT_GE(e.left, host->left);
        EXPECT_GE(e.top, host->top);
        EXPECT_LE(e.right, host->right);
        EXPECT_LE(e.bottom, host->bottom);
      }
    }
  }
}

TEST(FormWizardScript, ADirectRunStepsOverPageOneAndRefusesAResultThatWouldNotFit) {
  const fs::path dir = FreshTestFolder("formwizard_direct");
  // The refused Finish keeps the dialog on P5, so the script still has to cancel and confirm to
  // get out. The 985 bytes of the message, the 38 characters of a result with empty values and the
  // ending null make 1024.
  const std::string script = R"(wizard Switch Current-Controlled
click TCurrentWizardDialog/WizardNext
expect TCurrentWizardDialog/XPPageControl1.ActivePage P2
click TCurrentWizardDialog/WizardBack
expect TCurrentWizardDialog/XPPageControl1.ActivePage P0
click TCurrentWizardDialog/WizardNext
click TCurrentWizardDialog/WizardNext
expect-box information Enter a model name.
expect TCurrentWizardDialog/XPPageControl1.ActivePage P2
type W1
click TCurrentWizardDialog/WizardNext
click TCurrentWizardDialog/WizardNext
click TCurrentWizardDialog/WizardNext
expect TCurrentWizardDialog/XPPageControl1.ActivePage P5
click TCurrentWizardDialog/WizardFinish
expect-box error The model's name, description and file path are too long to be handed back (985 bytes at most).
expect TCurrentWizardDialog/XPPageControl1.ActivePage P5
confirm yes
click TCurrentWizardDialog/WizardCancel
echo closed
)";
  // The last part alone has 1100 characters, so the path is over the limit whatever the folder is.
  const std::string longPath = (dir / std::string(1100, 'x')).string();
  const RunResult r = RunWizardScript(dir, script, "Result=True|Path=" + longPath);
  EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
  // A cancelled wizard hands back an empty text, so nothing stands behind the equals sign, and the
  // echo right after it shows that the script ran to its end.
  EXPECT_NE(r.out.find("Result=\nclosed"), std::string::npos) << r.out;
}

TEST(FormWizardScript, FromTheChooserCancelAnsweredNoStaysAndBackOnPageOneBringsTheChooserBack) {
  const fs::path dir = FreshTestFolder("formwizard_chooser");
  // Alt+N moves the chooser on, and its row is picked by the wizard's description. The quit
  // question is answered No for the wizard's Cancel and Yes before the last Escape. Back on P1
  // ends the wizard without that question, and the chooser is then visible again for Escape to
  // close.
  const std::string script = R"(run SIM:RunPellarModelWizard
key Alt+N
select TKestraWizardDialog/ListBox_Wizards "Voltage-Controlled Switch"
key Alt+N
expect TSwitchWizardDialog/XPPageControl1.ActivePage P1
expect TSwitchWizardDialog/rbCreateNewComponent.Checked True
snap TSwitchWizardDialog page1.png
confirm no
click TSwitchWizardDialog/WizardCancel
expect-box confirmation Are you sure you want to quit?
expect TSwitchWizardDialog/XPPageControl1.ActivePage P1
click TSwitchWizardDialog/WizardBack
expect TKestraWizardDialog/Wizard.Visible True
confirm yes
click TKestraWizardDialog/Wizard
key Escape
echo closed
)";
  const RunResult r = RunWizardScript(dir, script, "Result=False");
  EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
  EXPECT_NE(r.out.find("closed"), std::string::npos) << r.out;
  ASSERT_TRUE(fs::exists(dir / "page1.png.txt"));
  // While a new component is chosen, the library, the component name and the explanation that go
  // with the other choice must not show.
  for (const TSnapEntry& e : ReadSnapEntries(dir / "page1.png.txt"))
    if (e.name == "SchLibEdit" || e.name == "CompNameEdit" || e.name == "Label_ExistingExplanation") {
      EXPECT_FALSE(e.visible) << e.name;
    }
}

// Fennic through the chooser with Sim.SchLib current: the name cleaned, the
// model file, the new component and the front end reading the file back.
TEST(FormWizardScript, FennicThroughTheChooserAddsSW01ToTheCurrentLibrary) {
  const fs::path dir = FreshTestFolder("formwizard_fennic");
  std::ofstream(dir / "Sim.SchLib", std::ios::binary) << kLibrary;
  // Both choices are tried before the run goes on: adding to an existing component fills in the
  // current library and its component SW1, and going back to a new one hides the library box
  // again. As in the direct run, the blank in SW 01 costs an extra click on Next.
  const std::string script = R"(open SchLib Sim.SchLib
run SIM:RunPellarModelWizard
key Alt+N
select TKestraWizardDialog/ListBox_Wizards "Voltage-Controlled Switch"
key Alt+N
click TSwitchWizardDialog/rbAddToExistingComponent
expect TSwitchWizardDialog/SchLibEdit.Text Sim.SchLib
expect TSwitchWizardDialog/CompNameEdit.Text SW1
click TSwitchWizardDialog/rbCreateNewComponent
expect TSwitchWizardDialog/SchLibEdit.Visible False
click TSwitchWizardDialog/WizardNext
type SW 01
click TSwitchWizardDialog/WizardNext
expect-box information Cannot use illegal character " " in the model name. The illegal character has been removed.
click TSwitchWizardDialog/WizardNext
expect TSwitchWizardDialog/ModelNameEdit.Text SW01
click TSwitchWizardDialog/VT_Edit
type 0,5
click TSwitchWizardDialog/RON_Edit
type 1
click TSwitchWizardDialog/WizardNext
click TSwitchWizardDialog/WizardNext
click TSwitchWizardDialog/WizardFinish
save Sim.SchLib
sch-snapshot Sim.SchLib SW01 sw01.png
read-models SW01.MDL
)";
  const RunResult r = RunWizardScript(dir, script, "Result=True|Path=" + (dir / "SW01").string());
  EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
  // SW01 on a line of its own is the output of read-models, which means that the written file
  // could be read back.
  EXPECT_NE(r.out.find("\nSW01\n"), std::string::npos) << r.out;
  bool crlf = false;
  std::vector<std::string> lines = ReadLines(dir / "SW01.MDL", crlf);
  EXPECT_TRUE(crlf);
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(\* Created: \d{1,2}:\d\d (AM|PM) on \d\d [A-Z][a-z]+, \d{4})")))
      << lines[2];
  // The time line has been checked by pattern; a fixed word in its place lets the rest of the file
  // be compared as a whole.
  lines[2] = "created";
  EXPECT_EQ(lines, (std::vector<std::string>{"*", "* This spice model was created using the Corvane Spice Model Wizard",
                                             "created", "*", "* Component Name: SW01", "*", ".MODEL SW01 SW", "+(",
                                             "+         VT = 0.5", "+        RON = 1", "+)", "*",
                                             "* Spice model SW01 has been assigned the following parameters:", "*",
                                             "*         VT: Threshold voltage....(Unit: Volts)",
                                             "*        RON: On resistance........(Unit: Ohms)"}));
  // The component's own block comes first in this list, which is why its designator and
  // description are read from index 0.
  const std::vector<TSchBlock> blocks = ComponentBlocks(ReadSchBlocks(dir / "Sim.SchLib"), "SW01");
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks[0].fields.at("Designator"), "S?");
  EXPECT_EQ(blocks[0].fields.at("Description"), "Custom Voltage-Controlled Switch");
  EXPECT_EQ(CountKind(blocks, "Pin"), 4u);
  // The symbol's shapes are counted over four kinds together, so the test fixes their number and
  // not their mix.
  EXPECT_EQ(CountKind(blocks, "Rectangle") + CountKind(blocks, "Line") + CountKind(blocks, "Ellipse") +
                CountKind(blocks, "Polyline"),
            9u);
  auto implementation = std::find_if(blocks.begin(), blocks.end(), [](auto& b) { return b.kind == "Implementation"; });
  ASSERT_NE(implementation, blocks.end());
  // Pins and model ports map one to one in a new component. The order of the nodes is left to the
  // netlist template, which names 3 and 4 before 1 and 2.
  EXPECT_EQ(implementation->fields.at("PortMap"), "(1:1),(2:2),(3:3),(4:4)");
  EXPECT_EQ(implementation->fields.at("DatafileLink0Entity"), "SW01");
  EXPECT_EQ(implementation->fields.at("DatafileLink0Location"), (dir / "SW01.MDL").string());
  EXPECT_EQ(implementation->fields.at("DatafileLink0Kind"), "mdl");
  // The parameters are compared as an ordered list of pairs, so their order counts as well as
  // their values, and the empty Initial Condition must be present.
  EXPECT_EQ(ImplementationParameters(implementation, blocks.end()),
            (std::vector<std::pair<std::string, std::string>>{
                {"Kind", "Switch"},
                {"SubKind", "Voltage-Controlled"},
                {"Netlist", "@DESIGNATOR %3 %4 %1 %2 @MODEL &\"Initial Condition\" "},
                {"Spice Prefix", "S"},
                {"Initial Condition", ""}}));
  // The library before the wizard is still there, unchanged.
  EXPECT_EQ(ComponentBlocks(ReadSchBlocks(dir / "Sim.SchLib"), "SW1").size(), 1u);
  EXPECT_TRUE(fs::exists(dir / "sw01.png"));
}

// Each wizard's new component through the chooser: its designator, its pins
// and symbol, and a description left empty taking the wizard's default.
TEST(FormWizardScript, EachWizardDrawsItsOwnComponent) {
  const struct {
    const char* module;
    const char* designator;
    size_t pins, primitives;
    const char* defaultDescription;
  } cases[] = {{"Sallow", "O?", 4, 8, "Lossy Transmission Line model created by wizard"},
               {"Gorrel", "W?", 4, 9, "Current-Controlled Switch model created by wizard"},
               {"Kibble", "C?", 2, 4, "Capacitor model created by wizard"},
               {"Lantry", "R?", 2, 1, "Resistor model created by wizard"},
               {"Pobble", "U?", 3, 2, "Uniform Distributed RC Transmission Line model created by wizard"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    // The result of the search is dereferenced at once, so a case's module must be in the shared
    // table. The comparison goes through std::string, since two char pointers would compare by
    // address.
    const TScriptWizard& w = *std::find_if(ScriptWizards().begin(), ScriptWizards().end(),
                                           [&](auto& x) { return x.module == std::string(c.module); });
    const fs::path dir = FreshTestFolder(std::string("formwizard_new_") + c.module);
    std::ofstream(dir / "Sim.SchLib", std::ios::binary) << kLibrary;
    const std::string win = w.window;
    std::ostringstream s;
    s << "open SchLib Sim.SchLib\nrun SIM:RunPellarModelWizard\nkey Alt+N\n";
    s << "select TKestraWizardDialog/ListBox_Wizards \"" << FindWizardIdentity(c.module)->Description << "\"\n";
    // The kept name is typed here, not typedName. It has no blank, so the name check stays silent
    // and one click leaves page 2.
    s << "key Alt+N\nclick " << win << "/WizardNext\ntype " << w.name << "\nclick " << win << "/WizardNext\n";
    for (auto& [keyword, value] : w.fields) s << "click " << win << "/" << keyword << "_Edit\ntype " << value << "\n";
    // The clicks run from page 3 to the last page: three for Sallow, two for the others.
    for (int page = 3; page < w.pages - 1; ++page) s << "click " << win << "/WizardNext\n";
    s << "click " << win << "/WizardFinish\nsave Sim.SchLib\n";
    const RunResult r = RunWizardScript(dir, s.str(), "Result=True|Path=" + (dir / w.name).string());
    EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
    const std::vector<TSchBlock> blocks = ComponentBlocks(ReadSchBlocks(dir / "Sim.SchLib"), w.name);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0].fields.at("Designator"), c.designator);
    EXPECT_EQ(CountKind(blocks, "Pin"), c.pins);
    size_t primitives = 0;
    for (const TSchBlock& b : blocks) {
      if (b.kind != "Rectangle" && b.kind != "Line" && b.kind != "Ellipse" && b.kind != "Polyline") continue;
      ++primitives;
      if (std::string(c.module) == "Kibble") {
        EXPECT_EQ(b.kind, "Line");
        EXPECT_EQ(b.fields.at("Color"), "16711680");
      }
    }
    EXPECT_EQ(primitives, c.primitives);
    auto implementation =
        std::find_if(blocks.begin(), blocks.end(), [](auto& b) { return b.kind == "Implementation"; });
    ASSERT_NE(implementation, blocks.end());
    // The script does not touch the description box, so the text found here is the default and not
    // something typed.
    EXPECT_EQ(implementation->fields.at("Description"), c.defaultDescription);
  }
}

// A script that ends after the wizard added its component, with no save: the
// host asks "Save changes to Sim.SchLib?". Yes writes it, No leaves the file
// as it was; with no answer the run fails naming the library, whose file
// stays as it was.
TEST(FormWizardScript, TheHostAsksBeforeItDropsTheComponentTheWizardAdded) {
  const struct {
    const char* answer;  // the script's confirm line, or none
    int code;
    bool saved;
  } cases[] = {{"yes", 0, true}, {"no", 0, false}, {nullptr, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer : "no answer");
    const fs::path dir = FreshTestFolder(std::string("formwizard_unsaved_") + (c.answer ? c.answer : "none"));
    std::ofstream(dir / "Sim.SchLib", std::ios::binary) << kLibrary;
    std::ostringstream s;
    // The answer is set ahead of everything else, because the question comes after the last line
    // of the script, when no line is left to give it.
    if (c.answer) s << "confirm " << c.answer << "\n";
    s << "open SchLib Sim.SchLib\nrun SIM:RunPellarModelWizard\nkey Alt+N\n"
      << "select TKestraWizardDialog/ListBox_Wizards \"Semiconductor Capacitor\"\nkey Alt+N\n"
      << "click TCapacitorWizardDialog/WizardNext\ntype C1\n";
    // From page 2, with no parameter filled in, three clicks lead over pages 3 and 4 to page 5,
    // where Finish is clicked.
    for (int click = 0; click < 3; ++click) s << "click TCapacitorWizardDialog/WizardNext\n";
    s << "click TCapacitorWizardDialog/WizardFinish\n";
    const RunResult r = RunWizardScript(dir, s.str(), "Result=True|Path=" + (dir / "C1").string());
    EXPECT_EQ(r.code, c.code) << r.out << r.err << r.trace;
    EXPECT_NE(r.trace.find("messagebox confirmation [Yes,No] \"Halvard\" \"Save changes to Sim.SchLib?\""),
              std::string::npos)
        << r.trace;
    // The model file is there in all three cases, because the wizard writes it at Finish and it
    // does not depend on the library being saved.
    EXPECT_TRUE(fs::exists(dir / "C1.MDL"));
    EXPECT_EQ(ComponentBlocks(ReadSchBlocks(dir / "Sim.SchLib"), "C1").empty(), !c.saved);
    if (!c.saved) {
      EXPECT_EQ(ReadWholeFile(dir / "Sim.SchLib"), kLibrary);
    }
    if (!c.answer) {
      EXPECT_NE(r.err.find("the document " + (dir / "Sim.SchLib").string() + " was modified and not saved"),
                std::string::npos)
          << r.err;
    }
  }
}

// Mode 1 on an existing component: the implementation without a port map and
// the pin-mapping notice; with no library current, nothing and no notice.
TEST(FormWizardScript, AnExistingComponentGetsTheModelAndTheNoticeOnlyWhenThereIsOne) {
  for (bool withLibrary : {true, false}) {
    SCOPED_TRACE(withLibrary ? "library current" : "no library");
    const fs::path dir = FreshTestFolder(std::string("formwizard_existing_") + (withLibrary ? "lib" : "none"));
    std::ofstream(dir / "Sim.SchLib", std::ios::binary) << kLibrary;
    // Sim.SchLib lies in the folder in both runs; opening it is what makes it the current library.
    std::string script = withLibrary ? "open SchLib Sim.SchLib\n" : "";
    script += R"(run SIM:RunPellarModelWizard
key Alt+N
select TKestraWizardDialog/ListBox_Wizards "Voltage-Controlled Switch"
key Alt+N
click TSwitchWizardDialog/rbAddToExistingComponent
click TSwitchWizardDialog/WizardNext
type SW02
click TSwitchWizardDialog/WizardNext
click TSwitchWizardDialog/WizardNext
click TSwitchWizardDialog/WizardNext
click TSwitchWizardDialog/WizardFinish
)";
    if (withLibrary) script += "save Sim.SchLib\n";
    const RunResult r = RunWizardScript(dir, script, "Result=True|Path=" + (dir / "SW02").string());
    EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
    EXPECT_TRUE(fs::exists(dir / "SW02.MDL"));
    const bool notice = r.trace.find("You now need to check the pin mapping.") != std::string::npos;
    EXPECT_EQ(notice, withLibrary);
    if (withLibrary) {
      // The component box was left as the dialog filled it, so the model goes to SW1, the one
      // component of the library.
      const std::vector<TSchBlock> blocks = ComponentBlocks(ReadSchBlocks(dir / "Sim.SchLib"), "SW1");
      auto implementation =
          std::find_if(blocks.begin(), blocks.end(), [](auto& b) { return b.kind == "Implementation"; });
      ASSERT_NE(implementation, blocks.end());
      EXPECT_EQ(implementation->fields.at("ModelName"), "SW02");
      // The port map may be absent or empty. Both mean that no pins are mapped yet, which is what
      // the notice tells the user to look after.
      EXPECT_FALSE(implementation->fields.count("PortMap") && !implementation->fields.at("PortMap").empty());
      // The notice follows the addition.
      EXPECT_LT(r.trace.find("process answer"), r.trace.find("You now need to check the pin mapping."));
    } else {
      // The file still has the bytes written at the start: a library that was not opened is left
      // alone, though the model file is saved.
      EXPECT_EQ(ReadWholeFile(dir / "Sim.SchLib"), kLibrary);
    }
  }
}

// A model file another holds: the "[Locked File]" message, no file written,
// no component added, and the dialog still open.
TEST(FormWizardScript, AFileAnotherHoldsIsLeftAloneAndNothingIsHandedOn) {
  const fs::path dir = FreshTestFolder("formwizard_locked");
  std::ofstream(dir / "Sim.SchLib", std::ios::binary) << kLibrary;
  // The lock is a file beside the model, named ~$, then the model's file name, then _loc. Its text
  // names another computer as the holder.
  std::ofstream(dir / "~$SW01.MDL_loc", std::ios::binary) << "ComputerName=far\r\nUserName=someone\r\nProcessID=1\r\n";
  // After the refused Finish the page is still P5, so the dialog has to be cancelled, with the
  // question answered Yes, before the script can save the library.
  const std::string script = R"(open SchLib Sim.SchLib
run SIM:RunPellarModelWizard
key Alt+N
select TKestraWizardDialog/ListBox_Wizards "Voltage-Controlled Switch"
key Alt+N
click TSwitchWizardDialog/WizardNext
type SW01
click TSwitchWizardDialog/WizardNext
click TSwitchWizardDialog/WizardNext
click TSwitchWizardDialog/WizardNext
click TSwitchWizardDialog/WizardFinish
expect TSwitchWizardDialog/XPPageControl1.ActivePage P5
confirm yes
click TSwitchWizardDialog/WizardCancel
save Sim.SchLib
)";
  const RunResult r = RunWizardScript(dir, script, "Result=True|Path=" + (dir / "SW01").string());
  EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
  EXPECT_NE(ReadWholeFile(dir / "messages.log").find("[Locked File]"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "SW01.MDL"));
  EXPECT_TRUE(ComponentBlocks(ReadSchBlocks(dir / "Sim.SchLib"), "SW01").empty());
}

// Leaving the name box for the description with a blank in the name: the
// notice, the focus back in the name box, and the one caret drawn there.
// The description's edit, empty and unfocused, shows its background alone;
// the name's shows a caret: a column drawn from the top of its text area to
// the bottom, lower than any glyph of "W1" reaches.
TEST(FormWizardScript, TheCaretFollowsTheFocusTheNameCheckTakesBack) {
  const fs::path dir = FreshTestFolder("formwizard_caret");
  // The name box is left by a click on the description and not by Next, so the check has to take
  // the focus back from another edit. The picture is taken after that.
  const std::string script = R"(wizard Switch Current-Controlled
click TCurrentWizardDialog/WizardNext
type W 1
click TCurrentWizardDialog/DescriptionEdit
expect-box information Cannot use illegal character " " in the model name. The illegal character has been removed.
expect TCurrentWizardDialog/ModelNameEdit.Text W1
snap TCurrentWizardDialog name.png
confirm yes
click TCurrentWizardDialog/WizardCancel
)";
  const RunResult r = RunWizardScript(dir, script, "Result=False");
  ASSERT_EQ(r.code, 0) << r.out << r.err << r.trace;
  // Kept beside the test program, for a person to look at.
  fs::copy_file(dir / "name.png", "formwizard_caret.png", fs::copy_options::overwrite_existing);
  const TTestPng png = ReadTestPng((dir / "name.png").string());
  ASSERT_FALSE(png.Empty());
  const std::vector<TSnapEntry> entries = ReadSnapEntries(dir / "name.png.txt");
  ASSERT_FALSE(entries.empty());
  std::map<std::string, TSnapEntry> at;
  for (const TSnapEntry& e : entries) at[e.name] = e;
  // Both names are asserted first because the map's index operator would add a blank entry for a
  // missing edit, and the measuring below would then work on zeros.
  ASSERT_TRUE(at.count("ModelNameEdit") && at.count("DescriptionEdit")) << ReadWholeFile(dir / "name.png.txt");
  // The columns of an edit's inside (its two-pixel frame left out) that differ from
  // the inside's first pixel, each with the count of its pixels that do.
  auto drawnColumns = [&](const TSnapEntry& e) {
    // The first entry is taken as the window in the picture, and its corner is subtracted to get
    // from entry positions to pixels. With the window at 40 and an edit at 100, the inside starts
    // at 100 - 40 + 2 = 62.
    const long left = e.left - entries[0].left + 2, top = e.top - entries[0].top + 2;
    const long right = e.right - entries[0].left - 2, bottom = e.bottom - entries[0].top - 2;
    const uint32_t background = png.At(int(left), int(top));
    // A column without a differing pixel gets no entry, so an empty map means that nothing is
    // drawn.
    std::map<long, int> columns;
    for (long y = top; y < bottom; ++y)
      for (long x = left; x < right; ++x)
        if (png.At(int(x), int(y)) != background) ++columns[x];
    return std::make_pair(columns, int(bottom - top));
  };
  const auto [description, descriptionHeight] = drawnColumns(at["DescriptionEdit"]);
  EXPECT_TRUE(description.empty()) << description.size() << " columns drawn in the empty description's edit";
  const auto [name, nameHeight] = drawnColumns(at["ModelNameEdit"]);
  int tallest = 0;
  for (const auto& [x, drawn] : name) tallest = std::max(tallest, drawn);
  // Four pixels of slack are given: an edit 21 pixels high has an inside of 17, so a column with
  // 13 drawn pixels passes as a caret.
  EXPECT_GE(tallest, nameHeight - 4) << "no caret in the name's edit (" << name.size() << " columns drawn)";
}

}  // namespace form_wizard_script_tests
