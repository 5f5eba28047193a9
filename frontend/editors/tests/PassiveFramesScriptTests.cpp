// The initial-condition and passive-part frames through the whole road:
// halvard opens the Sim Model dialog over the test sheet's parts, the script
// picks the frame, types values, reads the Netlist Preview and presses OK.
#include "FrameScriptFixture.h"

#include <sstream>
#include <utility>

namespace {
using frame_script::FrameScript;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

class PassiveFramesScript : public FrameScript {
protected:
  // The sheet as the fixture wrote it: a case's edits start empty.
  void FreshSheet() { Write("sheet.SchDoc", frame_script::FrameSheet()); }
  // A component's text in a snap's list, its escapes undone.
  std::string SnapText(const std::string& png, const std::string& name) {
    std::istringstream lines(Read(png + ".txt"));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(name + " ", 0) != 0) continue;
      std::string text;
      for (size_t i = line.find('"') + 1; i + 1 < line.size(); ++i) {
        if (line[i] != '\\') {
          text += line[i];
          continue;
        }
        const char c = line[++i];
        text += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
      }
      return text;
    }
    return "<no " + name + " in " + png + ">";
  }
  // The part's block of the sheet file, split into its implementation's
  // parameters and the component's own ones after it.
  std::pair<std::string, std::string> PartText(const std::string& designator) {
    const std::string sheet = Read("sheet.SchDoc");
    const size_t from = sheet.find("Designator=" + designator + "\n");
    const size_t to = sheet.find("\nComponent\n", from);
    const std::string part = sheet.substr(from, to == std::string::npos ? std::string::npos : to - from);
    const size_t end = part.find("EndImplementation\n");
    return {part.substr(0, end), part.substr(end)};
  }
};
}  // namespace

