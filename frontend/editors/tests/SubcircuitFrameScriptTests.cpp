// General / Spice Subcircuit through the host: a model file chosen with
// Browse selects the frame, its labels line types each row's editor, the
// cells are edited with the script's cell verb, and OK stores the values
// and the frame's template in the sheet; a value with a blank keeps the
// dialog open, and spin bounds written high first are taken the other way.
#include <array>
#include <sstream>
#include "FrameScriptFixture.h"

namespace frame_script {
namespace {
class SubcircuitFrameScript : public FrameScript {
protected:
  static constexpr const char* kAmp =
      "* amplifier\n.SUBCKT AMP 1 2 3 PARAMS: GAIN=10 RIN=1MEG\n+ ROUT=50\n"
      "*#LABELS ,Gain:INTEGER,Input:LIST:1k|1MEG,Output\nR1 1 2 1k\n.ENDS\n";
  static std::string Frame(const std::string& control) {
    return In("ParameterisedSubcircuitImplEditorFrame/" + control);
  }
  // Chooses the model with Browse on a component and shows the parameters;
  // the file is named after the model, where location "Any" finds it.
  std::string Browse(const std::string& designator, const std::string& model, const std::string& file) {
    return "answer Dialog:ModelBrowser Result=True|Name=" + model + "|Path=" + (dir_ / file).string() +
           "\nedit-model sheet.SchDoc " + designator + "\nclick " + In("Button_BrowseModel") + "\nselect " +
           In("TabControl_Main") + " Parameters\n";
  }
  static std::string Cell(int row, int column, const std::string& text) {
    return "cell " + Frame("ParametersTreeList") + " " + std::to_string(row) + " " + std::to_string(column) + " \"" +
           text + "\"\n";
  }
  static std::string Rows(const std::string& texts) {
    return "expect " + Frame("ParametersTreeList") + ".RowTexts \"" + texts + "\"\n";
  }
  // A shown control's screen rectangle (left, top, right, bottom) in a snap's list.
  std::array<int, 4> SnapRect(const std::string& png, const std::string& name) {
    std::istringstream lines(Read(png + ".txt"));
    std::array<int, 4> r{};
    for (std::string line, n, cls; std::getline(lines, line);)
      if (line.rfind(name + " ", 0) == 0 && line.find(" visible ") != std::string::npos) {
        char comma = 0;
        std::istringstream(line) >> n >> cls >> r[0] >> comma >> r[1] >> comma >> r[2] >> comma >> r[3];
        break;
      }
    return r;
  }
};
}  // namespace

TEST_F(SubcircuitFrameScript, BrowseSelectsTheFrameWhoseRowsTheLabelsType) {
  Write("SIM/AMP.ckt", kAmp);
  RunResult r = Run(
      Browse("X1", "AMP", "SIM/AMP.ckt") + "expect " + std::string(kDialog) +
      ".Caption \" Sim Model - General / Spice Subcircuit\"\n" + Rows("Gain,,False;Input,,False;Output,,False") +
      // The spin edit takes digits only; the pick list offers the choices.
      Cell(0, 1, "12x") + "click " + Frame("ParametersTreeList[0,1]") + "\nsnap " + std::string(kDialog) +
      " spin.png\nkey Escape\nclick " + Frame("ParametersTreeList[1,1]") + "\nsnap " + std::string(kDialog) +
      " pick.png\nkey Escape\n" + Cell(1, 1, "1MEG") + Cell(2, 1, "75") + Cell(2, 2, "") +
      Rows("Gain,12,False;Input,1MEG,False;Output,75,True") + "snap " + std::string(kDialog) +
      " subcircuit.png\n" + ExpectPreview("\"X1 1 2 3 AMP PARAMS: GAIN=12 RIN=1MEG ROUT=75 \"") + Ok());
  Keep("pick.png");
  Keep("spin.png");
  Keep("subcircuit.png");
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  const std::string sheet = Read("sheet.SchDoc");
  for (const std::string& stored :
       {Stored("Netlist", "@DESIGNATOR %1 %2 %3 @MODEL #|PARAMS:| ?GAIN|GAIN=@GAIN| ?RIN|RIN=@RIN| ?ROUT|ROUT=@ROUT| "),
        Stored("Spice Prefix", "X"), Stored("Kind", "General"), Stored("SubKind", "Spice Subcircuit"),
        Stored("GAIN", "12"), Stored("RIN", "1MEG"), Stored("ROUT", "75")})
    EXPECT_NE(sheet.find(stored), std::string::npos) << stored << sheet;
  // The table fills the frame's page below its top margin.
  const auto table = SnapRect("subcircuit.png", "ParametersTreeList");
  const auto page = SnapRect("subcircuit.png", "ParameterisedSubcircuitImplEditorFrame");
  EXPECT_EQ(table[0] - page[0], 14);
  EXPECT_EQ(table[1] - page[1], 20);
  EXPECT_EQ(page[2] - table[2], 14);
  EXPECT_EQ(page[3] - table[3], 20);
}

// Faults kept from the sheet: a value with a blank is refused by OK with the
// frame in front, where a netlist entry would lose part of it; a spin whose
// label gives its bounds high first takes them the other way round.
TEST_F(SubcircuitFrameScript, BlanksAreRefusedReversedBoundsSwappedAndChecksStoreBits) {
  Write("SIM/AMP.ckt", kAmp);
  Write("SIM/STAGE.ckt", ".SUBCKT STAGE 1 2 PARAMS: N=1 BYPASS=0\n*#LABELS ,Stages:INTEGER:8|1,Bypass:BOOL\n.ENDS\n");
  struct Case {
    std::string designator, model, steps, rows, box;
    std::vector<std::string> stored;
  } cases[] = {
      {"X1", "AMP", Cell(2, 1, "7 5"), "Gain,,False;Input,,False;Output,7 5,False", "7 5 is not a valid value!", {}},
      {"X1", "AMP", Cell(1, 1, "1 k"), "Gain,,False;Input,1 k,False;Output,,False", "1 k is not a valid value!", {}},
      {"X2", "STAGE", Cell(0, 1, "99") + Cell(1, 1, ""), "Stages,8,False;Bypass,1,False", "",
       {Stored("N", "8"), Stored("BYPASS", "1")}},
      // The runs share the sheet: this one opens with 8 and 1 stored.
      {"X2", "STAGE", Cell(0, 1, "0") + Cell(1, 1, ""), "Stages,1,False;Bypass,0,False", "",
       {Stored("N", "1"), Stored("BYPASS", "0")}},
  };
  for (const Case& c : cases) {
    const std::string before = Read("sheet.SchDoc");
    std::string script = Browse(c.designator, c.model, "SIM/" + c.model + ".ckt") + c.steps + Rows(c.rows) + Ok();
    if (!c.box.empty())
      script += "expect-box error \"" + c.box + "\"\nexpect " + In("TabControl_Main") +
                ".ActivePage TabSheet_Parameters\nclick " + In("Button_Cancel") + "\n";
    RunResult r = Run(script);
    ASSERT_EQ(r.code, 0) << c.rows << "\n" << r.out << r.trace;
    const std::string sheet = Read("sheet.SchDoc");
    if (!c.box.empty()) {
      EXPECT_EQ(sheet, before) << c.rows;
    }
    for (const std::string& stored : c.stored) EXPECT_NE(sheet.find(stored), std::string::npos) << stored << sheet;
  }
}

// A model file's .MODEL line chooses the kind its device type names.
TEST_F(SubcircuitFrameScript, BrowseOnAModelLineSelectsItsDeviceFrame) {
  Write("SIM/QX.mdl", ".MODEL QX NPN(BF=100)\n");
  RunResult r = Run(Browse("Q1", "QX", "SIM/QX.mdl") + "expect " + std::string(kDialog) +
                    ".Caption \" Sim Model - Transistor / BJT\"\n" +
                    ExpectPreview("\"Q1 1 2 3 QX  \"") + Ok());
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  EXPECT_NE(Read("sheet.SchDoc").find(Stored("SubKind", "BJT")), std::string::npos);
}
}  // namespace frame_script
