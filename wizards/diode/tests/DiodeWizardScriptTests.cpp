// The diode wizard's whole road: halvard with the front end, which finds
// Mq_Merrow beside it. Through the chooser the forward data is imported and
// the capacitance data typed cell by cell, both fits are checked in their
// boxes and footers, a box is edited and restored, the model file and the new
// component are checked and a deck run on the model file gives the diode's
// voltage at 1 mA. An existing component gets the diode's pin map; a direct
// run hands back the result text.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <regex>

#include "WizardScriptRun.h"

namespace diode_wizard_script_tests {
using namespace wizard_script_run;
namespace {

// Forward points of IS 1e-14, N 1.5, RS 0.8 from 1 uA to 100 mA, 0.714953,1e-06 .. 1.241798,0.1.
std::string ForwardCsv() {
  std::string csv;
  for (double decade = 1e-6; decade < 0.2; decade *= 10)
    for (double id : {decade, 3 * decade}) {
      if (id > 0.11) break;
      char line[64];
      std::snprintf(line, sizeof line, "%.6f,%g\n", 1.5 * 0.025875 * std::log(id / 1e-14 + 1) + 0.8 * id, id);
      csv += line;
    }
  return csv;
}

const char* const kCapacitanceRows[][2] = {{"0", "2.000e-12"}, {"0.5", "1.690e-12"}, {"1", "1.512e-12"},
                                           {"2", "1.303e-12"}, {"5", "1.021e-12"},   {"10", "8.307e-13"}};

const char* const kChooseDiode = R"(run SIM:RunPellarModelWizard
key Alt+N
select TKestraWizardDialog/ListBox_Wizards Diode
key Alt+N
)";

// The value of a name in the first data line of the run's operating-point CSV.
bool OperatingPointValue(const fs::path& dir, const std::string& name, double& value) {
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".csv") continue;
    std::ifstream is(e.path());
    std::string head, data;
    std::getline(is, head);
    std::getline(is, data);
    std::vector<std::string> names, values;
    for (std::stringstream h(head); std::getline(h, head, ',');) names.push_back(head);
    for (std::stringstream d(data); std::getline(d, data, ',');) values.push_back(data);
    for (size_t i = 0; i < names.size() && i < values.size(); ++i)
      if (names[i] == name) {
        value = std::stod(values[i]);
        return true;
      }
  }
  return false;
}

}  // namespace