// Each frame's values give the preview's netlist lines; OK stores the frame's
// template, prefix, kind and subkind, and each parameter with the part (its
// check box ticked) or with the implementation.
TEST_F(PassiveFramesScript, PreviewAndStoredParameters) {
  struct Case {
    const char *Designator, *Kind, *SubKind, *Frame;
    std::vector<std::pair<const char*, const char*>> Typed;  // control, text; "click" ticks a check box
    std::string Preview, Prefix;
    std::vector<std::pair<const char*, const char*>> OnPart, OnImplementation;
  } cases[] = {
      {"C1",
       "General",
       "Capacitor",
       "CapacitorImplEditorFrame",
       {{"Edit_Capacitance", "10n"}, {"Edit_InitialVoltage", "2"}},
       "C1 A B 10n IC=2",
       "C",
       {{"Value", "10n"}},
       {{"Initial Voltage", "2"}}},
      {"C1",
       "General",
       "Capacitor",
       "CapacitorImplEditorFrame",
       {{"Edit_Capacitance", "10n"}, {"CheckBox_InitialVoltage", "click"}},
       "C1 A B 10n ",
       "C",
       {{"Value", "10n"}, {"Initial Voltage", ""}},
       {}},
      {"NS1",
       "Initial Condition",
       "Initial Node Voltage Guess",
       "InitialConditionEditor",
       {{"Edit_InitialVoltage", "1.2"}},
       ".NODESET V(N1)=1.2",
       "",
       {{"Initial Voltage", "1.2"}},
       {}},
      // Picking the kind showed the first subkind's frame, of the same class:
      // this second one takes the next name.
      {"NS1",
       "Initial Condition",
       "Set Initial Condition",
       "InitialConditionEditor_1",
       {{"Edit_InitialVoltage", "-3"}},
       ".IC V(N1)=-3",
       "",
       {{"Initial Voltage", "-3"}},
       {}},
      {"R1",
       "General",
       "Resistor",
       "ResistorImplEditorFrame",
       {{"ResistanceEdit", "4k7"}},
       "R1 A B 4k7",
       "R",
       {{"Value", "4k7"}},
       {}},
      {"RV1",
       "General",
       "Potentiometer",
       "PotentiometerImplEditorFrame",
       {{"ResistanceEdit", "10k"}, {"VariableSettingEdit", "0.25"}},
       "RV1A A B {10k * 0.25}\r\nRV1B B C {10k - (10k * 0.25)}",
       "R",
       {{"Value", "10k"}, {"Set Position", "0.25"}},
       {}},
      {"R1",
       "General",
       "Resistor(Variable)",
       "VariableResistorImplEditorFrame",
       {{"Edit_Resistance", "1k"}, {"Edit_VariableSetting", "0.5"}},
       "R1 A B {1k * 0.5}",
       "R",
       {{"Value", "1k"}},
       {{"Set Position", "0.5"}}},
      {"L1",
       "General",
       "Inductor",
       "InductanceImplEditorFrame",
       {{"Edit_Inductance", "1u"}, {"Edit_InitialCurrent", "10m"}},
       "L1 A B 1u IC=10m",
       "L",
       {{"Value", "1u"}},
       {{"Initial Current", "10m"}}},
      // A new pair shows its defaults.
      {"K1",
       "General",
       "Coupled Inductors",
       "CoupledInductorsImplEditorFrame",
       {},
       "LA_K1 A 0 1mH\r\nLB_K1 B 0 1mH\r\nK1 LA_K1 LB_K1 0.999",
       "K",
       {{"Inductance A", "1mH"}, {"Inductance B", "1mH"}, {"Coupling Factor", "0.999"}},
       {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.SubKind) + " " + c.Preview);
    FreshSheet();
    const std::string png = "passive" + std::to_string(++n) + ".png";
    std::string script = Open(c.Designator, c.Kind, c.SubKind);
    for (auto& [control, text] : c.Typed)
      script += std::string(text) == "click" ? "click " + In(std::string(c.Frame) + "/" + control) + "\n"
                                             : Type(c.Frame, control, text);
    script += "snap " + std::string(kDialog) + " " + png + "\n";
    // The preview's lines are compared from the snap, which keeps line breaks.
    script += c.Preview.find('\n') == std::string::npos
                  ? ExpectPreview(Quoted(c.Preview))
                  : "select " + In("TabSet_CommonInfo") + " \"Netlist Preview\"\nsnap " + kDialog + " preview.png\n";
    RunResult r = Run(script + Ok());
    ASSERT_EQ(r.code, 0) << r.out << r.trace;
    Keep(png);
    if (c.Preview.find('\n') != std::string::npos) {
      EXPECT_EQ(SnapText("preview.png", "Editor_Preview"), c.Preview);
    }
    const auto [implementation, part] = PartText(c.Designator);
    // OK stores the template the dialog showed for the frame, a line each
    // netlist line, which the stored text joins with "\n".
    std::string shown = SnapText(png, "Editor_Netlist");
    for (size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.replace(at, 2, "\\n");
    EXPECT_NE(implementation.find(Stored("Netlist", shown)), std::string::npos) << implementation;
    for (auto [name, value] : {std::pair<const char*, const char*>{"Kind", c.Kind},
                               {"SubKind", c.SubKind},
                               {"Spice Prefix", c.Prefix.c_str()}})
      EXPECT_NE(implementation.find(Stored(name, value)), std::string::npos) << name << "\n" << implementation;
    for (auto& [name, value] : c.OnPart) {
      EXPECT_NE(part.find(Stored(name, value)), std::string::npos) << name << "\n" << part;
      EXPECT_EQ(implementation.find("Name=" + std::string(name) + "\n"), std::string::npos) << name;
    }
    for (auto& [name, value] : c.OnImplementation) {
      EXPECT_NE(implementation.find(Stored(name, value)), std::string::npos) << name << "\n" << implementation;
      EXPECT_EQ(part.find("Name=" + std::string(name) + "\n"), std::string::npos) << name;
    }
  }
  EXPECT_EQ(SnapText("passive1.png", "Editor_Netlist"),
            "@DESIGNATOR %1 %2 @VALUE ?\"INITIAL VOLTAGE\"|IC=@\"INITIAL VOLTAGE\"|");
}

// A position off the track keeps the dialog open. The potentiometer brings
// its page to the front and its edit takes the keys; the variable resistor
// gives its own message and leaves page and focus alone.
TEST_F(PassiveFramesScript, PositionOffTheTrackKeepsTheDialogOpen) {
  const std::string pot = "PotentiometerImplEditorFrame/";
  RunResult r =
      Run(Open("RV1", "General", "Potentiometer") + Type("PotentiometerImplEditorFrame", "VariableSettingEdit", "1.2") +
          "select " + In("TabControl_Main") + " \"Model Kind\"\n" + Ok() +
          "expect-box error \"Variable setting must be in the range 0 to 1\"\nexpect " + kDialog +
          ".Visible True\nexpect " + In("TabControl_Main") + ".ActivePage TabSheet_Parameters\n" +
          "key Ctrl+A\ntype 500m\nexpect " + In(pot + "VariableSettingEdit") + ".Text 500m\n" + Ok());
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  EXPECT_NE(PartText("RV1").second.find(Stored("Set Position", "500m")), std::string::npos);

  const std::string before = Read("sheet.SchDoc");
  r = Run(Open("R1", "General", "Resistor(Variable)") +
          Type("VariableResistorImplEditorFrame", "Edit_VariableSetting", "-0.1") + "select " + In("TabControl_Main") +
          " \"Model Kind\"\n" + Ok() +
          "expect-box error \"Variable setting must be in the range [0,1] (inclusive)\"\nexpect " + kDialog +
          ".Visible True\nexpect " + In("TabControl_Main") + ".ActivePage TabSheet_General\nclick " +
          In("Button_Cancel") + "\n");
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  EXPECT_EQ(Read("sheet.SchDoc"), before);

  // An empty position reads as 0 and passes.
  FreshSheet();
  r = Run(Open("RV1", "General", "Potentiometer") + Type("PotentiometerImplEditorFrame", "ResistanceEdit", "1k") +
          Ok());
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  EXPECT_EQ(r.trace.find("messagebox"), std::string::npos) << r.trace;
  EXPECT_NE(PartText("RV1").second.find(Stored("Set Position", "")), std::string::npos);
}

// Leaving an edit checks what was typed: a refused text is named in the
// error box and stays as typed, and the edit keeps the focus (it selects its
// text, so typing replaces it); the others pass without a box.
TEST_F(PassiveFramesScript, LeavingAnEditChecksTheValue) {
  struct Case {
    const char* Text;
    bool Passes;
  } cases[] = {{"1 k", false},    {"abc", false},  {"{R", false}, {"1k", true},
               {"-2.5E-3", true}, {"{R*2}", true}, {"", true}};
  const std::string frame = "InductanceImplEditorFrame";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string typed = Quoted(c.Text);
    std::string script = Open("L1", "General", "Inductor") + Type(frame, "Edit_Inductance", c.Text) + "click " +
                         In(frame + "/Edit_InitialCurrent") + "\n";
    if (!c.Passes)
      script += "expect-box error " + Quoted(std::string(c.Text) + " is not a valid value!") + "\nexpect " +
                In(frame + "/Edit_Inductance") + ".Text " + typed + "\ntype 1k\nexpect " +
                In(frame + "/Edit_Inductance") + ".Text 1k\n";
    RunResult r = Run(script + "click " + In("Button_Cancel") + "\n");
    ASSERT_EQ(r.code, 0) << r.out << r.trace;
    EXPECT_EQ(r.trace.find("messagebox") == std::string::npos, c.Passes) << r.trace;
  }
}

