// The switch, transmission-line, semiconductor and SIMetrix frames through
// the whole road: the Sim Model dialog over the frames' test sheet, driven by
// the script verbs, its Netlist Preview read, the sheet file read back.
#include <algorithm>
#include <cstdio>
#include "FrameScriptFixture.h"

namespace device_frames_script {
using namespace frame_script;

struct TBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};
// A shown control's rectangle in a snap's listing ("NAME CLASS L,T,R,B visible ...");
// the hidden frames of subkinds shown before list the same names.
TBox SnapBox(const std::string& listing, const std::string& name) {
  TBox b;
  for (size_t at = listing.find("\n" + name + " "); at != std::string::npos;
       at = listing.find("\n" + name + " ", at + 1)) {
    const std::string line = listing.substr(at + 1, listing.find('\n', at + 1) - at - 1);
    if (line.find(" visible ") == std::string::npos) continue;
    const size_t rect = line.find(' ', line.find(' ') + 1) + 1;
    std::sscanf(line.c_str() + rect, "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom);
    break;
  }
  return b;
}
// The controls stand wholly inside the frame's holder: nothing is cut off. A
// check box without caption needs room for its box only.
void ExpectInside(const std::string& listing, std::initializer_list<const char*> names) {
  const TBox holder = SnapBox(listing, "Panel_EditorHolder");
  ASSERT_GT(holder.right, holder.left) << listing;
  for (const char* name : names) {
    TBox b = SnapBox(listing, name);
    if (std::string(name).rfind("CheckBox_", 0) == 0) b.right = std::min(b.right, b.left + 13);
    EXPECT_GT(b.right, b.left) << name;
    EXPECT_TRUE(b.left >= holder.left && b.top >= holder.top && b.right <= holder.right && b.bottom <= holder.bottom)
        << name << " " << b.left << "," << b.top << "," << b.right << "," << b.bottom << " in " << holder.left << ","
        << holder.top << "," << holder.right << "," << holder.bottom;
  }
}

class DeviceFramesScript : public FrameScript {
protected:
  void SetUp() override {
    FrameScript::SetUp();
    for (const char* model : {"QMOD NPN", "NMOD NMOS", "DMOD D"})
      Write("SIM/" + std::string(model).substr(0, 4) + ".mdl", ".MODEL " + std::string(model) + "\n");
    Write("SIM/SIMetrix_ELEC_CAP_L13.lb",
          "* electrolytic capacitor, three levels\n.SUBCKT SIMetrix_ELEC_CAP_L13 1 2 PARAMS: CC=1u IC=0 USEIC=0\n"
          "+ LEVEL=1 RSH_CC=1G RESR=0.1 LESL=1n\nC1 1 2 {CC}\n.ENDS\n");
  }
  static std::string Model(const std::string& name) {
    return "select " + In("TabControl_Main") + " \"Model Kind\"\nclick " + In("Edit_ModelName") + "\ntype " + name +
           "\nselect " + In("TabControl_Main") + " Parameters\n";
  }
  // Shows another kind and subkind in the open dialog.
  static std::string Choose(const std::string& kind, const std::string& subKind) {
    return "select " + In("TabControl_Main") + " \"Model Kind\"\n" +
           Open("", kind, subKind).substr(std::string("edit-model sheet.SchDoc \n").size());
  }
  // Replaces what an edit shows: the edits take no Ctrl+A, so the old text
  // (short in these tests) is taken back from its end.
  static std::string Retype(const std::string& frame, const std::string& control, const std::string& text) {
    std::string keys = "key End";
    for (int i = 0; i < 12; ++i) keys += " Backspace";
    return "click " + In(frame + "/" + control) + "\n" + keys + "\n" + (text.empty() ? "" : "type " + text + "\n");
  }
  // The preview is built when its tab is chosen: the template tab first, so
  // a second look is built again.
  static std::string Preview(const std::string& text) {
    return "select " + In("TabSet_CommonInfo") + " \"Netlist Template\"\n" + ExpectPreview(text);
  }
};

TEST_F(DeviceFramesScript, BjtPreviewAndStoredTemplate) {
  const std::string f = "BJTImplEditorFrame";
  RunResult r = Run(Open("Q1", "Transistor", "BJT") + Model("QMOD") + Type(f, "Edit_AreaFactor", "2") +
                    Preview("\"Q1 1 2 3 QMOD 2  \"") + "select " + In(f + "/ComboBox_StartCondition") +
                    " OFF\n" + Type(f, "Edit_InitialBEVoltage", "0.7") + Type(f, "Edit_InitialCEVoltage", "5") +
                    Preview("\"Q1 1 2 3 QMOD 2 OFF IC=0.7, 5 \"") + Ok());
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  const std::string sheet = Read("sheet.SchDoc");
  EXPECT_NE(sheet.find(Stored("Netlist", "@DESIGNATOR %1 %2 %3 @MODEL &\"AREA FACTOR\" &\"STARTING CONDITION\" "
                                         "?\"INITIAL B-E VOLTAGE\"|IC=@\"INITIAL B-E VOLTAGE\", @\"INITIAL C-E "
                                         "VOLTAGE\"| ?TEMPERATURE|TEMP=@TEMPERATURE|")),
            std::string::npos)
      << sheet;
  EXPECT_NE(sheet.find(Stored("Starting Condition", "OFF")), std::string::npos) << sheet;
}

TEST_F(DeviceFramesScript, MosfetTwoColumnsPreview) {
  const std::string f = "MOSFETImplEditorFrame";
  RunResult r = Run(Open("M1", "Transistor", "MOSFET") + Model("NMOD") + Type(f, "Edit_Length", "1u") +
                    Type(f, "Edit_Width", "10u") + "snap " + kDialog + " mosfet.png\n" +
                    Preview("\"M1 D G S S NMOD L=1u W=10u  \"") + Ok());
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  Keep("mosfet.png");
  ExpectInside(Read("mosfet.png.txt"), {"Label_ComponentParameter1", "Label_ComponentParameter2", "CheckBox_Temperature",
                                        "Label_InitialVDS", "ComboBox_StartCondition"});
  const std::string sheet = Read("sheet.SchDoc");
  for (const std::string& stored : {Stored("Length", "1u"), Stored("Width", "10u"), Stored("Spice Prefix", "M")})
    EXPECT_NE(sheet.find(stored), std::string::npos) << stored << sheet;
}

// Given by its delay, or by a frequency and a normalised length.
TEST_F(DeviceFramesScript, LosslessLineByDelayOrByFrequency) {
  const std::string f = "LosslessTxLineImplEditorFrame";
  RunResult r = Run(Open("T1", "Transmission Line", "Lossless") + Type(f, "Edit_CharImp", "50") +
                    Type(f, "Edit_TranDelay", "1n") + "snap " + kDialog + " lossless.png\n" +
                    Preview("\"T1 1 GND 2 GND Z0=50 TD=1n \"") + Retype(f, "Edit_TranDelay", "") + "expect " + In(f + "/Edit_TranDelay") + ".Text \"\"\n" +
                    Type(f, "Edit_Frequency", "100MEG") + Type(f, "Edit_NormLength", "0.25") +
                    Preview("\"T1 1 GND 2 GND Z0=50 F=100MEG NL=0.25 \"") + Ok());
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  Keep("lossless.png");
  ExpectInside(Read("lossless.png.txt"), {"GroupBox_InitialConditions", "Edit_Current2", "Label_Or", "CheckBox_NormLength"});
  const std::string sheet = Read("sheet.SchDoc");
  EXPECT_NE(sheet.find(Stored("Netlist",
                              "@DESIGNATOR %1 %2 %3 %4 Z0=@\"CHAR. IMPEDANCE\" ?\"TRANSMISSION DELAY\"/TD=@\"TRANSMISSION "
                              "DELAY\"//F=@FREQUENCY ?\"NORMALISED LENGTH\"|NL=@\"NORMALISED LENGTH\"|/ ?\"INITIAL "
                              "VOLTAGE 1\"|IC=@\"INITIAL VOLTAGE 1\", @\"INITIAL CURRENT 1\", @\"INITIAL VOLTAGE 2\", "
                              "@\"INITIAL CURRENT 2\"|")),
            std::string::npos)
      << sheet;
  EXPECT_NE(sheet.find(Stored("Normalised Length", "0.25")), std::string::npos) << sheet;
}

// The diode's OFF stays while another subkind is shown and the diode again.
TEST_F(DeviceFramesScript, DiodeOffSurvivesSwitchingSubkinds) {
  const std::string f = "DiodeImplEditorFrame";
  RunResult r = Run(Open("D1", "General", "Diode") + Model("DMOD") + "select " + In(f + "/ComboBox_StartCondition") +
                    " OFF\n" + Choose("General", "Capacitor") + Choose("General", "Diode") + "expect " +
                    In(f + "/ComboBox_StartCondition") + ".ItemIndex 1\n" + Preview("\"D1 A GND DMOD OFF  \"") + Ok());
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  const std::string sheet = Read("sheet.SchDoc");
  for (const std::string& stored : {Stored("Starting Condition", "OFF"), Stored("SubKind", "Diode")})
    EXPECT_NE(sheet.find(stored), std::string::npos) << stored << sheet;
}

// The level enables the series parts; no initial voltage stores USEIC 0.
// The model is named first: the subcircuit frame is chosen by its name.
TEST_F(DeviceFramesScript, ElectrolyticLevelRuleAndUseic) {
  const std::string f = "SIMetrixElectrolyticCapacitorL13ImplEditorFrame";
  auto enabled = [&](bool resistance, bool inductance) {
    return "expect " + In(f + "/Edit_SeriesResistance") + ".Enabled " + (resistance ? "True" : "False") +
           "\nexpect " + In(f + "/Edit_SeriesInductance") + ".Enabled " + (inductance ? "True" : "False") + "\n";
  };
  RunResult r = Run(Open("X2", "General", "Diode") + Model("SIMetrix_ELEC_CAP_L13") +
                    Choose("General", "Spice Subcircuit") +
                    Type(f, "Edit_Value", "470u") + Type(f, "Edit_InitialVoltage", "2") + Retype(f, "Edit_Level", "1") +
                    enabled(false, false) + Retype(f, "Edit_Level", "2") + enabled(true, false) +
                    Retype(f, "Edit_Level", "3") + enabled(true, true) + "snap " + kDialog + " electrolytic.png\n" +
                    Preview("\"X2 1 2 SIMetrix_ELEC_CAP_L13 PARAMS: CC=470u IC=2 USEIC=1 LEVEL=3    \"") +
                    Retype(f, "Edit_InitialVoltage", "") + Ok());
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  Keep("electrolytic.png");
  const std::string sheet = Read("sheet.SchDoc");
  for (const std::string& stored : {Stored("USEIC", "0"), Stored("LEVEL", "3"), Stored("CC", "470u"),
                                    Stored("Netlist", "@DESIGNATOR %1 %2 @MODEL #|PARAMS:| ?CC|CC=@CC| ?IC|IC=@IC| "
                                                      "?USEIC|USEIC=@USEIC| ?LEVEL|LEVEL=@LEVEL| ?RSH_CC|RSH_CC=@RSH_CC| "
                                                      "?RESR|RESR=@RESR| ?LESL|LESL=@LESL| ")})
    EXPECT_NE(sheet.find(stored), std::string::npos) << stored << sheet;
}
}  // namespace device_frames_script
