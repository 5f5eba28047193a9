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
// The shown controls of a snap's listing ("NAME CLASS L,T,R,B visible enabled "TEXT"")
// whose names begin with one of the prefixes; the hidden frames of subkinds
// shown before list the same names. A check box without caption needs room
// for its box only.
std::vector<std::pair<std::string, TBox>> Shown(const std::string& listing,
                                                std::initializer_list<const char*> prefixes) {
  std::vector<std::pair<std::string, TBox>> shown;
  for (size_t at = 0; at < listing.size();) {
    const size_t end = std::min(listing.find('\n', at), listing.size());
    const std::string line = listing.substr(at, end - at);
    at = end + 1;
    const std::string name = line.substr(0, line.find(' '));
    bool wanted = false;
    for (const char* prefix : prefixes) wanted = wanted || name.rfind(prefix, 0) == 0;
    if (!wanted || line.find(" visible ") == std::string::npos) continue;
    TBox b;
    const size_t rect = line.find(' ', line.find(' ') + 1) + 1;
    std::sscanf(line.c_str() + rect, "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom);
    if (name.rfind("CheckBox_", 0) == 0 && line.size() >= 3 && line.compare(line.size() - 3, 3, " \"\"") == 0)
      b.right = std::min(b.right, b.left + 13);
    shown.emplace_back(name, b);
  }
  return shown;
}
// The frame's rows, headings and group boxes stand wholly inside the
// frame's holder: nothing is cut off.
void ExpectFrameInside(const std::string& listing, const std::string& what) {
  const auto holder = Shown(listing, {"Panel_EditorHolder"});
  ASSERT_EQ(holder.size(), 1u) << listing;
  const TBox& h = holder[0].second;
  const auto shown = Shown(listing, {"Label_", "Edit_", "ComboBox_", "CheckBox_", "GroupBox_"});
  EXPECT_FALSE(shown.empty()) << what;
  for (const auto& [name, b] : shown)
    EXPECT_TRUE(b.right > b.left && b.left >= h.left && b.top >= h.top && b.right <= h.right && b.bottom <= h.bottom)
        << what << ": " << name << " " << b.left << "," << b.top << "," << b.right << "," << b.bottom << " in "
        << h.left << "," << h.top << "," << h.right << "," << h.bottom;
}

class DeviceFramesScript : public FrameScript {
protected:
  void SetUp() override {
    FrameScript::SetUp();
    for (const char* model : {"QMOD NPN", "NMOD NMOS", "DMOD D", "SMOD SW", "WMOD CSW", "UMOD URC"})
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

// Each frame's preview on the sheet's nets, the exact template and the
// values stored by OK.
TEST_F(DeviceFramesScript, PreviewsAndStoredTemplates) {
  struct Case {
    const char *designator, *kind, *subKind, *frame, *model;
    std::vector<std::pair<const char*, const char*>> values;  // control, text; a combo box is selected
    const char *preview, *netlist, *stored;
  } cases[] = {
      {"Q1", "Transistor", "BJT", "BJTImplEditorFrame", "QMOD",
       {{"Edit_AreaFactor", "2"}, {"ComboBox_StartCondition", "OFF"}, {"Edit_InitialBEVoltage", "0.7"},
        {"Edit_InitialCEVoltage", "5"}},
       "Q1 1 2 3 QMOD 2 OFF IC=0.7, 5 ",
       R"(@DESIGNATOR %1 %2 %3 @MODEL &"AREA FACTOR" &"STARTING CONDITION" ?"INITIAL B-E VOLTAGE"|IC=@"INITIAL B-E VOLTAGE", @"INITIAL C-E VOLTAGE"| ?TEMPERATURE|TEMP=@TEMPERATURE|)",
       "Initial C-E Voltage"},
      // Only the area: the empty starting condition takes the blank before it.
      {"Q1", "Transistor", "BJT", "BJTImplEditorFrame", "QMOD", {{"Edit_AreaFactor", "2"}}, "Q1 1 2 3 QMOD 2  ",
       nullptr, "Area Factor"},
      {"M1", "Transistor", "MOSFET", "MOSFETImplEditorFrame", "NMOD", {{"Edit_Length", "1u"}, {"Edit_Width", "10u"}},
       "M1 D G S S NMOD L=1u W=10u  ",
       R"(@DESIGNATOR %1 %2 %3 %3 @MODEL ?LENGTH|L=@LENGTH| ?WIDTH|W=@WIDTH| ?"DRAIN AREA"|AD=@"DRAIN AREA"| ?"SOURCE AREA"|AS=@"SOURCE AREA"| ?"DRAIN PERIMETER"|PD=@"DRAIN PERIMETER"| ?"SOURCE PERIMETER"|PS=@"SOURCE PERIMETER"| ?NRD|NRD=@NRD| ?NRS|NRS=@NRS| &"STARTING CONDITION" ?"INITIAL D-S VOLTAGE"|IC=@"INITIAL D-S VOLTAGE", @"INITIAL G-S VOLTAGE", @"INITIAL B-S VOLTAGE"| ?TEMPERATURE|TEMP=@TEMPERATURE|)",
       "Width"},
      {"S1", "Switch", "Voltage-Controlled", "VoltageControlledSwitchImplEditorFrame", "SMOD",
       {{"ComboBox_InitialCondition", "OFF"}}, "S1 2 0 1 0 SMOD OFF",
       R"(@DESIGNATOR %3 %4 %1 %2 @MODEL &"INITIAL CONDITION")", "Initial Condition"},
      {"S1", "Switch", "Current-Controlled", "CurrentControlledSwitchImplEditorFrame", "WMOD", {},
       nullptr,  // two lines: the expect verb reads one
       R"(V@DESIGNATOR %1 %2 0V\n@DESIGNATOR %3 %4 V@DESIGNATOR @MODEL &"INITIAL CONDITION")", nullptr},
      {"U1", "Transmission Line", "Uniform Distributed RC", "UniformDistributedRCImplEditorFrame", "UMOD",
       {{"Edit_Length", "1m"}, {"Edit_NumSegments", "10"}}, "U1 1 2 0 UMOD L=1m N=10",
       R"(@DESIGNATOR %1 %2 %3 @MODEL L=@LENGTH ?"NO. SEGMENTS"|N=@"NO. SEGMENTS"|)", "No. Segments"},
  };
  for (auto& c : cases) {
    std::string steps = Open(c.designator, c.kind, c.subKind) + Model(c.model);
    for (auto& [control, text] : c.values)
      steps += std::string(control).rfind("ComboBox_", 0) == 0
                   ? "select " + In(std::string(c.frame) + "/" + control) + " " + text + "\n"
                   : Type(c.frame, control, text);
    RunResult r = Run(steps + (c.preview ? Preview("\"" + std::string(c.preview) + "\"") : "") + Ok());
    EXPECT_EQ(r.code, 0) << c.subKind << "\n" << r.out << r.trace;
    const std::string sheet = Read("sheet.SchDoc");
    if (c.netlist) {
      EXPECT_NE(sheet.find(Stored("Netlist", c.netlist)), std::string::npos) << c.subKind << sheet;
    }
    if (c.stored) {
      EXPECT_NE(sheet.find(Stored(c.stored, c.values.back().second)), std::string::npos) << c.stored << sheet;
    }
    Write("sheet.SchDoc", FrameSheet());
  }
}

// Every device frame in the dialog at its first size: rows, headings and
// group box wholly inside the frame's holder.
TEST_F(DeviceFramesScript, EveryDeviceFrameFitsTheDialog) {
  struct Case {
    const char *kind, *subKind, *frame;
  } cases[] = {
      {"Switch", "Voltage-Controlled", "VoltageControlledSwitchImplEditorFrame"},
      {"Switch", "Current-Controlled", "CurrentControlledSwitchImplEditorFrame"},
      {"Transmission Line", "Lossless", "LosslessTxLineImplEditorFrame"},
      {"Transmission Line", "Uniform Distributed RC", "UniformDistributedRCImplEditorFrame"},
      {"General", "Diode", "DiodeImplEditorFrame"},
      {"Transistor", "BJT", "BJTImplEditorFrame"},
      {"Transistor", "JFET", "JFETImplEditorFrame"},
      {"Transistor", "MOSFET", "MOSFETImplEditorFrame"},
      {"Transistor", "MESFET", "MESFETImplEditorFrame"},
  };
  std::string steps = "edit-model sheet.SchDoc X1\n";
  for (auto& c : cases) steps += Choose(c.kind, c.subKind) + "snap " + kDialog + " " + c.frame + ".png\n";
  RunResult r = Run(steps + "click " + In("Button_Cancel") + "\n");
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  for (auto& c : cases) {
    Keep(std::string(c.frame) + ".png");
    ExpectFrameInside(Read(std::string(c.frame) + ".png.txt"), c.frame);
  }
}

// The device frames' labels and headings are written in the font of the
// other frames: each single line as tall as the resistor frame's label, as
// the snaps measure them.
TEST_F(DeviceFramesScript, DeviceFramesWriteInTheFontOfTheOthers) {
  const char* const frames[][2] = {{"General", "Resistor"},  // the measure
                                   {"Switch", "Voltage-Controlled"},
                                   {"Switch", "Current-Controlled"},
                                   {"Transmission Line", "Lossless"},
                                   {"Transmission Line", "Uniform Distributed RC"},
                                   {"General", "Diode"},
                                   {"Transistor", "BJT"},
                                   {"Transistor", "JFET"},
                                   {"Transistor", "MOSFET"},
                                   {"Transistor", "MESFET"}};
  std::string steps = "edit-model sheet.SchDoc X1\n";
  for (size_t i = 0; i < std::size(frames); ++i)
    steps += Choose(frames[i][0], frames[i][1]) + "snap " + kDialog + " font" + std::to_string(i) + ".png\n";
  RunResult r = Run(steps + "click " + In("Button_Cancel") + "\n");
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  const auto measure = Shown(Read("font0.png.txt"), {"Label_Resistance"});
  ASSERT_EQ(measure.size(), 1u);
  const int height = measure[0].second.bottom - measure[0].second.top;
  for (size_t i = 1; i < std::size(frames); ++i) {
    const auto labels = Shown(Read("font" + std::to_string(i) + ".png.txt"), {"Label_"});
    EXPECT_FALSE(labels.empty()) << frames[i][1];
    for (const auto& [name, b] : labels)
      EXPECT_EQ(b.bottom - b.top, height) << frames[i][1] << " " << name;
  }
}

// Given by its delay, or by a frequency and a normalised length.
TEST_F(DeviceFramesScript, LosslessLineByDelayOrByFrequency) {
  const std::string f = "LosslessTxLineImplEditorFrame";
  RunResult r = Run(Open("T1", "Transmission Line", "Lossless") + Type(f, "Edit_CharImp", "50") +
                    Type(f, "Edit_TranDelay", "1n") + "snap " + kDialog + " lossless.png\n" +
                    Preview("\"T1 1 0 2 0 Z0=50 TD=1n \"") + Retype(f, "Edit_TranDelay", "") + "expect " + In(f + "/Edit_TranDelay") + ".Text \"\"\n" +
                    Type(f, "Edit_Frequency", "100MEG") + Type(f, "Edit_NormLength", "0.25") +
                    Preview("\"T1 1 0 2 0 Z0=50 F=100MEG NL=0.25 \"") + Ok());
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  Keep("lossless.png");
  ExpectFrameInside(Read("lossless.png.txt"), "lossless line");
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

// The diode's OFF stays when the dialog is made larger (the frame is laid
// out again) and while another subkind is shown and the diode again.
TEST_F(DeviceFramesScript, DiodeOffSurvivesAResizeAndSwitchingSubkinds) {
  const std::string f = "DiodeImplEditorFrame";
  RunResult r = Run(Open("D1", "General", "Diode") + Model("DMOD") + "select " + In(f + "/ComboBox_StartCondition") +
                    " OFF\n" + "resize " + kDialog + " 120 60\nexpect " + kDialog + ".Width 781\nexpect " + In(f + "/ComboBox_StartCondition") +
                    ".ItemIndex 1\n" + Choose("General", "Capacitor") + Choose("General", "Diode") + "expect " +
                    In(f + "/ComboBox_StartCondition") + ".ItemIndex 1\n" + Preview("\"D1 A 0 DMOD OFF  \"") + Ok());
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
  ExpectFrameInside(Read("electrolytic.png.txt"), "electrolytic capacitor");
  const std::string sheet = Read("sheet.SchDoc");
  for (const std::string& stored : {Stored("USEIC", "0"), Stored("LEVEL", "3"), Stored("CC", "470u"),
                                    Stored("Netlist", "@DESIGNATOR %1 %2 @MODEL #|PARAMS:| ?CC|CC=@CC| ?IC|IC=@IC| "
                                                      "?USEIC|USEIC=@USEIC| ?LEVEL|LEVEL=@LEVEL| ?RSH_CC|RSH_CC=@RSH_CC| "
                                                      "?RESR|RESR=@RESR| ?LESL|LESL=@LESL| ")})
    EXPECT_NE(sheet.find(stored), std::string::npos) << stored << sheet;
}
}  // namespace device_frames_script