// A refused value does not hold the dialog: a click on Cancel leaves with
// nothing written, a click on OK runs the OK checks once and stores the text
// as typed; neither click repeats the value's box.
TEST_F(PassiveFramesScript, CancelAndOkLeaveAfterARefusedValue) {
  const struct {
    const char* button;
    const char* outcome;
    bool written;
  } cases[] = {{"Button_Cancel", "edit-model Cancel", false}, {"Button_OK", "edit-model OK", true}};
  const std::string frame = "InductanceImplEditorFrame";
  const std::string before = Read("sheet.SchDoc");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Write("sheet.SchDoc", before);
    RunResult r =
        Run(Open("L1", "General", "Inductor") + Type(frame, "Edit_Inductance", "abc") + "click " + In(c.button) + "\n");
    ASSERT_EQ(r.code, 0) << r.err << r.trace;
    EXPECT_NE(r.out.find(c.outcome), std::string::npos) << r.out;
    EXPECT_EQ(r.trace.find("is not a valid value!"), std::string::npos) << r.trace;
    EXPECT_EQ(Read("sheet.SchDoc").find(Stored("Value", "abc")) != std::string::npos, c.written);
  }
}

// The semiconductor parts take a value OR a geometry with a model: the "OR"
// stands between the Value row and the geometry rows, the preview leaves the
// empty value and model out, and OK looks the model up.
TEST_F(PassiveFramesScript, SemiconductorPartsNeedAModel) {
  struct Case {
    const char *SubKind, *Frame, *Preview;
  } cases[] = {
      {"Capacitor(Semiconductor)", "SemiconductorCapacitorImplEditorFrame", "C1 A B L=10u W=1u "},
      {"Resistor(Semiconductor)", "SemiconductorResistorImplEditorFrame", "R1 A B L=10u W=1u "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.SubKind);
    const std::string png = std::string(c.Frame) + ".png";
    RunResult r = Run(Open(c.Preview[0] == 'C' ? "C1" : "R1", "General", c.SubKind) +
                      Type(c.Frame, "Edit_Length", "10u") + Type(c.Frame, "Edit_Width", "1u") + "snap " + kDialog +
                      " " + png + "\n" + ExpectPreview(Quoted(c.Preview)) + "select " + In("TabControl_Main") +
                      " \"Model Kind\"\nclick " + In("Edit_ModelName") + "\ntype SEMI\n" + Ok() +
                      "expect-box error \"Model not found! Please check that the Model Name and Location are "
                      "correct.\"\nclick " +
                      In("Button_Cancel") + "\n");
    ASSERT_EQ(r.code, 0) << r.out << r.trace;
    Keep(png);
    const std::string list = Read(png + ".txt");
    auto top = [&](const std::string& name) {
      const size_t at = list.find("\n" + name + " ");
      if (at == std::string::npos) return -1;
      std::istringstream line(list.substr(at + 1));
      std::string n, cls;
      int left = 0, y = 0;
      char comma = 0;
      line >> n >> cls >> left >> comma >> y;
      return y;
    };
    EXPECT_LT(top("Edit_Value"), top("Label_Or"));
    EXPECT_LT(top("Label_Or"), top("Edit_Length"));
    EXPECT_NE(list.find("\nLabel_Or TLabel"), std::string::npos);
  }
}

