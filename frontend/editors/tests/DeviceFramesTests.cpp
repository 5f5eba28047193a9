// The switch, transmission-line, semiconductor and SIMetrix frames: their
// fixed facts, parameter sets, combo boxes, layouts and the SIMetrix rules.
#include <gtest/gtest.h>
#include <memory>
#include "Forms.h"
#include "FrameUnitFixture.h"
#include "ImplEditorFrames.h"
#include "Frame_SimImplEditor.h"
#include "StdCtrls.h"
#include "WinMessageBox.h"
#include "XPEdits2.h"

// A namespace of its own: the test programs are unity builds.
namespace device_frames {
namespace {
// The bar goes before every item but the first, so an empty first item shows as a leading bar: the
// items "" and "OFF" give "|OFF".
std::string ComboItems(TComboBox* combo) {
  std::string text;
  for (int i = 0; i < combo->Items()->Count(); ++i) text += (i ? "|" : "") + combo->Items()->Strings(i);
  return text;
}

// Holds one implementation's data and shows frames over it. A test fills data_ first, through Add
// and ModelFileDeclaring, and then calls Frame, which builds the editors from what data_ holds at
// that moment.
class DeviceFrames : public frame_text::FrameUnitTest {
protected:
  // The component-level flag is what the expected parameter sets write as a trailing star: Shared
  // with the value 1 and the flag set reads "Shared=1*".
  void Add(const std::string& name, const std::string& value, bool componentLevel = false) {
    auto p = std::make_unique<TParameterData>();
    p->Name = name;
    p->Value = value;
    p->ComponentLevel = componentLevel;
    data_.Parameters.Add(std::move(p));
  }
  // A model file that declares these names (no file is read: there is no library manager).
  void ModelFileDeclaring(const std::vector<std::string>& names) {
    // A new model file replaces the former one, so the names of an earlier case do not linger. Two
    // pins are given, as many as the SIMetrix templates use with %1 and %2.
    data_.ModelFile = std::make_unique<ImplementationData::TModelFile>(false, false, "lb", "SIM", "", "M", "", "", 0);
    data_.ModelFile->ParamEntries = std::make_unique<TStringList>();
    // The value after the equals sign is left empty: the file declares the name and offers no
    // default, so the rows checked later show only stored values.
    for (const std::string& name : names) data_.ModelFile->ParamEntries->Add(name + "=");
    data_.ModelFile->PinNames = std::make_unique<TStringList>();
    data_.ModelFile->PinNames->Add("1");
    data_.ModelFile->PinNames->Add("2");
  }
  // The frame as the dialog shows it: laid out, then loaded.
  TSimImplEditor* Frame(const std::string& kind, const std::string& subKind, const std::string& qualifier = "") {
    // Each call replaces the manager, so a test must take what it needs from an earlier frame
    // before it calls this again. The manager gets the addresses of form_ and data_ and works on
    // those very objects.
    manager_ = std::make_unique<TSimImplementationEditorManager>(&form_, &data_);
    TSimImplEditor* frame = manager_->FindEditor(kind, subKind, qualifier);
    // Null is handed on for a kind, subkind and qualifier that have no editor, and the tests stop
    // on it with ASSERT_NE before they use the frame.
    if (!frame) return nullptr;
    frame->SetParent(&form_);
    // The layout comes before the load because it puts the choices into the combo boxes; a stored
    // value can only be selected once its item is there.
    frame->ArrangeControls();
    frame->LoadControls();
    return frame;
  }
  // Finds a control by its component name and casts it to the class the test expects. A missing
  // name and a control of another class both give null and a failure that tells the name.
  template <class T>
  static T* Get(TSimImplEditor* frame, const std::string& name) {
    auto* c = dynamic_cast<T*>(frame->FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // The order of these members matters: they are destroyed from the last to the first, so the
  // manager goes while the form and the data it was given still exist.
  TForm form_{nullptr};
  TImplementationData_Sch data_{nullptr, nullptr};
  std::unique_ptr<TSimImplementationEditorManager> manager_;
};
}  // namespace

// The templates carry the SPICE order of nodes, which differs from the pin order in places. The
// switches list the controlled pair %3 %4 before the control pair %1 %2, and the
// current-controlled one senses its current through an added 0 V source between %1 and %2. The
// MOSFET has three pins for four nodes, so %3 stands twice and ties the bulk to the source. In the
// parameter column a star marks names that start out at component level, such as "Length=*" for
// the distributed RC line.
TEST_F(DeviceFrames, FixedFactsTemplatesAndNewParameterSets) {
  struct Case {
    const char *kind, *subKind, *frameClass, *prefix, *pins;
    bool requiresModel;
    const char *netlist, *parameters;
  } cases[] = {
      {"Switch", "Voltage-Controlled", "TVoltageControlledSwitchImplEditorFrame", "S", "POS_CTRL,NEG_CTRL,POS,NEG", true,
       R"(@DESIGNATOR %3 %4 %1 %2 @MODEL &"INITIAL CONDITION")", "Initial Condition="},
      {"Switch", "Current-Controlled", "TCurrentControlledSwitchImplEditorFrame", "W", "POS_CTRL,NEG_CTRL,POS,NEG", true,
       R"(V@DESIGNATOR %1 %2 0V\n@DESIGNATOR %3 %4 V@DESIGNATOR @MODEL &"INITIAL CONDITION")", "Initial Condition="},
      {"Transmission Line", "Lossless", "TLosslessTxLineImplEditorFrame", "T", "1,2,3,4", false,
       R"(@DESIGNATOR %1 %2 %3 %4 Z0=@"CHAR. IMPEDANCE" ?"TRANSMISSION DELAY"/TD=@"TRANSMISSION DELAY"//F=@FREQUENCY ?"NORMALISED LENGTH"|NL=@"NORMALISED LENGTH"|/ ?"INITIAL VOLTAGE 1"|IC=@"INITIAL VOLTAGE 1", @"INITIAL CURRENT 1", @"INITIAL VOLTAGE 2", @"INITIAL CURRENT 2"|)",
       "Char. Impedance=*,Transmission Delay=*,Frequency=*,Normalised Length=*,Initial Voltage 1=,Initial Current 1=,"
       "Initial Voltage 2=,Initial Current 2="},
      {"Transmission Line", "Lossy", "TLossyTxImplEditorFrame", "O", "1,2,3,4", true, "@DESIGNATOR %1 %2 %3 %4 @MODEL",
       ""},
      {"Transmission Line", "Uniform Distributed RC", "TUniformDistributedRCImplEditorFrame", "U", "1,2,3", true,
       R"(@DESIGNATOR %1 %2 %3 @MODEL L=@LENGTH ?"NO. SEGMENTS"|N=@"NO. SEGMENTS"|)", "Length=*,No. Segments=*"},
      {"General", "Diode", "TDiodeImplEditorFrame", "D", "A,K", true,
       R"(@DESIGNATOR %1 %2 @MODEL &"AREA FACTOR" &"STARTING CONDITION" ?"INITIAL VOLTAGE"|IC=@"INITIAL VOLTAGE"| ?TEMPERATURE|TEMP=@TEMPERATURE|)",
       "Area Factor=,Starting Condition=,Initial Voltage=,Temperature="},
      {"Transistor", "BJT", "TBJTImplEditorFrame", "Q", "Collector,Base,Emitter", true,
       R"(@DESIGNATOR %1 %2 %3 @MODEL &"AREA FACTOR" &"STARTING CONDITION" ?"INITIAL B-E VOLTAGE"|IC=@"INITIAL B-E VOLTAGE", @"INITIAL C-E VOLTAGE"| ?TEMPERATURE|TEMP=@TEMPERATURE|)",
       "Area Factor=,Starting Condition=,Initial B-E Voltage=,Initial C-E Voltage=,Temperature="},
      {"Transistor", "JFET", "TJFETImplEditorFrame", "J", "Drain,Gate,Source", true,
       R"(@DESIGNATOR %1 %2 %3 @MODEL &"AREA FACTOR" &"STARTING CONDITION" ?"INITIAL D-S VOLTAGE"|IC=@"INITIAL D-S VOLTAGE", @"INITIAL G-S VOLTAGE"| ?TEMPERATURE|TEMP=@TEMPERATURE|)",
       "Area Factor=,Starting Condition=,Initial D-S Voltage=,Initial G-S Voltage=,Temperature="},
      {"Transistor", "MOSFET", "TMOSFETImplEditorFrame", "M", "Drain,Gate,Source", true,
       R"(@DESIGNATOR %1 %2 %3 %3 @MODEL ?LENGTH|L=@LENGTH| ?WIDTH|W=@WIDTH| ?"DRAIN AREA"|AD=@"DRAIN AREA"| ?"SOURCE AREA"|AS=@"SOURCE AREA"| ?"DRAIN PERIMETER"|PD=@"DRAIN PERIMETER"| ?"SOURCE PERIMETER"|PS=@"SOURCE PERIMETER"| ?NRD|NRD=@NRD| ?NRS|NRS=@NRS| &"STARTING CONDITION" ?"INITIAL D-S VOLTAGE"|IC=@"INITIAL D-S VOLTAGE", @"INITIAL G-S VOLTAGE", @"INITIAL B-S VOLTAGE"| ?TEMPERATURE|TEMP=@TEMPERATURE|)",
       "Length=,Width=,Drain Area=,Source Area=,Drain Perimeter=,Source Perimeter=,NRD=,NRS=,Starting Condition=,"
       "Initial D-S Voltage=,Initial G-S Voltage=,Initial B-S Voltage=,Temperature="},
      {"Transistor", "MESFET", "TMESFETImplEditorFrame", "Z", "Drain,Gate,Source", true,
       R"(@DESIGNATOR %1 %2 %3 @MODEL &"AREA FACTOR" &"STARTING CONDITION" ?"INITIAL D-S VOLTAGE"|IC=@"INITIAL D-S VOLTAGE", @"INITIAL G-S VOLTAGE"|)",
       "Area Factor=,Starting Condition=,Initial D-S Voltage=,Initial G-S Voltage="},
  };
  // No case adds a parameter to data_, so the frames start from an implementation without stored
  // values and the sets compared are the frames' own defaults.
  for (auto& c : cases) {
    TSimImplEditor* frame = Frame(c.kind, c.subKind);
    ASSERT_NE(frame, nullptr) << c.subKind;
    EXPECT_EQ(frame->ClassName(), c.frameClass);
    std::string text;
    frame->GetSpicePrefix(text);
    EXPECT_EQ(text, c.prefix) << c.frameClass;
    TStringList pins;
    frame->GetModelPins(pins);
    EXPECT_EQ(frame_text::Joined(pins), c.pins) << c.frameClass;
    EXPECT_EQ(frame->RequiresModel(), c.requiresModel) << c.frameClass;
    // The three answers are joined by "or", so one expectation demands that all of them are false:
    // these frames have fixed pins and a fixed template and prefix.
    EXPECT_FALSE(frame->PinsFromModel() || frame->CanEditNetlist() || frame->CanEditSpicePrefix()) << c.frameClass;
    frame->GetNetlistTemplate(text);
    EXPECT_EQ(text, c.netlist) << c.frameClass;
    EXPECT_EQ(frame_text::ParameterSet(*frame->Parameters), c.parameters) << c.frameClass;
    // Showing and storing a new implementation changes nothing.
    frame->SaveControls();
    EXPECT_EQ(frame_text::ParameterSet(*frame->Parameters), c.parameters) << c.frameClass;
  }
}

// A stored implementation of another kind keeps the frame's own names with
// their values and flags, and every component-level parameter.
TEST_F(DeviceFrames, StoredParametersOfAnotherKind) {
  // The same six parameters meet three frames. "Value" and "Temperature" belong to none of them
  // and are not component level, so they are dropped everywhere. "Shared" and "area factor" stay
  // because of their flag. The MESFET takes "area factor" for its own "Area Factor" without regard
  // to case, keeping the stored spelling and adding no second one. Kept parameters come first in
  // their stored order, then the frame's missing names. "Length=1m" has no star because the stored
  // flag wins over the default, while the newly added "No. Segments=*" has it.
  struct Case {
    const char *kind, *subKind, *parameters;
  } cases[] = {
      {"Transmission Line", "Lossy", "Shared=1*,area factor=2*"},
      {"Transistor", "MESFET",
       "Shared=1*,area factor=2*,Starting Condition=OFF,Initial D-S Voltage=,Initial G-S Voltage="},
      {"Transmission Line", "Uniform Distributed RC", "Shared=1*,area factor=2*,Length=1m,No. Segments=*"},
  };
  for (auto& c : cases) {
    // The list is emptied for each case, or the second case would start with the six parameters
    // twice.
    data_.Parameters = TParameterDataList();
    Add("Value", "10n");
    Add("Shared", "1", true);
    Add("area factor", "2", true);
    Add("Starting Condition", "OFF");
    Add("Length", "1m");
    Add("Temperature", "27");
    TSimImplEditor* frame = Frame(c.kind, c.subKind);
    ASSERT_NE(frame, nullptr) << c.subKind;
    EXPECT_EQ(frame_text::ParameterSet(*frame->Parameters), c.parameters) << c.subKind;
    // Dropping alone counts as a change: the lossy line adds no name of its own and is still
    // modified.
    EXPECT_TRUE(frame->IsModified()) << c.subKind;
  }
}

// The qualifier is the subcircuit's name. It is matched without regard to case, and the SIMetrix
// and SIMPLIS names of the electrolytic capacitor lead to one frame class.
TEST_F(DeviceFrames, RegistryTellsTheSubcircuitFramesByQualifier) {
  RegisterImplEditorFrames();  // a second call enters nothing twice
  struct Case {
    const char *qualifier, *frameClass;
  } cases[] = {
      {"SIMetrix_LOSSYL", "TSIMetrixLossyInductorImplEditorFrame"},
      {"simetrix_lossyl", "TSIMetrixLossyInductorImplEditorFrame"},
      {"SIMetrix_ELEC_CAP_L13", "TSIMetrixElectrolyticCapacitorL13ImplEditorFrame"},
      {"SIMPLIS_ELEC_CAP_L13", "TSIMetrixElectrolyticCapacitorL13ImplEditorFrame"},
  };
  for (auto& c : cases) {
    TSimImplEditor* frame = Frame("General", "Spice Subcircuit", c.qualifier);
    ASSERT_NE(frame, nullptr) << c.qualifier;
    EXPECT_EQ(frame->ClassName(), c.frameClass) << c.qualifier;
    // Unlike the device frames with their fixed pins, these take the pins from the model file, and
    // so they also need a model.
    EXPECT_TRUE(frame->PinsFromModel() && frame->RequiresModel()) << c.qualifier;
  }
  // Another subcircuit name gives the parameterised subcircuit frame.
  TSimImplEditor* other = Frame("General", "Spice Subcircuit", "MYSUB");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->ClassName(), "TParameterisedSubcircuitImplEditorFrame");
  int entries = 0;
  const TStringList& registry = ImplEditorRegistry();
  // Registry entries begin with the kind and a colon. The count is taken after the repeated
  // registration above, so an entry made twice would raise it.
  for (int i = 0; i < registry.Count(); ++i)
    entries += registry.Strings(i).rfind("Transistor:", 0) == 0 || registry.Strings(i).rfind("Switch:", 0) == 0 ||
               registry.Strings(i).rfind("Transmission Line:", 0) == 0;
  // Two switches, three transmission lines and four transistors. A new frame of one of these kinds
  // changes this number.
  EXPECT_EQ(entries, 9);
}

// The starting and initial conditions are list-only choices that a layout
// sets before the first load and that a later layout (a resize) leaves.
TEST_F(DeviceFrames, ConditionCombosKeepTheirChoiceOverALayout) {
  // The item lists begin with a bar because their first item is empty, which stands for no
  // condition given. "OFF" is therefore item 1 for the diode and the MOSFET and item 2 for the
  // switch.
  struct Case {
    const char *kind, *subKind, *parameter, *combo, *items;
  } cases[] = {
      {"General", "Diode", "Starting Condition", "ComboBox_StartCondition", "|OFF"},
      {"Transistor", "MOSFET", "Starting Condition", "ComboBox_StartCondition", "|OFF"},
      {"Switch", "Current-Controlled", "Initial Condition", "ComboBox_InitialCondition", "|ON|OFF"},
  };
  for (auto& c : cases) {
    data_.Parameters = TParameterDataList();
    // Stored in lower case on purpose: loading must find the item "OFF" all the same, and saving
    // then writes the item's own spelling.
    Add(c.parameter, "off");
    TSimImplEditor* frame = Frame(c.kind, c.subKind);
    ASSERT_NE(frame, nullptr) << c.subKind;
    auto* combo = Get<TComboBox>(frame, c.combo);
    EXPECT_EQ(ComboItems(combo), c.items) << c.subKind;
    EXPECT_EQ(combo->Style, csDropDownList) << c.subKind;
    EXPECT_EQ(combo->ItemIndex(), combo->Items()->IndexOf("OFF")) << c.subKind;
    // Nothing is loaded between this second layout and the save. If the layout filled the list
    // again and lost the selection, the save would store an empty text in place of "OFF".
    frame->ArrangeControls();
    frame->SaveControls();
    EXPECT_EQ(GetParameterValueText(*frame->Parameters, c.parameter), "OFF") << c.subKind;
    // The empty item must survive a layout as well: it is a choice of the user, and the "off"
    // stored at the start must not come back.
    combo->SetItemIndex(0);
    frame->ArrangeControls();
    frame->SaveControls();
    EXPECT_EQ(GetParameterValueText(*frame->Parameters, c.parameter), "") << c.subKind;
    // A stored value that is no item selects nothing.
    frame->SetParameterValue(c.parameter, "HALF");
    frame->LoadControls();
    EXPECT_EQ(combo->ItemIndex(), -1) << c.subKind;
  }
}

// The line's rows, the "OR" between its two ways of giving the length, and
// the port conditions below, stored without touching their flags.
TEST_F(DeviceFrames, LosslessLineLayoutAndInitialConditions) {
  // Stored with the component-level flag, which a new "Initial Voltage 1" does not have. The star
  // in the final set therefore shows that the stored flag was kept, and the name comes first there
  // because stored parameters lead.
  Add("Initial Voltage 1", "1", true);
  TSimImplEditor* frame = Frame("Transmission Line", "Lossless");
  ASSERT_NE(frame, nullptr);
  // The frequency and the normalised length belong together and stand 25 apart. The gap of 50
  // between the delay at 70 and the frequency at 120 leaves room for the "OR" at 99.
  struct Row {
    const char* edit;
    int top;
  } rows[] = {{"Edit_CharImp", 20}, {"Edit_TranDelay", 70}, {"Edit_Frequency", 120}, {"Edit_NormLength", 145}};
  for (auto& r : rows) EXPECT_EQ(Get<TEdit>(frame, r.edit)->Top(), r.top) << r.edit;
  auto* orLabel = Get<TLabel>(frame, "Label_Or");
  EXPECT_EQ(orLabel->Caption(), "OR");
  // Left and top are packed into one number, so a single expectation covers both: 40 and 99 give
  // 40099. The group box below is checked in the same way.
  EXPECT_EQ(orLabel->Left() * 1000 + orLabel->Top(), 40 * 1000 + 99);
  auto* group = Get<TGroupBox>(frame, "GroupBox_InitialConditions");
  EXPECT_EQ(group->Caption(), " Initial Conditions ");
  EXPECT_EQ(group->Left() * 1000 + group->Top(), 20 * 1000 + 195);
  EXPECT_EQ(Get<TEdit>(frame, "Edit_Voltage1")->Text(), "1");
  EXPECT_EQ(Get<TLabel>(frame, "Label_Voltage1")->Caption(), "Port 1 Voltage");
  // The port rows have no check box, so their component-level flags cannot be changed in this
  // frame and saving has to leave them alone.
  EXPECT_EQ(frame->FindComponent("CheckBox_Voltage1"), nullptr);
  Get<TEdit>(frame, "Edit_Voltage1")->SetText("2");
  Get<TEdit>(frame, "Edit_Current2")->SetText("3m");
  // The layout runs between typing and saving, so the final set also shows that it neither clears
  // the typed texts nor moves the group box further down.
  frame->ArrangeControls();
  EXPECT_EQ(group->Top(), 195);
  frame->SaveControls();
  // The typed 2 replaces the stored 1 under the old flag, and "3m" goes to a parameter that never
  // had one, so it has no star.
  EXPECT_EQ(frame_text::ParameterSet(*frame->Parameters),
            "Initial Voltage 1=2*,Char. Impedance=*,Transmission Delay=*,Frequency=*,Normalised Length=*,"
            "Initial Current 1=,Initial Voltage 2=,Initial Current 2=3m");
}

// Every row's caption, measured, ends before its control begins, a check
// box's caption inside the box; the heading labels end inside the frame.
TEST_F(DeviceFrames, CaptionsFitBeforeTheirControls) {
  // Needed by the two SIMetrix cases at the end of the table, whose rows depend on the names the
  // model file declares. The other frames are shown over the same data.
  ModelFileDeclaring({"Value", "IC", "USEIC", "RSHUNT", "RSERIES"});
  struct Case {
    const char *kind, *subKind, *qualifier;
  } cases[] = {
      {"Switch", "Voltage-Controlled", ""}, {"Switch", "Current-Controlled", ""}, {"Transmission Line", "Lossless", ""},
      {"Transmission Line", "Uniform Distributed RC", ""}, {"General", "Diode", ""}, {"Transistor", "BJT", ""},
      {"Transistor", "JFET", ""}, {"Transistor", "MOSFET", ""}, {"Transistor", "MESFET", ""},
      {"General", "Spice Subcircuit", "SIMetrix_LOSSYL"}, {"General", "Spice Subcircuit", "SIMetrix_ELEC_CAP_L13"},
  };
  // The font of the other frames.
  const TFont* other = Get<TLabel>(Frame("General", "Resistor"), "Label_Resistance")->Font();
  // Copied out before the loop, because the next call of Frame replaces the manager that the
  // resistor frame came from and the font pointer must not be used after that.
  const int size = other->Size();
  const std::string face = other->Name();
  for (auto& c : cases) {
    TSimImplEditor* frame = Frame(c.kind, c.subKind, c.qualifier);
    ASSERT_NE(frame, nullptr) << c.subKind;
    int rows = 0;
    // The labels are found by walking the frame's components, not from a list, so a row added to
    // one of these frames is measured without a change here.
    for (int i = 0; i < frame->ComponentCount(); ++i) {
      auto* label = dynamic_cast<TLabel*>(frame->Components(i));
      if (!label || label->Name().rfind("Label_", 0) != 0) continue;
      EXPECT_TRUE(label->Font()->Size() == size && label->Font()->Name() == face)
          << c.subKind << " " << label->Name() << " " << label->Font()->Size();
      // The headings belong to a column and not to a row. They have no control of their own name
      // and are held only against the width of 640.
      if (label->Name().rfind("Label_ComponentParameter", 0) == 0) {
        EXPECT_LE(label->Left() + label->Width(), 640) << c.subKind << " " << label->Name();
        continue;
      }
      // "Label_" is six characters long, so "Label_Length" gives "Length", and the row's control
      // is then "Edit_Length" or, failing that, "ComboBox_Length".
      const std::string row = label->Name().substr(6);
      auto* control = dynamic_cast<TControl*>(frame->FindComponent("Edit_" + row));
      if (!control) control = dynamic_cast<TControl*>(frame->FindComponent("ComboBox_" + row));
      // Labels that name no row, such as "Label_Or" of the lossless line, have neither control and
      // are passed over.
      if (!control) continue;
      ++rows;
      // A captioned check box holds its box, a gap and the caption.
      if (auto* check = dynamic_cast<TCheckBox*>(frame->FindComponent("CheckBox_" + row));
          check && !check->Caption().empty()) {
        // The caption is measured with a label of the same parent and font, since the check box's
        // own width is set by the layout and tells nothing about its text.
        TLabel measure(nullptr);
        measure.SetParent(check->Parent());
        measure.Font()->Assign(check->Font());
        measure.SetCaption(check->Caption());
        // The box and its gap take 17, so a caption 60 wide needs a check box of at least 77.
        EXPECT_LE(measure.Width() + 17, check->Width()) << c.subKind << " " << check->Caption();
      }
      EXPECT_LT(label->Left() + label->Width(), control->Left()) << c.subKind << " " << label->Caption();
    }
    // Without this a frame whose labels or controls had other names would pass with nothing
    // measured.
    EXPECT_GT(rows, 0) << c.subKind;
  }
}

// Both columns of narrow rows, each under its own heading label.
TEST_F(DeviceFrames, MosfetRowsFillTwoNarrowColumns) {
  // Rows are 25 apart from a top of 20. The starting condition is the ninth parameter, so it
  // stands at 20 + 8 * 25 = 220 and ends the first column. The four that follow fill the second
  // column from the top again, with the temperature at 20 + 3 * 25 = 95. The second column's edits
  // begin at 216 + 120 + 84 + 45 = 465.
  TSimImplEditor* frame = Frame("Transistor", "MOSFET");
  ASSERT_NE(frame, nullptr);
  struct Row {
    const char* edit;
    int left, top;
  } rows[] = {{"Edit_Length", 120, 20},
              {"ComboBox_StartCondition", 120, 220},
              {"Edit_InitialVDS", 216 + 120 + 84 + 45, 20},
              {"Edit_Temperature", 216 + 120 + 84 + 45, 95}};
  for (auto& r : rows) {
    auto* c = Get<TControl>(frame, r.edit);
    EXPECT_EQ(c->Left(), r.left) << r.edit;
    EXPECT_EQ(c->Top(), r.top) << r.edit;
    EXPECT_EQ(c->Width(), 86) << r.edit;
  }
  // One row stands for each column: NRD for the first, the initial bulk-source voltage for the
  // second.
  for (int column : {1, 2}) {
    auto* header = Get<TLabel>(frame, "Label_ComponentParameter" + std::to_string(column));
    auto* edit = Get<TControl>(frame, column == 1 ? "Edit_NRD" : "Edit_InitialVBS");
    auto* check = Get<TCheckBox>(frame, column == 1 ? "CheckBox_NRD" : "CheckBox_InitialVBS");
    EXPECT_EQ(header->Caption(), "Component parameter");
    // The second heading, one line in our font, ends at the frame's edge
    // rather than past it, still over its column.
    if (column == 1) EXPECT_EQ(header->Left(), edit->Left() + 96);
    else EXPECT_TRUE(header->Left() > edit->Left() && header->Left() + header->Width() == 620 - 4) << header->Left();
    // The check box begins half a heading's width beyond the right end of the edit. With a heading
    // 100 wide, the first column's box begins at 120 + 86 + 50 = 256, under a heading that runs
    // from 216 to 316.
    EXPECT_EQ(check->Left(), edit->Left() + 86 + header->Width() / 2) << column;
  }
}

// Edits of the device frames are checked when left; the SIMetrix rows are not.
TEST_F(DeviceFrames, ExitCheckOfTheDeviceEditsOnly) {
  // Two texts are tried on each edit: "1 k" with its blank is no valid value, while the expression
  // "{R*2}" has to be let through.
  struct Case {
    const char *kind, *subKind, *qualifier, *edit;
    bool checked;
  } cases[] = {
      {"Transistor", "BJT", "", "Edit_InitialCEVoltage", true},
      {"Transmission Line", "Lossless", "", "Edit_Current2", true},
      {"General", "Spice Subcircuit", "SIMetrix_LOSSYL", "Edit_Value", false},
  };
  for (auto& c : cases) {
    TSimImplEditor* frame = Frame(c.kind, c.subKind, c.qualifier);
    ASSERT_NE(frame, nullptr) << c.subKind;
    auto* edit = Get<TEdit>(frame, c.edit);
    for (const char* text : {"1 k", "{R*2}"}) {
      // Emptied before each text, so a message raised for "1 k" is not counted again for the
      // expression.
      boxes.clear();
      edit->SetText(text);
      // Setting the text does not leave the edit, so the handler is called by hand. An edit
      // without a handler is simply unchecked, which satisfies the SIMetrix case.
      if (edit->OnExit) edit->OnExit(edit);
      const bool rejected = c.checked && std::string(text) == "1 k";
      EXPECT_EQ(boxes, rejected ? std::vector<std::string>{"1 k is not a valid value!"} : std::vector<std::string>{})
          << c.edit << " " << text;
    }
  }
}

// The SIMetrix rows show and store only what the model file declares; USEIC
// follows whether an initial value is given, with that row's flag.
TEST_F(DeviceFrames, SimetrixRowsStoreDeclaredNamesAndUseic) {
  // The expected sets show three rules at once. "Old" is declared by no model file and always
  // goes. A stored series resistance that is declared keeps its place at the front with the new
  // value 5. USEIC becomes 1 for a given initial value and 0 for an empty one, and its star
  // follows the check box of the initial value's row: "IC=1m*" comes with "USEIC=1*".
  struct Case {
    const char* qualifier;
    std::vector<std::string> declared;
    const char *initialEdit, *initial, *parameters;
  } cases[] = {
      {"SIMetrix_LOSSYL", {"Value", "IC", "USEIC", "RSHUNT", "RSERIES"}, "Edit_InitialCurrent", "1m",
       "RSERIES=5,Value=1u,IC=1m*,USEIC=1*,RSHUNT="},
      {"SIMetrix_LOSSYL", {"Value", "IC", "USEIC", "RSHUNT", "RSERIES"}, "Edit_InitialCurrent", "",
       "RSERIES=5,Value=1u,IC=*,USEIC=0*,RSHUNT="},
      // Undeclared names are not stored: no USEIC, no series resistance.
      {"SIMetrix_LOSSYL", {"Value", "IC"}, "Edit_InitialCurrent", "1m", "Value=1u,IC=1m*"},
      {"SIMetrix_ELEC_CAP_L13", {"CC", "IC", "USEIC", "LEVEL", "RSH_CC", "RESR", "LESL"}, "Edit_InitialVoltage", "",
       "RESR=5,CC=1u,IC=*,USEIC=0*,LEVEL=2,RSH_CC=,LESL="},
      {"SIMPLIS_ELEC_CAP_L13", {"CC", "IC", "USEIC", "LEVEL"}, "Edit_InitialVoltage", "3",
       "CC=1u,IC=3*,USEIC=1*,LEVEL=2"},
  };
  for (auto& c : cases) {
    // Both resistance names are stored for each case, so the one the model file does not declare
    // must disappear while the other is shown.
    data_.Parameters = TParameterDataList();
    Add("Old", "x");
    Add("RSERIES", "7");
    Add("RESR", "7");
    // Has to come before Frame, which loads the rows from the names declared here.
    ModelFileDeclaring(c.declared);
    TSimImplEditor* frame = Frame("General", "Spice Subcircuit", c.qualifier);
    ASSERT_NE(frame, nullptr) << c.qualifier;
    // The two frames are told apart by the name of their initial-value edit, which also decides
    // the resistance's parameter name and whether there is a level to set.
    const bool capacitor = std::string(c.initialEdit) == "Edit_InitialVoltage";
    // A stored value of a declared name is shown; an undeclared one shows empty.
    EXPECT_EQ(Get<TEdit>(frame, "Edit_SeriesResistance")->Text(),
              frame->Parameters->FindByName(capacitor ? "RESR" : "RSERIES") ? "7" : "")
        << c.qualifier;
    Get<TEdit>(frame, "Edit_Value")->SetText("1u");
    Get<TEdit>(frame, c.initialEdit)->SetText(c.initial);
    Get<TCheckBox>(frame, capacitor ? "CheckBox_InitialVoltage" : "CheckBox_InitialCurrent")->SetChecked(true);
    // Typed even where the model file declares no series resistance; in those cases the text must
    // not reach the parameters.
    Get<TEdit>(frame, "Edit_SeriesResistance")->SetText("5");
    if (capacitor) Get<TCustomXPSpinEdit>(frame, "Edit_Level")->SetText("2");
    frame->SaveControls();
    EXPECT_EQ(frame_text::ParameterSet(*frame->Parameters), c.parameters) << c.qualifier;
    std::string text;
    frame->GetNetlistTemplate(text);
    // A reverse search limited to position 0 finds the text only at the very start, so this is a
    // test for a prefix. What follows depends on the declared names.
    EXPECT_EQ(text.rfind("@DESIGNATOR %1 %2 @MODEL #|PARAMS:| ", 0), 0u) << text;
  }
}

// The level enables the series parts the model uses; a text that is no
// integer leaves the edits as they were.
TEST_F(DeviceFrames, ElectrolyticLevelEnablesTheSeriesEdits) {
  Add("LEVEL", "3");
  ModelFileDeclaring({"CC", "IC", "USEIC", "LEVEL", "RSH_CC", "RESR", "LESL"});
  TSimImplEditor* frame = Frame("General", "Spice Subcircuit", "SIMetrix_ELEC_CAP_L13");
  ASSERT_NE(frame, nullptr);
  auto* level = Get<TCustomXPSpinEdit>(frame, "Edit_Level");
  auto* resistance = Get<TEdit>(frame, "Edit_SeriesResistance");
  auto* inductance = Get<TEdit>(frame, "Edit_SeriesInductance");
  EXPECT_EQ(level->Text(), "3");
  // The two limits are packed as tens and ones: 1 and 3 give 13.
  EXPECT_EQ(level->MinValue * 10 + level->MaxValue, 13);
  EXPECT_TRUE(resistance->Enabled() && inductance->Enabled());
  struct Case {
    const char* level;
    bool resistance, inductance;
  } cases[] = {{"1", false, false}, {"2", true, false}, {"x", true, false}, {"3", true, true}};
  // The order of the cases matters. "x" comes right after "2" and must keep that level's state,
  // resistance on and inductance off, which differs from the states at levels 1 and 3.
  for (auto& c : cases) {
    level->SetText(c.level);
    EXPECT_EQ(resistance->Enabled(), c.resistance) << c.level;
    EXPECT_EQ(inductance->Enabled(), c.inductance) << c.level;
  }
  // Loading applies the rule too; disabled edits are still stored.
  level->SetText("1");
  // Level 1 has just disabled this edit. Its text is set all the same and must be saved, so that a
  // value is not lost while the level does not use it.
  resistance->SetText("9");
  frame->SaveControls();
  EXPECT_EQ(GetParameterValueText(*frame->Parameters, "RESR"), "9");
  // This changes the parameter only; the spin edit still shows 1 until LoadControls reads the 2
  // and the rule enables the resistance alone.
  frame->SetParameterValue("LEVEL", "2");
  frame->LoadControls();
  EXPECT_TRUE(resistance->Enabled());
  EXPECT_FALSE(inductance->Enabled());
}
}  // namespace device_frames
