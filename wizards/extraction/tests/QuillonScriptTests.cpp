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

#include "BJTMeasuredData.h"
#include "HostRunFixture.h"

namespace fs = std::filesystem;

namespace quillon_script_tests {
namespace {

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
  TQuillonScript& Page(int page) {
    return Line("expect " + std::string(kWin) + "/XPPageControl1.ActivePage P" + std::to_string(page));
  }
  TQuillonScript& Expect(const std::string& control, const std::string& value) {
    return Line("expect " + std::string(kWin) + "/" + control + " " + value);
  }
  TQuillonScript& Box(const std::string& kind, const std::string& text) {
    return Line("expect-box " + kind + " " + text);
  }
  TQuillonScript& Snap(const std::string& file) { return Line("snap " + std::string(kWin) + " " + file); }
  TQuillonScript& TypeInto(const std::string& control, const std::string& text) {
    Click(control);
    return Line("type " + text);
  }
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

RunResult RunQuillon(const fs::path& dir, const std::string& script, const std::string& answer) {
  std::ofstream(dir / "quillon.script") << script;
  return RunHost("XDG_CONFIG_HOME=" + (dir / "config").string() + " " + HALVARD_PATH, dir,
                 "--plugin " + std::string(KESTRA_PATH) + " --answer \"Client:RunCommonDialog:" + answer +
                     "\" --script " + (dir / "quillon.script").string());
}

std::vector<std::string> ReadCrLfLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream is(file, std::ios::binary);
  for (std::string line; std::getline(is, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

struct TSnapEntry {
  std::string name;
  long left = 0, top = 0, right = 0, bottom = 0;
  bool visible = false;
};
std::vector<TSnapEntry> ReadSnapEntries(const fs::path& file) {
  std::vector<TSnapEntry> entries;
  std::ifstream is(file);
  for (std::string line; std::getline(is, line);) {
    std::istringstream s(line);
    std::string className, rect, visible;
    TSnapEntry e;
    s >> e.name >> className >> rect >> visible;
    std::sscanf(rect.c_str(), "%ld,%ld,%ld,%ld", &e.left, &e.top, &e.right, &e.bottom);
    e.visible = visible == "visible";
    entries.push_back(e);
  }
  return entries;
}

bool IsPageSheet(const std::string& name) {
  return name.size() > 1 && name[0] == 'P' && std::all_of(name.begin() + 1, name.end(), ::isdigit);
}

// Every named control shown on a page lies inside the page area.
void ExpectControlsInsidePage(const fs::path& snap) {
  ASSERT_TRUE(fs::exists(snap)) << snap;
  const std::vector<TSnapEntry> entries = ReadSnapEntries(snap);
  const TSnapEntry* host = nullptr;
  for (const TSnapEntry& e : entries)
    if (e.name == "XPPageControl1") host = &e;
  ASSERT_NE(host, nullptr);
  int checked = 0;
  for (const TSnapEntry& e : entries) {
    const bool pagePart = e.name != "XPPageControl1" && e.name.rfind("Wizard", 0) != 0 && e.name != "XPWizard1" &&
                          !IsPageSheet(e.name) && e.name != "TransistorWizardDialog";
    if (!e.visible || !pagePart || e.top < host->top - 1) continue;
    SCOPED_TRACE(snap.filename().string() + " " + e.name);
    ++checked;
    EXPECT_GE(e.left, host->left);
    EXPECT_LE(e.right, host->right);
    EXPECT_LE(e.bottom, host->bottom);
  }
  EXPECT_GT(checked, 0) << snap;
}

// The library's objects as written back: a block per object, its kind first.
struct TSchBlock {
  std::string kind;
  std::map<std::string, std::string> fields;
};
std::vector<TSchBlock> ComponentBlocks(const fs::path& file, const std::string& libRef) {
  std::vector<TSchBlock> all, out;
  std::ifstream is(file, std::ios::binary);
  for (std::string line; std::getline(is, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos) all.push_back({line, {}});
    else if (!all.empty()) all.back().fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  bool inside = false;
  for (const TSchBlock& b : all) {
    if (b.kind == "Component") inside = b.fields.count("LibReference") && b.fields.at("LibReference") == libRef;
    if (inside) out.push_back(b);
  }
  return out;
}

// The forward route's tables, typed through the grids.
void TypeMeasuredForward(TQuillonScript& s) {
  TMeasured data;
  s.Rows("RC_TreeList", data.rc.Rows).Snap("page6.png").Next().Page(7);
  s.Rows("RE_TreeList", data.re.Rows).Next().Page(8);
  s.Rows("Fwd_TreeList", data.gummel.Rows).Snap("page8.png").Next().Page(10);
  s.TypeInto("VAF_Vbc_01", "1").Rows("VAF1_TreeList", data.early1.Rows);
  s.Click("RB_VAF2").TypeInto("VAF_Vbc_02", "5").Rows("VAF2_TreeList", data.early2.Rows);
}

}  // namespace

TEST(QuillonScript, MeasuredForwardRouteThroughTheChooserAddsQ1ToTheLibrary) {
  const fs::path dir = FreshTestFolder("quillon_forward");
  std::ofstream(dir / "Sim.SchLib", std::ios::binary) << "Component\nLibReference=SW1\nDesignator=S?\n";
  TQuillonScript s;
  s.Line("open SchLib Sim.SchLib").Line("run SIM:RunPellarModelWizard").Line("key Alt+N");
  s.Line("select TKestraWizardDialog/ListBox_Wizards \"Bipolar Junction Transistor\"").Line("key Alt+N");
  s.Page(1).Snap("page1.png").Next().Page(2).Line("type Q1").Snap("page2.png").Next().Page(3).Snap("page3.png");
  s.Next().Page(5).Snap("page5.png").Click("Model_Forward_DC").Click("Measure_Model_TransitTime").Next().Page(6);
  TypeMeasuredForward(s);
  s.Snap("page10.png").Next().Page(12);
  const std::pair<const char*, const char*> boxes[] = {
      {"Edit_IS1", "1.0023E-0015"}, {"Edit_RE1", "0.5151"}, {"Edit_RC1", "2.0000"},  {"Edit_RB1", "4.6817"},
      {"Edit_BF", "145.8098"},      {"Edit_NF", "1.0001"},  {"Edit_VAF", "59.8102"}, {"Edit_IKF", "0.0530"},
      {"Edit_ISE", "1.9297E-0013"}, {"Edit_NE", "1.7950"}};
  for (auto& [box, text] : boxes) s.Expect(box + std::string(".Text"), text);
  s.Expect("Chart1.SeriesCount", "4").Snap("page12.png");
  s.Next().Page(25).Click("Model_TF").TypeInto("Edit_Frequency", "100Meg").Snap("page25.png");
  s.Next().Page(26).Expect("Edit_Frequency.Text", "100E+6").Snap("page26.png");
  s.Next().Page(27).Snap("page27.png").Click("WizardFinish").Line("save Sim.SchLib").Line("echo finished");
  const RunResult r = RunQuillon(dir, s.Text(), "Result=True|Path=" + (dir / "Q1").string());
  EXPECT_EQ(r.code, 0) << r.out << r.err << r.trace;
  EXPECT_NE(r.out.find("finished"), std::string::npos) << r.out;

  const std::vector<std::string> lines = ReadCrLfLines(dir / "Q1.MDL");
  auto card = std::find(lines.begin(), lines.end(), ".MODEL Q1 NPN");
  ASSERT_NE(card, lines.end());
  const std::vector<std::string> expected = {".MODEL Q1 NPN",
                                             "+(",
                                             "+     IS = 1.0023E-0015",
                                             "+     RE = 0.5151",
                                             "+     RC = 2.0000",
                                             "+     RB = 4.6817",
                                             "+     BF = 145.8098",
                                             "+     NF = 1.0001",
                                             "+    VAF = 59.8102",
                                             "+    IKF = 0.0530",
                                             "+    ISE = 1.9297E-0013",
                                             "+     NE = 1.7950",
                                             "+     TF = 1.59154943091895e-09",
                                             "+)"};
  EXPECT_EQ(std::vector<std::string>(card, std::min(lines.end(), card + long(expected.size()))), expected);
  EXPECT_EQ(lines.back(), "*       TF: Ideal forward transit time......................(Unit: Sec)");

  const std::vector<TSchBlock> q1 = ComponentBlocks(dir / "Sim.SchLib", "Q1");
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
  for (const char* page : {"page2", "page3", "page5", "page6", "page8", "page10", "page12", "page25", "page26"})
    ExpectControlsInsidePage(dir / (std::string(page) + ".png.txt"));
}

}  // namespace quillon_script_tests