// A stored part opens in its frame again with its values and flags: the
// variable resistor's position, kept with the implementation, stays there.
TEST_F(PassiveFramesScript, ReopenedPartShowsWhatWasStored) {
  const std::string frame = "VariableResistorImplEditorFrame";
  RunResult r =
      Run(Open("R1", "General", "Resistor(Variable)") + Type(frame, "Edit_Resistance", "1k") +
          Type(frame, "Edit_VariableSetting", "0.5") + Ok() + "edit-model sheet.SchDoc R1\nexpect " + kDialog +
          ".Caption \" Sim Model - General / Resistor(Variable)\"\nselect " + In("TabControl_Main") +
          " Parameters\nexpect " + In(frame + "/Edit_VariableSetting") + ".Text 0.5\nexpect " +
          In(frame + "/CheckBox_VariableSetting") + ".Checked False\nexpect " + In(frame + "/CheckBox_Resistance") +
          ".Checked True\nexpect " + In(frame + "/Edit_Resistance") + ".Text 1k\n" + Ok());
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  const auto [implementation, part] = PartText("R1");
  EXPECT_NE(implementation.find(Stored("Set Position", "0.5")), std::string::npos) << implementation;
  EXPECT_NE(part.find(Stored("Value", "1k")), std::string::npos) << part;
}