TEST(DiodeWizardScript, BothFitsThroughTheChooserMakeD1AndADeckOnItsFileGivesTheDiodeVoltage) {
  const fs::path dir = FreshTestFolder("diodewizard_road");
  std::ofstream(dir / "Sim.SchLib", std::ios::binary) << "Component\nLibReference=SW1\nDesignator=S?\n";
  std::ofstream(dir / "fwd.csv") << ForwardCsv();
  const std::string w = "TDiodeWizardDialog";
  std::ostringstream s;
  s << "open SchLib Sim.SchLib\n" << kChooseDiode;
  s << "click " << w << "/WizardNext\ntype D1\nclick " << w << "/WizardNext\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P3\n";
  s << "click " << w << "/SelectAllCheckBox\n";
  s << "expect " << w << "/FwdBiasCheckBox.Enabled False\n";
  s << "snap " << w << " page3.png\n";
  s << "click " << w << "/WizardNext\n";
  s << "answer Client:RunCommonDialog Result=True|Path=" << (dir / "fwd.csv").string() << "\n";
  s << "click " << w << "/btn_P04_LoadCSV\n";
  s << "snap " << w << " page4.png\n";
  s << "click " << w << "/WizardNext\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P5\n";
  s << "expect " << w << "/ISedit.Text 1.0009E-0014\n";
  s << "expect " << w << "/Nedit.Text 1.5001\n";
  s << "expect " << w << "/RSedit.Text 0.7998\n";
  s << "expect " << w << "/FwdParamChart.Foot RMS error between the datasheet and calculated values = 0.00%\n";
  s << "expect " << w << "/FwdParamChart.SeriesCount 2\n";
  s << "snap " << w << " page5.png\n";
  // N edited: Enter recalculates on the page; Restore brings the fit back.
  s << "click " << w
    << "/Nedit\nkey End Backspace Backspace Backspace Backspace Backspace Backspace\ntype 1.7\nkey Enter\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P5\n";
  s << "snap " << w << " page5_n17.png\n";
  s << "click " << w << "/btn_RestoreDC\n";
  s << "expect " << w << "/Nedit.Text 1.5001\n";
  s << "click " << w << "/Nedit\ntype x\nkey Enter\n";
  s << "expect-box error Not a valid floating point value. Parameter values restored to original values.\n";
  s << "expect " << w << "/Nedit.Text 1.5001\n";
  s << "click " << w << "/WizardNext\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P6\n";
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 2; ++c)
      s << "cell " << w << "/CapacitanceTreeList " << r << " " << c << " " << kCapacitanceRows[r][c] << "\n";
  s << "snap " << w << " page6.png\n";
  s << "click " << w << "/WizardNext\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P7\n";
  s << "expect " << w << "/CJOedit.Text 2.0002E-0012\n";
  s << "expect " << w << "/VJedit.Text 0.7500\n";
  s << "expect " << w << "/Medit.Text 0.3300\n";
  s << "expect " << w << "/CapacitanceChart.Foot RMS error between the datasheet and calculated values = 0.02%\n";
  s << "snap " << w << " page7.png\n";
  s << "click " << w << "/WizardNext\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P8\n";
  s << "key Alt+N\n";
  s << "expect-box information Enter a Breakdown Voltage.\n";
  s << "type 100\nclick " << w << "/IBVedit\ntype 100uA\n";
  s << "snap " << w << " page8.png\n";
  // Next by key: the box's exit filter runs first.
  s << "key Alt+N\n";
  s << "expect " << w << "/IBVedit.Text 100E-6\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P9\n";
  s << "type 4n\nkey Alt+N\n";
  s << "expect " << w << "/TRRedit.Text 4E-9\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P10\n";
  s << "snap " << w << " page10.png\n";
  s << "click " << w << "/WizardNext\n";
  s << "answer Client:RunCommonDialog Result=True|Path=" << (dir / "D1").string() << "\n";
  s << "click " << w << "/WizardFinish\n";
  s << "save Sim.SchLib\n";
  s << "sch-snapshot Sim.SchLib D1 d1.png\n";
  const RunResult r = RunWizardScript(dir, s.str(), "Result=False");
  ASSERT_EQ(r.code, 0) << r.out << r.err << r.trace;

  bool crlf = false;
  std::vector<std::string> lines = ReadLines(dir / "D1.MDL", crlf);
  EXPECT_TRUE(crlf);
  ASSERT_GT(lines.size(), 8u);
  EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(\* Created: \d{1,2}:\d\d (AM|PM) on \d\d [A-Z][a-z]+, \d{4})")));
  auto open = std::find(lines.begin(), lines.end(), "+(");
  ASSERT_NE(open, lines.end());
  EXPECT_EQ(*(open - 1), ".MODEL D1 D");
  EXPECT_EQ(CardLines(lines),
            (std::vector<std::string>{"+     IS = 1.0009E-0014", "+      N = 1.5001", "+     RS = 0.7998",
                                      "+    CJO = 2.0002E-0012", "+     VJ = 0.7500", "+      M = 0.3300",
                                      "+     BV = 100", "+    IBV = 100E-6", "+     TT = 5.7600E-9"}));
  // The legend's blocks each end with an empty line.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"*     BV: Reverse Breakdown Voltage...........(Unit: V)",
                                      "*    IBV: Current at Breakdown Voltage........(Unit: A)", ""}));

  const std::vector<TSchBlock> blocks = ComponentBlocks(ReadSchBlocks(dir / "Sim.SchLib"), "D1");
  ASSERT_FALSE(blocks.empty());
  EXPECT_EQ(blocks[0].fields.at("Designator"), "D?");
  EXPECT_EQ(blocks[0].fields.at("Description"), "Custom Diode");
  std::vector<std::pair<std::string, std::string>> pins;
  for (const TSchBlock& b : blocks)
    if (b.kind == "Pin") pins.emplace_back(b.fields.at("Name"), b.fields.at("Designator"));
  EXPECT_EQ(pins, (std::vector<std::pair<std::string, std::string>>{{"A", "1"}, {"K", "2"}}));
  EXPECT_EQ(CountKind(blocks, "Line"), 1u);
  EXPECT_EQ(CountKind(blocks, "Polygon"), 1u);
  auto implementation = std::find_if(blocks.begin(), blocks.end(), [](auto& b) { return b.kind == "Implementation"; });
  ASSERT_NE(implementation, blocks.end());
  EXPECT_EQ(implementation->fields.at("PortMap"), "(1:1),(2:2)");
  EXPECT_EQ(implementation->fields.at("Description"), "Diode model created by wizard");
  EXPECT_EQ(implementation->fields.at("DatafileLink0Location"), (dir / "D1.MDL").string());
  EXPECT_EQ(ImplementationParameters(implementation, blocks.end()),
            (std::vector<std::pair<std::string, std::string>>{
                {"Kind", "General"},
                {"SubKind", "Diode"},
                {"Netlist",
                 "@DESIGNATOR %1 %2 @MODEL &\"AREA FACTOR\" &\"STARTING CONDITION\" ?\"INITIAL "
                 "VOLTAGE\"|IC=@\"INITIAL VOLTAGE\"| ?TEMPERATURE|TEMP=@TEMPERATURE|"},
                {"Spice Prefix", "D"},
                {"Area Factor", ""},
                {"Starting Condition", ""},
                {"Initial Voltage", ""},
                {"Temperature", ""}}));
  EXPECT_TRUE(fs::exists(dir / "d1.png"));
  // Every control of a page shown lies inside the page host.
  for (const char* png :
       {"page3.png", "page4.png", "page5.png", "page5_n17.png", "page6.png", "page7.png", "page8.png"}) {
    const std::vector<TSnapEntry> entries = ReadSnapEntries(dir / (std::string(png) + ".txt"));
    auto host = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.name == "XPPageControl1"; });
    ASSERT_NE(host, entries.end()) << png;
    int shown = 0;
    for (const TSnapEntry& e : entries) {
      const std::string& n = e.name;
      const bool pagePart = n.rfind("Label_", 0) == 0 || n.rfind("btn_", 0) == 0 ||
                            n.find("edit") != std::string::npos || n.find("TreeList") != std::string::npos ||
                            n.find("Chart") != std::string::npos || n.find("CheckBox") != std::string::npos;
      if (!e.visible || !pagePart) continue;
      SCOPED_TRACE(std::string(png) + " " + n);
      ++shown;
      EXPECT_GE(e.left, host->left);
      EXPECT_GE(e.top, host->top);
      EXPECT_LE(e.right, host->right);
      EXPECT_LE(e.bottom, host->bottom);
    }
    EXPECT_GT(shown, 1) << png;
  }

  // The model file in a deck: 1 mA through D1, V = N Vt ln(I/IS + 1) + RS I.
  const fs::path deck = dir / "deck";
  fs::create_directories(deck);
  std::ofstream(deck / "deck.nsx") << "diode at 1 mA\n.include " << (dir / "D1.MDL").string()
                                   << "\ni1 0 1 dc 1m\nd1 1 0 D1\n.op\n.end\n";
  const RunResult run = RunHost("XDG_CONFIG_HOME=" + (deck / "config").string() + " " + HALVARD_PATH, deck,
                                "run " + (deck / "deck.nsx").string());
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  double v = 0;
  ASSERT_TRUE(OperatingPointValue(deck, "V(1)", v)) << run.out;
  const double expected = 1.5001 * 0.025864 * std::log(1e-3 / 1.0009e-14 + 1) + 0.7998e-3;
  EXPECT_NEAR(v, 0.9835, 0.2e-3);
  EXPECT_NEAR(v, expected, 0.2e-3);
}

