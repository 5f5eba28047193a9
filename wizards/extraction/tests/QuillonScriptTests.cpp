// The transistor wizard's whole road: halvard with the front end, which
// finds Mq_Quillon.so beside it; a script chooses the wizard in the chooser
// (or runs it directly), types the measured or data-sheet tables into the
// grids, steps through the pages, snaps them and finishes. The boxes, the
// messages, the saved model file and the schematic library are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "BJTCardLines.h"
#include "BJTMeasuredData.h"
#include "TestPng.h"
#include "WizardScriptRun.h"

namespace fs = std::filesystem;

namespace quillon_script_tests {
namespace {
using namespace wizard_script_run;

// The dialog's class name starts the control path in the script lines, as in "click
// TTransistorWizardDialog/WizardNext".
const char* const kWin = "TTransistorWizardDialog";

// A script written line by line against the transistor dialog.
class TQuillonScript {
public:
  TQuillonScript& Line(const std::string& line) {
    s_ << line << "\n";
    return *this;
  }
  TQuillonScript& Click(const std::string& control) { return Line("click " + std::string(kWin) + "/" + control); }
  TQuillonScript& Next() { return Click("WizardNext"); }
  // This checks the page and does not go to it. Placed after Next, it pins down which pages the
  // wizard skips; placed after a refused Next, it shows that the page did not change.
  TQuillonScript& Page(int page) {
    return Line("expect " + std::string(kWin) + "/XPPageControl1.ActivePage P" + std::to_string(page));
  }
  // The value is the rest of the line, without quotes, so texts with spaces need no escaping. An
  // empty value leaves the line ending in a blank and stands for an empty property.
  TQuillonScript& Expect(const std::string& control, const std::string& value) {
    return Line("expect " + std::string(kWin) + "/" + control + " " + value);
  }
  TQuillonScript& Box(const std::string& kind, const std::string& text) {
    return Line("expect-box " + kind + " " + text);
  }
  TQuillonScript& Snap(const std::string& file) { return Line("snap " + std::string(kWin) + " " + file); }
  // The type line names no control, so the click has to come first to bring the focus to the right
  // box.
  TQuillonScript& TypeInto(const std::string& control, const std::string& text) {
    Click(control);
    return Line("type " + text);
  }
  // Rows and columns count from zero, one script line for each cell. A first row of 0.001 and 0.65
  // gives "0 0 0.001" and then "0 1 0.65" after the grid's name. Cells beyond the given rows are
  // not touched, so a shorter table typed over a longer one would leave the old tail in place.
  TQuillonScript& Rows(const std::string& grid, const std::vector<std::vector<std::string>>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        Line("cell " + std::string(kWin) + "/" + grid + " " + std::to_string(r) + " " + std::to_string(c) + " " +
             rows[r][c]);
    return *this;
  }
  std::string Text() const { return s_.str(); }

private:
  std::ostringstream s_;
};

// "P12" is a page sheet, while "P" alone or a name with a letter after the P is not. The size test
// comes first because all_of on an empty range is true, which would let "P" pass.
bool IsPageSheet(const std::string& name) {
  return name.size() > 1 && name[0] == 'P' && std::all_of(name.begin() + 1, name.end(), ::isdigit);
}

// Every named control shown on a page lies inside the page area.
void ExpectControlsInsidePage(const fs::path& snap) {
  ASSERT_TRUE(fs::exists(snap)) << snap;
  const std::vector<TSnapEntry> entries = ReadSnapEntries(snap);
  const TSnapEntry* host = nullptr;
  // The bounds come from the page control in the same snapshot, so the check does not depend on
  // where the window stood on the screen.
  for (const TSnapEntry& e : entries)
    if (e.name == "XPPageControl1") host = &e;
  ASSERT_NE(host, nullptr);
  int checked = 0;
  for (const TSnapEntry& e : entries) {
    // The wizard's frame, its buttons, the page sheets and the form itself surround the page or
    // fill it, so they are no subject for a test of what lies on it.
    const bool pagePart = e.name != "XPPageControl1" && e.name.rfind("Wizard", 0) != 0 && e.name != "XPWizard1" &&
                          !IsPageSheet(e.name) && e.name != "TransistorWizardDialog";
    // A control that starts more than one pixel above the page area is taken as part of the frame
    // and skipped. For that reason only the left, right and bottom edges are compared below.
    if (!e.visible || !pagePart || e.top < host->top - 1) continue;
    SCOPED_TRACE(snap.filename().string() + " " + e.name);
    ++checked;
    EXPECT_GE(e.left, host->left);
    EXPECT_LE(e.right, host->right);
    EXPECT_LE(e.bottom, host->bottom);
  }
  // Without this count, a snapshot in which the filters removed everything would pass with nothing
  // compared.
  EXPECT_GT(checked, 0) << snap;
}

// Each colour is drawn in the upper part of the chart, above its legend.
void ExpectSeriesColoursInPlot(const fs::path& dir, const std::string& page, const std::string& chart,
                               const std::vector<uint32_t>& colours) {
  SCOPED_TRACE(page + " " + chart);
  const std::vector<TSnapEntry> entries = ReadSnapEntries(dir / (page + ".png.txt"));
  const TTestPng picture = ReadTestPng((dir / (page + ".png")).string());
  ASSERT_FALSE(entries.empty());
  ASSERT_GT(picture.width, 0);
  // The first entry is taken as the window. Subtracting its corner turns the chart's position into
  // pixel positions in the picture, so a chart at 140 in a window at 100 starts at column 40.
  const TSnapEntry& window = entries.front();
  auto it = std::find_if(entries.begin(), entries.end(), [&](const TSnapEntry& e) { return e.name == chart; });
  ASSERT_NE(it, entries.end());
  const long left = it->left - window.left, top = it->top - window.top, right = it->right - window.left;
  // Only the upper two thirds are scanned: in a chart 300 pixels high, the first 200 rows. A
  // legend lower down repeats the series colours and would hide a curve that was not drawn.
  const long bottom = top + (it->bottom - it->top) * 2 / 3;
  for (uint32_t colour : colours) {
    int count = 0;
    // The limits are clamped to the picture, so a chart reaching past the window's edge does not
    // read outside the pixels.
    for (long y = std::max(0L, top); y < std::min<long>(bottom, picture.height); ++y)
      for (long x = std::max(0L, left); x < std::min<long>(right, picture.width); ++x)
        count += picture.At(int(x), int(y)) == colour;
    // At least six pixels must match exactly. A few stray pixels do not count as a curve, and
    // blended edge pixels of another shade are not counted.
    EXPECT_GT(count, 5) << std::hex << colour;
  }
}
// Windows colours, as the snapshot reader gives them.
constexpr uint32_t kMaroon = 0x000080, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x008000;

// The forward route's tables, typed through the grids.
void TypeMeasuredForward(TQuillonScript& s) {
  TMeasured data;
  s.Rows("RC_TreeList", data.rc.Rows).Snap("page6.png").Next().Page(7);
  s.Rows("RE_TreeList", data.re.Rows).Next().Page(8);
  s.Rows("Fwd_TreeList", data.gummel.Rows).Snap("page8.png").Next().Page(10);
  s.TypeInto("VAF_Vbc_01", "1").Rows("VAF1_TreeList", data.early1.Rows);
  // The second table's button is clicked before its voltage and rows are entered. The two voltages
  // must differ, here 1 and 5, or the wizard refuses to leave the page.
  s.Click("RB_VAF2").TypeInto("VAF_Vbc_02", "5").Rows("VAF2_TreeList", data.early2.Rows);
}

}  // namespace

TEST(QuillonScript, MeasuredForwardRouteThroughTheChooserAddsQ1ToTheLibrary) {
  const fs::path dir = FreshTestFolder("quillon_forward");
  // The library already holds a component, so Q1 has to be added beside it rather than into an
  // empty file.
  std::ofstream(dir / "Sim.SchLib", std::ios::binary) << "Component\nLibReference=SW1\nDesignator=S?\n";
  TQuillonScript s;
  s.Line("open SchLib Sim.SchLib").Line("run SIM:RunPellarModelWizard").Line("key Alt+N");
  s.Line("select TKestraWizardDialog/ListBox_Wizards \"Bipolar Junction Transistor\"").Line("key Alt+N");
  // The name is typed without a click first, which relies on the name box having the focus when
  // page 2 opens.
  s.Page(1).Snap("page1.png").Next().Page(2).Line("type Q1").Snap("page2.png").Next().Page(3).Snap("page3.png");
  // These two groups decide the route: the forward tables on pages 6, 7, 8 and 10, the results on
  // 12, then transit time on 25.
  s.Next().Page(5).Snap("page5.png").Click("Model_Forward_DC").Click("Measure_Model_TransitTime").Next().Page(6);
  TypeMeasuredForward(s);
  // With forward alone chosen, page 10 is the last table page, so leaving it runs the extraction
  // and page 12 opens with the results.
  s.Snap("page10.png").Next().Page(12);
  const std::pair<const char*, const char*> boxes[] = {
      {"Edit_IS1", "1.0023E-0015"}, {"Edit_RE1", "0.5151"}, {"Edit_RC1", "2.0000"},  {"Edit_RB1", "4.6817"},
      {"Edit_BF", "145.8098"},      {"Edit_NF", "1.0001"},  {"Edit_VAF", "59.8102"}, {"Edit_IKF", "0.0530"},
      {"Edit_ISE", "1.9297E-0013"}, {"Edit_NE", "1.7950"}};
  for (auto& [box, text] : boxes) s.Expect(box + std::string(".Text"), text);
  s.Expect("Chart1.SeriesCount", "4").Snap("page12.png");
  // A letter in a result box: the message, and the extracted value is back.
  s.TypeInto("Edit_BF", "x").Click("Edit_NF");
  s.Box("error", "Not a valid floating point value. Parameter values restored to original values.");
  s.Expect("Edit_BF.Text", "145.8098");
  // Page 25 refuses twice, first for want of a chosen parameter and then for want of a frequency.
  // The page check after each message shows that the wizard stayed where it was.
  s.Next().Page(25).Next().Box("information", "Select a parameter to model.").Page(25);
  s.Click("Model_TF").Next().Box("information", "Enter the unity gain frequency.").Page(25);
  s.TypeInto("Edit_Frequency", "100Meg").Snap("page25.png");
  // The entry is rewritten in engineering form once it is accepted, 100Meg becoming 100E+6. The
  // time is 1/(2*pi*1e8), about 1.59e-9.
  s.Next().Page(26).Expect("Edit_Frequency.Text", "100E+6").Snap("page26.png");
  // The library is saved after Finish, since the file read below must already contain the new
  // component.
  s.Next().Page(27).Snap("page27.png").Click("WizardFinish").Line("save Sim.SchLib").Line("echo finished");
  // The path is given without an extension, while the model is read back from Q1.MDL.
  const RunResult r = RunWizardScript(dir, s.Text(), "Result=True|Path=" + (dir / "Q1").string());
  EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
  EXPECT_NE(r.out.find("finished"), std::string::npos) << r.out;

  bool crlf = false;
  const std::vector<std::string> lines = ReadLines(dir / "Q1.MDL", crlf);
  EXPECT_TRUE(crlf);
  auto card = std::find(lines.begin(), lines.end(), ".MODEL Q1 NPN");
  ASSERT_NE(card, lines.end());
  // This is the same card that the ModelText test expects from fixed figures, so the typed tables
  // must lead to those figures through the whole wizard. A change to the card's format has to be
  // made in the shared constant.
  const std::vector<std::string>& expected = kForwardRouteCard;
  EXPECT_EQ(std::vector<std::string>(card, std::min(lines.end(), card + long(expected.size()))), expected);
  EXPECT_EQ(lines.back(), "*       TF: Ideal forward transit time......................(Unit: Sec)");

  // The first block is the component itself, and its pins, lines and other parts follow.
  const std::vector<TSchBlock> q1 = ComponentBlocks(ReadSchBlocks(dir / "Sim.SchLib"), "Q1");
  ASSERT_FALSE(q1.empty());
  EXPECT_EQ(q1[0].fields.at("Designator"), "Q?");
  EXPECT_EQ(q1[0].fields.at("Description"), "Custom BJT");
  std::vector<std::string> pins;
  size_t lineCount = 0, polygons = 0;
  for (const TSchBlock& b : q1) {
    if (b.kind == "Pin") pins.push_back(b.fields.at("Name") + "/" + b.fields.at("Designator"));
    lineCount += b.kind == "Line";
    polygons += b.kind == "Polygon";
  }
  EXPECT_EQ(pins, (std::vector<std::string>{"B/2", "C/1", "E/3"}));
  EXPECT_EQ(lineCount, 3u);
  EXPECT_EQ(polygons, 1u);
  // Keyed by name, so a repeated parameter would count once and the later text would win.
  std::map<std::string, std::string> parameters;
  for (const TSchBlock& b : q1) {
    if (b.kind == "Pin" && b.fields.at("Name") == "B") {
      EXPECT_EQ(b.fields.at("X") + "," + b.fields.at("Y") + " " + b.fields.at("Orientation"), "0,-1000000 2");
    }
    if (b.kind == "Polygon") {
      EXPECT_EQ(b.fields.at("VertexCount"), "3");
    }
    // Each pair is a pin designator and a model node. The nodes run collector, base, emitter, so
    // C/1, B/2 and E/3 map straight across.
    if (b.kind == "Implementation") {
      EXPECT_EQ(b.fields.at("PortMap"), "(1:1),(2:2),(3:3)");
    }
    if (b.kind == "Parameter") parameters[b.fields.at("Name")] = b.fields.at("Text");
  }
  EXPECT_EQ(parameters["Kind"], "Transistor");
  EXPECT_EQ(
      parameters["Netlist"],
      "@DESIGNATOR %1 %2 %3 @MODEL &\"AREA FACTOR\" &\"STARTING CONDITION\" ?\"INITIAL B-E VOLTAGE\"|IC=@\"INITIAL "
      "B-E VOLTAGE\", @\"INITIAL C-E VOLTAGE\"| ?TEMPERATURE|TEMP=@TEMPERATURE|");
  // The lookups above would insert a missing name, but with an empty text that their own checks
  // reject, so the total still counts parameters found in the library.
  EXPECT_EQ(parameters.size(), 9u);
  for (const char* page : {"page2", "page3", "page5", "page6", "page8", "page10", "page12", "page25", "page26"})
    ExpectControlsInsidePage(dir / (std::string(page) + ".png.txt"));
  ExpectSeriesColoursInPlot(dir, "page12", "Chart1", {kMaroon, kRed, kBlue, kGreen});
}

TEST(QuillonScript, DataSheetRouteRunsDirectlyToItsCardAndResultText) {
  const fs::path dir = FreshTestFolder("quillon_datasheet");
  TQuillonScript s;
  // Started directly, the wizard opens on page 0 and goes on to page 2. Page 1, with its choice of
  // component, is not on this route.
  s.Line("wizard Transistor BJT").Snap("page0.png").Next().Page(2).Line("type Q2").Next().Page(3);
  // Choosing manufacturer data leads to the groups on page 4 instead of those on page 5.
  s.Click("rb_ManufacturerData").Next().Page(4).Snap("page4.png");
  // Forward DC takes pages 14 to 17, the Early voltage 18, and the three junctions 19 to 24 in
  // pairs. No transit time is chosen, so 24 is followed by 26.
  for (const char* group : {"Vendor_Model_Forward_DC", "Vendor_Model_VAF", "Vendor_Model_BE_Cap", "Vendor_Model_BC_Cap",
                            "Vendor_Model_CS_Cap"})
    s.Click(group);
  s.Next().Page(14);
  s.TypeInto("Mft_Edit_ForcedBeta", "10").Rows("JuncVolt_TreeList", kDataSheetJunction).Snap("page14.png");
  s.Next().Page(15).Rows("BETA_TreeList", kDataSheetHfe).Snap("page15.png").Next().Page(16);
  const std::pair<const char*, const char*> page16[] = {{"Manufacturer_Edit_IS", "1.2272E-0015"},
                                                        {"Manufacturer_Edit_NF", "1.0088"},
                                                        {"Manufacturer_Edit_RE", "0.4822"},
                                                        {"Manufacturer_Edit_IKF_1", "0.0510"}};
  for (auto& [box, text] : page16) s.Expect(box + std::string(".Text"), text);
  s.Snap("page16.png").Next().Page(17);
  const std::pair<const char*, const char*> page17[] = {{"Manufacturer_Edit_BF", "148.0342"},
                                                        {"Manufacturer_Edit_NE", "1.8602"},
                                                        {"Manufacturer_Edit_ISE", "2.9941E-0013"}};
  for (auto& [box, text] : page17) s.Expect(box + std::string(".Text"), text);
  s.Snap("page17.png");
  // Page 17's IKF is page 16's too.
  s.Click("Manufacturer_Edit_IKF_2").Line("key End Backspace").Line("type 2").Line("key Enter");
  s.Expect("Manufacturer_Edit_IKF_1.Text", "0.0512");
  // The Early voltage is the collector current over the output admittance: 10e-3 / 25e-6 = 400,
  // the VAF in the card.
  s.Next().Page(18).TypeInto("Mft_Edit_VAF_IC", "10mA").TypeInto("Mft_Edit_VAF_hOE", "25u").Snap("page18.png");
  s.Next().Page(19).Expect("Mft_Edit_VAF_IC.Text", "10E-3").Expect("Mft_Edit_VAF_hOE.Text", "25E-6");
  // The three junctions take the same six rows; an edited exponent moves the
  // calculated curve off the data, and Restore brings the fit back.
  const char* junctions[][5] = {{"BE_Cap_TreeList", "Edit_CJE", "Edit_VJE", "Edit_MJE", "btn_P20_RestoreBECap"},
                                {"BC_Cap_TreeList", "Edit_CJC", "Edit_VJC", "Edit_MJC", "btn_P22_RestoreBCCap"},
                                {"CS_Cap_TreeList", "Edit_CJS", "Edit_VJS", "Edit_MJS", "btn_P24_RestoreCSCap"}};
  // Each turn starts on a table page and ends by leaving its result page: 19 and 20 for j = 0, 21
  // and 22 for j = 1, 23 and 24 for j = 2.
  for (int j = 0; j < 3; ++j) {
    const std::string page = std::to_string(20 + 2 * j);
    s.Rows(junctions[j][0], kSixCapacitanceRows).Snap("page" + std::to_string(19 + 2 * j) + ".png");
    s.Next().Page(20 + 2 * j);
    s.Expect(junctions[j][1] + std::string(".Text"), "2.0002E-0012");
    s.Expect(junctions[j][2] + std::string(".Text"), "0.7500");
    s.Expect(junctions[j][3] + std::string(".Text"), "0.3300");
    // Three backspaces cut 0.3300 to 0.3, and the typed 6 makes it 0.36.
    s.Click(junctions[j][3]).Line("key End Backspace Backspace Backspace").Line("type 6").Line("key Enter");
    // The snapshot is taken before Restore, while the exponent is still 0.36 and the two curves
    // lie apart. After it, one curve could cover the other and the search for red and green would
    // fail.
    s.Snap("page" + page + ".png").Click(junctions[j][4]).Expect(junctions[j][3] + std::string(".Text"), "0.3300");
    s.Next();
  }
  s.Page(26).Snap("page26.png").Next().Page(27).Click("WizardFinish");
  const RunResult r = RunWizardScript(dir, s.Text(), "Result=True|Path=" + (dir / "Q2").string());
  EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
  const std::string model = (dir / "Q2.MDL").string();
  EXPECT_NE(r.out.find("Result=|Name=Q2|,|Description=|,|FileLocation=" + model + "|"), std::string::npos) << r.out;
  bool crlf = false;
  const std::vector<std::string> lines = ReadLines(model, crlf);
  auto card = std::find(lines.begin(), lines.end(), ".MODEL Q2 NPN");
  ASSERT_NE(card, lines.end());
  // The order follows the pages. IKF keeps its edit, since it was not restored, while the three
  // exponents are back at 0.3300.
  const std::vector<std::string> expected = {".MODEL Q2 NPN",           "+(",
                                             "+     IS = 1.2272E-0015", "+     NF = 1.0088",
                                             "+     RE = 0.4822",       "+    IKF = 0.0512",
                                             "+     BF = 148.0342",     "+     NE = 1.8602",
                                             "+    ISE = 2.9941E-0013", "+    VAF = 400.0000",
                                             "+    CJE = 2.0002E-0012", "+    VJE = 0.7500",
                                             "+    MJE = 0.3300",       "+    CJC = 2.0002E-0012",
                                             "+    VJC = 0.7500",       "+    MJC = 0.3300",
                                             "+    CJS = 2.0002E-0012", "+    VJS = 0.7500",
                                             "+    MJS = 0.3300",       "+)"};
  EXPECT_EQ(std::vector<std::string>(card, std::min(lines.end(), card + long(expected.size()))), expected);
  for (const char* page : {"page0", "page4", "page14", "page15", "page16", "page17", "page18", "page19", "page20",
                           "page21", "page22", "page23", "page24"})
    ExpectControlsInsidePage(dir / (std::string(page) + ".png.txt"));
  ExpectSeriesColoursInPlot(dir, "page16", "Chart6", {kMaroon, kRed});
  ExpectSeriesColoursInPlot(dir, "page17", "Chart7", {kMaroon, kRed});
  ExpectSeriesColoursInPlot(dir, "page20", "Chart3", {kRed, kGreen});
  ExpectSeriesColoursInPlot(dir, "page22", "Chart4", {kRed, kGreen});
  ExpectSeriesColoursInPlot(dir, "page24", "Chart5", {kRed, kGreen});
}

TEST(QuillonScript, PageOrderFollowsTheGroupsAndTheChecksRefuseBadEntries) {
  const fs::path dir = FreshTestFolder("quillon_order");
  TMeasured data;
  TQuillonScript s;
  // The hyphen brings a message and the space does not, yet both are gone from the name. The
  // wizard stays on page 2 until Next is clicked again with the corrected text.
  s.Line("wizard Transistor BJT").Next().Page(2).Line("type Q 2N-3904").Next();
  s.Box("information", "Cannot use illegal character \"-\" in the model name. The illegal character has been removed.");
  // Page 3 is left with its choice untouched and leads to page 5, so measured data is the default.
  s.Expect("Edit_ModelName.Text", "Q2N3904").Next().Page(3).Next().Page(5);
  s.Next().Box("information", "Select the characterisitics of the device you wish to model.").Page(5);
  s.Click("WizardBack").Page(3).Next().Page(5);
  // Select All checks and locks every group; cleared, it frees them again.
  s.Click("Measure_SelectAllCheckBox").Expect("Measure_Model_CS_Cap.Checked", "True");
  s.Expect("Measure_Model_CS_Cap.Enabled", "False").Click("Measure_SelectAllCheckBox");
  s.Expect("Measure_Model_CS_Cap.Checked", "False").Expect("Measure_Model_CS_Cap.Enabled", "True");
  // Reverse DC alone: 6, 7, 9, 11 and 13, the run on leaving 11.
  s.Click("Model_Reverse_DC").Next().Page(6).Rows("RC_TreeList", data.re.Rows).Next().Page(7);
  s.Rows("RE_TreeList", data.rc.Rows).Next().Page(9).Rows("Reverse_TreeList", data.gummel.Rows).Next().Page(11);
  s.TypeInto("VAR_Vbe_01", "1").Rows("VAR1_TreeList", data.early1.Rows);
  s.Click("RB_VAR2").TypeInto("VAR_Vbe_02", "5").Rows("VAR2_TreeList", data.early2.Rows).Next().Page(13);
  s.Expect("Edit_BR.Text", "145.8098").Expect("Edit_VAR.Text", "59.8102").Expect("Edit_RC2.Text", "0.5151");
  s.Snap("page13.png").Next().Page(26);
  // Back down to page 5, and both directions: one run, on leaving page 11.
  for (int page : {13, 11, 9, 7, 6, 5}) s.Click("WizardBack").Page(page);
  // The tables on pages 6, 7 and 9 are left as they were typed earlier, and Next accepts them, so
  // going back must not have cleared them.
  s.Click("Model_Forward_DC").Next().Page(6).Next().Page(7).Next().Page(8);
  s.Rows("Fwd_TreeList", data.gummel.Rows).Next().Page(9).Next().Page(10);
  s.TypeInto("VAF_Vbc_01", "1").Rows("VAF1_TreeList", data.early1.Rows);
  s.Click("RB_VAF2").TypeInto("VAF_Vbc_02", "1").Rows("VAF2_TreeList", data.early2.Rows);
  s.Next().Box("information", "Vbc values cannot be equal. Please enter another value.").Page(10);
  // Clear Fields empties only the chosen table and its voltage.
  s.Line("confirm yes").Click("btn_P10_ClearButton");
  s.Box("confirmation", "Are you sure you want to clear the fields?");
  // Only the contents go: the grid keeps its 14 rows.
  s.Expect("VAF2_TreeList.FilledRows", "").Expect("VAF2_TreeList.RowCount", "14").Expect("VAF_Vbc_02.Text", "");
  std::string table1;
  // FilledRows lists the rows with a comma between cells and a semicolon between rows, as in
  // "1,2;3,4".
  for (const auto& row : data.early1.Rows) table1 += (table1.empty() ? "" : ";") + row[0] + "," + row[1];
  s.Expect("VAF1_TreeList.FilledRows", table1).Expect("VAF_Vbc_01.Text", "1");
  s.TypeInto("VAF_Vbc_02", "5").Rows("VAF2_TreeList", data.early2.Rows).Next().Page(11);
  // BF is still empty on page 11, which shows that leaving page 10 did not start a run this time.
  // With both directions chosen, the extraction waits until the reverse tables are complete.
  s.Expect("Edit_BF.Text", "").Next().Page(12).Expect("Edit_BF.Text", "145.8098");
  s.Snap("page12.png").Next().Page(13).Click("WizardCancel").Line("echo closed");
  const RunResult r = RunWizardScript(dir, s.Text(), "Result=False");
  EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
  // A cancelled wizard gives back an empty result, and the echo comes straight after it.
  EXPECT_NE(r.out.find("Result=\nclosed"), std::string::npos) << r.out;
  ExpectControlsInsidePage(dir / "page13.png.txt");
  ExpectSeriesColoursInPlot(dir, "page13", "Chart2", {kMaroon, kRed, kBlue, kGreen});
  ExpectSeriesColoursInPlot(dir, "page12", "Chart1", {kMaroon, kRed, kBlue, kGreen});
}

TEST(QuillonScript, OnlyTheDataSheetEarlyVoltageGivesACardOfVafAlone) {
  const fs::path dir = FreshTestFolder("quillon_vaf");
  TQuillonScript s;
  s.Line("wizard Transistor BJT").Next().Line("type Q3").Next().Click("rb_ManufacturerData").Next().Page(4);
  // The zero current is refused although the admittance beside it is valid, and the wizard stays
  // on page 18.
  s.Click("Vendor_Model_VAF").Next().Page(18).TypeInto("Mft_Edit_VAF_IC", "0").TypeInto("Mft_Edit_VAF_hOE", "25u");
  s.Next().Box("information", "Enter a value greater than zero.").Page(18);
  // Backspace removes the refused 0 before the new value goes in. Page 18 leads straight to 26, as
  // no other group is chosen.
  s.Click("Mft_Edit_VAF_IC").Line("key End Backspace").Line("type 10mA").Next().Page(26).Next().Page(27);
  s.Click("WizardBack").Page(26).Click("WizardBack").Page(18).Click("WizardBack").Page(4);
  // The second way down retypes nothing, so the name, the group and both entries must survive
  // going back. The card must also hold VAF just once after passing page 18 twice.
  s.Click("WizardBack").Page(3).Next().Page(4).Next().Page(18).Next().Page(26).Next().Page(27).Click("WizardFinish");
  const RunResult r = RunWizardScript(dir, s.Text(), "Result=True|Path=" + (dir / "Q3").string());
  EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
  bool crlf = false;
  const std::vector<std::string> lines = ReadLines(dir / "Q3.MDL", crlf);
  auto card = std::find(lines.begin(), lines.end(), ".MODEL Q3 NPN");
  ASSERT_NE(card, lines.end());
  EXPECT_EQ(std::vector<std::string>(card, std::min(lines.end(), card + 4)),
            (std::vector<std::string>{".MODEL Q3 NPN", "+(", "+    VAF = 400.0000", "+)"}));
}

TEST(QuillonScript, AnExistingComponentGetsThePinMapOfItsPinNamesAndTheNoticeOnlyWhenLinked) {
  for (const bool library : {true, false}) {
    SCOPED_TRACE(library ? "with the library open" : "without a library");
    const fs::path dir = FreshTestFolder(library ? "quillon_existing" : "quillon_nolibrary");
    // The file is written in both passes, but the second does not open it. Reading it back then
    // shows that the wizard left it untouched.
    std::ofstream(dir / "Parts.SchLib", std::ios::binary)
        << "Component\nLibReference=Q9\nDesignator=Q?\n"
           "Pin\nName=Base\nDesignator=2\nPin\nName=Collector\nDesignator=1\n"
           "Pin\nName=Emitter\nDesignator=3\nPin\nName=Case\nDesignator=4\n";
    TQuillonScript s;
    if (library) s.Line("open SchLib Parts.SchLib");
    s.Line("run SIM:RunPellarModelWizard").Line("key Alt+N");
    s.Line("select TKestraWizardDialog/ListBox_Wizards \"Bipolar Junction Transistor\"").Line("key Alt+N").Page(1);
    s.Click("rbAddToExistingComponent");
    // With the library open, the boxes are already filled with its name and its component.
    if (library) s.Expect("Edit_SchLib.Text", "Parts.SchLib").Expect("Edit_CompName.Text", "Q9");
    s.Next().Line("type Q9").Next().Click("rb_ManufacturerData").Next().Click("Vendor_Model_VAF").Next().Page(18);
    s.TypeInto("Mft_Edit_VAF_IC", "1m").TypeInto("Mft_Edit_VAF_hOE", "10u").Next().Page(26).Next().Page(27);
    s.Click("WizardFinish");
    // The notice belongs to the linked case alone. The save has to follow it, or the file would
    // still lack the pin map when read below.
    if (library) s.Box("information", "You now need to check the pin mapping.").Line("save Parts.SchLib");
    s.Line("echo finished");
    const RunResult r = RunWizardScript(dir, s.Text(), "Result=True|Path=" + (dir / "Q9").string());
    EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
    EXPECT_TRUE(fs::exists(dir / "Q9.MDL"));
    const std::vector<TSchBlock> q9 = ComponentBlocks(ReadSchBlocks(dir / "Parts.SchLib"), "Q9");
    std::string portMap = "none";
    for (const TSchBlock& b : q9)
      if (b.kind == "Implementation") portMap = b.fields.at("PortMap");
    // The fourth pin, Case, is tied to node 3, the emitter's, which gives the extra pair (4:3).
    // Without a library no link is made and "none" remains.
    EXPECT_EQ(portMap, library ? "(1:1),(2:2),(3:3),(4:3)" : "none");
    // The trace is searched in both passes, since the script itself does not look for the box in
    // the pass without a library.
    EXPECT_EQ(r.trace.find("You now need to check the pin mapping.") != std::string::npos, library);
  }
}

}  // namespace quillon_script_tests