// Only the breakdown: pages 4 to 7 and 9 skipped both ways; the model holds
// BV and IBV; the current component with pins Anode, Cathode and 3 gets the
// map with its third pin unconnected.
TEST(DiodeWizardScript, BreakdownAloneLinkedToAnExistingComponentSkipsTheOtherPages) {
  const fs::path dir = FreshTestFolder("diodewizard_existing");
  std::ofstream(dir / "Sim.SchLib", std::ios::binary)
      << "Component\nLibReference=DX\nDesignator=D?\nPin\nName=Anode\nDesignator=1\nPin\nName=Cathode\nDesignator=2\n"
         "Pin\nName=3\nDesignator=3\n";
  const std::string w = "TDiodeWizardDialog";
  std::ostringstream s;
  s << "open SchLib Sim.SchLib\n" << kChooseDiode;
  s << "click " << w << "/rbAddToExistingComponent\n";
  s << "expect " << w << "/CompNameEdit.Text DX\n";
  s << "click " << w << "/WizardNext\ntype D2\nclick " << w << "/WizardNext\n";
  s << "click " << w << "/WizardNext\n";
  s << "expect-box information Select the characterisitics of the device you wish to model.\n";
  s << "click " << w << "/ReverseBiasCheckBox\nclick " << w << "/WizardNext\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P8\n";
  s << "click " << w << "/WizardBack\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P3\n";
  s << "click " << w << "/WizardNext\n";
  s << "type 50\nclick " << w << "/IBVedit\ntype 1m\n";
  s << "click " << w << "/WizardNext\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P10\n";
  s << "click " << w << "/WizardNext\n";
  s << "click " << w << "/WizardFinish\n";
  s << "expect-box information You now need to check the pin mapping.\n";
  s << "save Sim.SchLib\n";
  const RunResult r = RunWizardScript(dir, s.str(), "Result=True|Path=" + (dir / "D2").string());
  ASSERT_EQ(r.code, 0) << r.out << r.err << r.trace;
  bool crlf = false;
  const std::vector<std::string> lines = ReadLines(dir / "D2.MDL", crlf);
  EXPECT_EQ(CardLines(lines), (std::vector<std::string>{"+     BV = 50", "+    IBV = 1E-3"}));
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"* Reverse-Breakdown Diode Current Parameters",
                                      "*     BV: Reverse Breakdown Voltage...........(Unit: V)",
                                      "*    IBV: Current at Breakdown Voltage........(Unit: A)", ""}));
  const std::vector<TSchBlock> blocks = ComponentBlocks(ReadSchBlocks(dir / "Sim.SchLib"), "DX");
  auto implementation = std::find_if(blocks.begin(), blocks.end(), [](auto& b) { return b.kind == "Implementation"; });
  ASSERT_NE(implementation, blocks.end());
  EXPECT_EQ(implementation->fields.at("ModelName"), "D2");
  EXPECT_EQ(implementation->fields.at("PortMap"), "(1:1),(2:2),(3:NC)");
}

// Forward data typed on the capacitance page (an easy wrong-file mistake)
// keep the zero-bias search's error falling: the search stops at its limit
// and the page says the fit did not end, instead of the wizard staying busy
// for minutes with only Escape to end it.
TEST(DiodeWizardScript, ForwardDataOnTheCapacitancePageEndTheFitWithItsMessage) {
  const fs::path dir = FreshTestFolder("diodewizard_wrongdata");
  const char* const forward[][2] = {{"0.60", "1e-5"}, {"0.65", "3e-5"}, {"0.70", "1e-4"},
                                    {"0.75", "3e-4"}, {"0.80", "1e-3"}, {"0.85", "3e-3"}};
  const std::string w = "TDiodeWizardDialog";
  std::ostringstream s;
  s << "wizard General Diode\n";
  s << "click " << w << "/WizardNext\n";
  s << "type D4\nclick " << w << "/WizardNext\n";
  s << "click " << w << "/CapacitanceCheckBox\nclick " << w << "/WizardNext\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P6\n";
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 2; ++c)
      s << "cell " << w << "/CapacitanceTreeList " << r << " " << c << " " << forward[r][c] << "\n";
  s << "click " << w << "/WizardNext\n";
  s << "expect-box information Process terminated by user.\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P6\n";
  s << "confirm yes\nclick " << w << "/WizardCancel\n";
  s << "expect-box confirmation Are you sure you want to quit?\n";
  s << "echo closed\n";
  const RunResult r = RunWizardScript(dir, s.str(), "Result=False");
  ASSERT_EQ(r.code, 0) << r.out << r.err << r.trace;
  EXPECT_NE(r.out.find("closed"), std::string::npos) << r.out;
}

// A direct run, as the implementation editor starts it: pages 0, 2, 3, the
// recovery time, the model and the result text.
TEST(DiodeWizardScript, ADirectRunHandsBackTheResultText) {
  const fs::path dir = FreshTestFolder("diodewizard_direct");
  const std::string w = "TDiodeWizardDialog";
  std::ostringstream s;
  s << "wizard General Diode\n";
  s << "snap " << w << " page0.png\n";
  s << "click " << w << "/WizardNext\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P2\n";
  s << "type D3\nclick " << w << "/WizardNext\n";
  s << "click " << w << "/ReverseRecoveryCheckBox\nclick " << w << "/WizardNext\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P9\n";
  s << "type .\nkey Alt+N\n";
  s << "expect-box information Enter a reverse recovery time.\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P9\n";
  s << "type 4e-9\nkey Alt+N\n";
  s << "click " << w << "/WizardNext\n";
  s << "snap " << w << " page11.png\n";
  s << "click " << w << "/WizardFinish\n";
  const RunResult r = RunWizardScript(dir, s.str(), "Result=True|Path=" + (dir / "D3").string());
  ASSERT_EQ(r.code, 0) << r.out << r.err << r.trace;
  EXPECT_NE(r.out.find("Result=|Name=D3|,|Description=|,|FileLocation=" + (dir / "D3.MDL").string() + "|\n"),
            std::string::npos)
      << r.out;
  bool crlf = false;
  const std::vector<std::string> lines = ReadLines(dir / "D3.MDL", crlf);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "+     TT = 5.7600E-9"), lines.end());
}

// The save dialog is asked for with the model files' pattern after their
// description, as the open dialog is asked with the CSV files'.
TEST(DiodeWizardScript, TheSaveRequestKeepsTheModelFilesPattern) {
  const fs::path dir = FreshTestFolder("diodewizard_save_request");
  const std::string w = "TDiodeWizardDialog";
  std::ostringstream s;
  s << "wizard General Diode\nclick " << w << "/WizardNext\ntype D7\nclick " << w << "/WizardNext\n";
  s << "click " << w << "/ReverseRecoveryCheckBox\nclick " << w << "/WizardNext\n";
  s << "type 4e-9\nkey Alt+N\nclick " << w << "/WizardNext\nclick " << w << "/WizardFinish\n";
  s << "expect-trace \"FileType1=Spice Model (*.mdl)|*.mdl|Path=\"\n";
  const RunResult r = RunWizardScript(dir, s.str(), "Result=True|Path=" + (dir / "D7").string());
  EXPECT_EQ(r.code, 0) << r.out << r.err;
}

// A result box value whose curve overflows is refused as any other fault
// of the recalculation: the box says so and the fitted values come back.
TEST(DiodeWizardScript, AnOverflowingResultValueIsRefusedAndRestored) {
  const fs::path dir = FreshTestFolder("diodewizard_overflow");
  std::ofstream(dir / "fwd.csv") << ForwardCsv();
  const std::string w = "TDiodeWizardDialog";
  std::ostringstream s;
  s << "wizard General Diode\nclick " << w << "/WizardNext\ntype D6\nclick " << w << "/WizardNext\n";
  s << "click " << w << "/FwdBiasCheckBox\nclick " << w << "/WizardNext\n";
  s << "answer Client:RunCommonDialog Result=True|Path=" << (dir / "fwd.csv").string() << "\n";
  s << "click " << w << "/btn_P04_LoadCSV\nclick " << w << "/WizardNext\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P5\n";
  s << "click " << w << "/RSedit\nkey End Shift+Home\ntype -1e300\nkey Enter\n";
  s << "expect-box error The value you provided caused an error. Parameter values restored to original values.\n";
  s << "expect " << w << "/RSedit.Text 0.7998\n";
  s << "expect " << w << "/FwdParamChart.Foot RMS error between the datasheet and calculated values = 0.00%\n";
  s << "click " << w << "/WizardCancel\n";
  const RunResult r = RunWizardScript(dir, "confirm yes\n" + s.str(), "Result=False");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
}

// Pasting the rows Copy All took replaces the grid from its first column,
// whichever cell has the focus: Ctrl+V in the current's column and the
// menu's Paste after a right-click in the grid's right half both give the
// rows back whole, and Next fits them.
TEST(DiodeWizardScript, PasteReplacesTheRowsFromTheFirstColumn) {
  const std::string w = "TDiodeWizardDialog";
  std::vector<std::array<std::string, 2>> rows;
  std::istringstream csv(ForwardCsv());
  for (std::string v, i; std::getline(csv, v, ',') && std::getline(csv, i);) rows.push_back({v, i});
  // Copy All takes the grid's empty rows too; Next drops them.
  std::string filled;
  for (const auto& row : rows) filled += (filled.empty() ? "" : ";") + row[0] + "," + row[1];
  const struct {
    const char* what;
    std::string paste;
  } cases[] = {
      {"Ctrl+V in the current's column", "key Right\nexpect " + w + "/FwdTreeList.FocusedCell 0,1\nkey Ctrl+V\n"},
      {"the menu's Paste from the right half", "rclick " + w + "/FwdTreeList[2,1]\nmenu Paste\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = FreshTestFolder("diodewizard_paste");
    std::ostringstream s;
    s << "wizard General Diode\nclick " << w << "/WizardNext\ntype D4\nclick " << w << "/WizardNext\n";
    s << "click " << w << "/FwdBiasCheckBox\nclick " << w << "/WizardNext\n";
    s << "expect " << w << "/XPPageControl1.ActivePage P4\n";
    for (size_t r = 0; r < rows.size(); ++r)
      for (int col = 0; col < 2; ++col)
        s << "cell " << w << "/FwdTreeList " << r << " " << col << " " << rows[r][size_t(col)] << "\n";
    s << "rclick " << w << "/FwdTreeList[0,0]\nmenu \"Copy All\"\n" << c.paste;
    s << "click " << w << "/WizardNext\nexpect " << w << "/XPPageControl1.ActivePage P5\n";
    s << "expect " << w << "/FwdTreeList.RowTexts " << filled << "\n";
    s << "click " << w << "/WizardCancel\n";
    const RunResult r = RunWizardScript(dir, "confirm yes\n" + s.str(), "Result=False");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("Enter two or more values"), std::string::npos) << r.err;
  }
}

// A new component of a name the library already holds is refused: the box
// names it, the wizard stays on its last page, the library keeps its one
// component of that name and the model file written stays.
TEST(DiodeWizardScript, ANewComponentOfAnExistingNameIsRefused) {
  const fs::path dir = FreshTestFolder("diodewizard_same_name");
  const std::string library = "Component\nLibReference=D5\nDesignator=D?\nDescription=the first\n";
  std::ofstream(dir / "Sim.SchLib", std::ios::binary) << library;
  const std::string w = "TDiodeWizardDialog";
  std::ostringstream s;
  s << "open SchLib Sim.SchLib\n" << kChooseDiode;
  s << "click " << w << "/rbCreateNewComponent\n";
  s << "click " << w << "/WizardNext\ntype d5\nclick " << w << "/WizardNext\n";
  s << "click " << w << "/ReverseRecoveryCheckBox\nclick " << w << "/WizardNext\n";
  s << "type 4e-9\nkey Alt+N\nclick " << w << "/WizardNext\n";
  s << "click " << w << "/WizardFinish\n";
  s << "expect-box error \"The library Sim.SchLib already holds a component named D5. Choose another model name, or "
       "add the model to the existing component.\"\n";
  s << "expect " << w << "/XPPageControl1.ActivePage P11\n";
  s << "click " << w << "/WizardCancel\n";
  const RunResult r = RunWizardScript(dir, "confirm yes\n" + s.str(), "Result=True|Path=" + (dir / "d5").string());
  ASSERT_EQ(r.code, 0) << r.out << r.err << r.trace;
  const std::vector<TSchBlock> blocks = ReadSchBlocks(dir / "Sim.SchLib");
  EXPECT_EQ(CountKind(blocks, "Component"), 1u);
  EXPECT_TRUE(fs::exists(dir / "d5.MDL"));
}

}  // namespace diode_wizard_script_tests
