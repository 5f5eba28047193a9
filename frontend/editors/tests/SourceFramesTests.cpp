// The source frames: what each answers under "Voltage Source" and "Current
// Source", and the piecewise-linear table's stored form, checks and layout.
#include <gtest/gtest.h>
#include <memory>
#include "Forms.h"
#include "FrameUnitFixture.h"
#include "Graphics.h"
#include "Frame_SimImplEditor.h"
#include "ImplEditorFrames.h"
#include "StdCtrls.h"
#include "TreeList.h"
#include "WinMessageBox.h"
#include "WinXPButtons.h"

namespace {
// The table's cells, "," between the two cells and ";" between the rows.
std::string PairRows(TdxTreeList* table) {
  // The separator goes in front of every row but the first, so two rows read "0,0;1u,5" and an
  // empty table gives an empty string.
  std::string text;
  for (int i = 0; i < table->Count(); ++i)
    text += (i ? ";" : "") + table->Items(i)->Strings(0) + "," + table->Items(i)->Strings(1);
  return text;
}

// Gives the tests one form, one set of implementation data and an editor manager that is made on
// first use. The manager is declared last, so it is destroyed first, while the data and the form
// whose addresses it was given still exist.
class SourceFrames : public frame_text::FrameUnitTest {
protected:
  // The form is a little larger than the 620x270 that Frame gives each frame, so the frames lie
  // fully inside it.
  void SetUp() override {
    FrameUnitTest::SetUp();
    form_.SetBounds(0, 0, 640, 300);
  }
  // Finds the editor for a kind and subkind, with one manager kept for the whole test unless the
  // test resets it. A test that needs stored parameters fills data_ before its first call. The
  // fixed width of 620 is what the layout test measures against.
  TSimImplEditor* Frame(const std::string& kind, const std::string& subKind) {
    if (!manager_) manager_ = std::make_unique<TSimImplementationEditorManager>(&form_, &data_);
    TSimImplEditor* frame = manager_->FindEditor(kind, subKind, "");
    if (frame) {
      frame->SetParent(&form_);
      frame->SetBounds(0, 0, 620, 270);
    }
    return frame;
  }
  // The parameter is set before LoadControls because that is the step that fills the table from
  // it; with the order turned round the rows would not come from the given pairs.
  TSimImplEditor* PiecewiseLinear(const std::string& pairs) {
    TSimImplEditor* frame = Frame("Voltage Source", "Piecewise Linear");
    frame->SetParameterValue("Time-Value Pairs", pairs);
    frame->ArrangeControls();
    frame->LoadControls();
    return frame;
  }
  // Looks the table up by component name. The cast gives null when the name is missing or belongs
  // to a control of another type.
  static TdxTreeList* Table(TSimImplEditor* frame) {
    return dynamic_cast<TdxTreeList*>(frame->FindComponent("TreeList_TimeValuePairs"));
  }
  static TControl* Control(TSimImplEditor* frame, const char* name) {
    return dynamic_cast<TControl*>(frame->FindComponent(name));
  }
  TForm form_{nullptr};
  TImplementationData_Sch data_{nullptr, nullptr};
  std::unique_ptr<TSimImplementationEditorManager> manager_;
};

// The leading parameters of the piecewise linear, pulse and exponential sets, with empty values.
// The comma at the end lets the frame's own parameters follow directly.
const char* const kDcAc = "DC Magnitude=,AC Magnitude=,AC Phase=,";
// The common ending of the templates from DC Source to Exponential. kDcHead is the common start of
// the same templates, except for DC Source, which writes its value directly.
const char* const kAcTail = " #\"AC MAGNITUDE\"|AC @\"AC MAGNITUDE\"| @\"AC PHASE\"";
const char* const kDcHead = "@DESIGNATOR %1 %2 ?\"DC MAGNITUDE\"|DC @\"DC MAGNITUDE\"| ";
}  // namespace

TEST_F(SourceFrames, EachFrameUnderBothKinds) {
  struct Case {
    const char *subKind, *className, *voltagePrefix, *currentPrefix, *pins;
    bool requiresModel;
    std::string voltageTemplate, currentTemplate, parameters;
  } cases[] = {
      {"DC Source", "TDcSourceImplEditorFrame", "V", "I", "POS,NEG", false,
       std::string("@DESIGNATOR %1 %2 @VALUE") + kAcTail, "", "Value=*,AC Magnitude=*,AC Phase=*"},
      {"Sinusoidal", "TSinusoidalSourceImplEditorFrame", "V", "I", "POS,NEG", false,
       std::string(kDcHead) +
           "SIN(?OFFSET/&OFFSET//0/ ?AMPLITUDE/&AMPLITUDE//1/ ?FREQUENCY/&FREQUENCY//1K/ ?DELAY/&DELAY//0/ "
           "?\"DAMPING FACTOR\"/&\"DAMPING FACTOR\"//0/ &PHASE)" + kAcTail,
       "",
       "DC Magnitude=0,AC Magnitude=1,AC Phase=0,Offset=0*,Amplitude=1*,Frequency=1k*,Delay=,Damping Factor=,"
       "Phase="},
      {"Single-Frequency FM", "TSingleFrequencyFMSourceImplEditorFrame", "V", "I", "POS,NEG", false,
       std::string(kDcHead) +
           "SFFM(@OFFSET @AMPLITUDE @\"CARRIER FREQUENCY\" @\"MODULATION INDEX\" @\"SIGNAL FREQUENCY\")" + kAcTail,
       "",
       "DC Magnitude=0,AC Magnitude=1,AC Phase=0,Offset=*,Amplitude=*,Carrier Frequency=*,Modulation Index=*,"
       "Signal Frequency=*"},
      {"Piecewise Linear", "TPiecewiseLinearSourceImplEditorFrame", "V", "I", "POS,NEG", true,
       std::string(kDcHead) + "PWL(?MODELLOCATION/FILE=@MODELLOCATION//@\"TIME-VALUE PAIRS\"/)" + kAcTail, "",
       std::string(kDcAc) + "Time-Value Pairs=*"},
      {"Pulse", "TPulseSourceImplEditorFrame", "V", "I", "POS,NEG", false,
       std::string(kDcHead) +
           "PULSE(?\"INITIAL VALUE\"/&\"INITIAL VALUE\"//0/ ?\"PULSED VALUE\"/&\"PULSED VALUE\"//5/ "
           "?\"TIME DELAY\"/&\"TIME DELAY\"//0/ ?\"RISE TIME\"/&\"RISE TIME\"//4U/ ?\"FALL TIME\"/&\"FALL TIME\"//1U/ "
           "?\"PULSE WIDTH\"/&\"PULSE WIDTH\"//0/ ?PERIOD/&PERIOD//5U/ &PHASE)" + kAcTail,
       "",
       std::string(kDcAc) +
           "Initial Value=*,Pulsed Value=*,Time Delay=,Rise Time=,Fall Time=,Pulse Width=*,Period=*,Phase="},
      {"Exponential", "TExponentialSourceImplEditorFrame", "V", "I", "POS,NEG", false,
       std::string(kDcHead) +
           "EXP(?\"INITIAL VALUE\"/&\"INITIAL VALUE\"//0/ ?\"PULSED VALUE\"/&\"PULSED VALUE\"//5/ "
           "?\"RISE DELAY TIME\"/&\"RISE DELAY TIME\"//1U/ ?\"RISE TIME CONSTANT\"/&\"RISE TIME CONSTANT\"//700N/ "
           "?\"FALL DELAY TIME\"/&\"FALL DELAY TIME\"//2U/ &\"FALL TIME CONSTANT\")" + kAcTail,
       "",
       std::string(kDcAc) +
           "Initial Value=*,Pulsed Value=*,Rise Delay Time=,Rise Time Constant=,Fall Delay Time=,"
           "Fall Time Constant="},
      {"Current-Controlled", "TCurrentControlledSourceImplEditorFrame", "H", "F", "POS_CTRL,NEG_CTRL,POS,NEG", false,
       "V@DESIGNATOR %1 %2 0V\\n@DESIGNATOR %3 %4 V@DESIGNATOR @GAIN", "", "Gain=*"},
      {"Voltage-Controlled", "TVoltageControlledSourceImplEditorFrame", "E", "G", "POS_CTRL,NEG_CTRL,POS,NEG", false,
       "@DESIGNATOR %3 %4 %1 %2 @GAIN", "", "Gain=*"},
      {"Equation", "TEquationSourceImplEditorFrame", "B", "B", "POS,NEG", false, "@DESIGNATOR %1 %2 V=@EQUATION",
       "@DESIGNATOR %1 %2 I=@EQUATION", "Equation=*"},
  };
  // Nine subkinds under two kinds make 18 passes, all through the same manager, so the frames are
  // also asked for one after another as a dialog would do.
  for (const Case& c : cases)
    for (const char* kind : {"Voltage Source", "Current Source"}) {
      SCOPED_TRACE(std::string(kind) + " / " + c.subKind);
      // The first letter is enough to tell the two kind names apart.
      const bool voltage = kind[0] == 'V';
      TSimImplEditor* frame = Frame(kind, c.subKind);
      // A missing frame ends the test here, because the lines below use the pointer.
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(frame->ClassName(), c.className);
      EXPECT_EQ(frame->Qualifier, voltage ? "Voltage" : "Current");
      std::string text;
      frame->GetSpicePrefix(text);
      EXPECT_EQ(text, voltage ? c.voltagePrefix : c.currentPrefix);
      TStringList pins;
      frame->GetModelPins(pins);
      EXPECT_EQ(frame_text::Joined(pins), c.pins);
      EXPECT_EQ(frame->RequiresModel(), c.requiresModel);
      EXPECT_FALSE(frame->CanEditNetlist() || frame->CanEditSpicePrefix() || frame->PinsFromModel());
      frame->GetNetlistTemplate(text);
      // The condition groups as (voltage or no current template), so an empty currentTemplate
      // means that both kinds share one text. Only Equation has its own: "V=@EQUATION" for a
      // voltage source, "I=@EQUATION" for a current source.
      EXPECT_EQ(text, voltage || c.currentTemplate.empty() ? c.voltageTemplate : c.currentTemplate);
      EXPECT_EQ(frame_text::ParameterSet(*frame->Parameters), c.parameters);
      // Shown with nothing typed, the frame stores the set as it was.
      frame->ArrangeControls();
      frame->LoadControls();
      frame->SaveControls();
      EXPECT_EQ(frame_text::ParameterSet(*frame->Parameters), c.parameters);
    }
}

// A stored implementation of another kind keeps the frame's own values and
// the component-level parameters only.
TEST_F(SourceFrames, StoredParametersOfAnotherKind) {
  data_.Parameters.AddValue("Value", "5");
  data_.Parameters.AddValue("Resistance", "1k");
  data_.Parameters.AddValueEx("Tolerance", "5%", 0, 0);
  // Items(2) is Tolerance, the third one added. This flag is what keeps it in the expected set,
  // while Resistance, which lacks the flag and is not a DC Source parameter, drops out.
  data_.Parameters.Items(2)->ComponentLevel = true;
  TSimImplEditor* frame = Frame("Current Source", "DC Source");
  EXPECT_EQ(frame_text::ParameterSet(*frame->Parameters), "Value=5,Tolerance=5%*,AC Magnitude=*,AC Phase=*");
  // The set no longer matches what was stored, with Resistance gone and two AC parameters added,
  // and the frame is expected to say so.
  EXPECT_TRUE(frame->IsModified());
}

// Sends each text through LoadControls into rows and back through SaveControls. Runs of blanks,
// tabs and line breaks separate cells and come back as one blank, and a quoted word stays one cell
// with its quotes. An odd number of words leaves the last value empty: "0 0 1u" gives the row
// "1u," and is stored with a blank at its end.
TEST_F(SourceFrames, PiecewiseLinearStoredFormAndLoad) {
  struct Case {
    const char *stored, *rows, *storedAgain;
  } cases[] = {
      {"0 0 1u 5 2u 5", "0,0;1u,5;2u,5", "0 0 1u 5 2u 5"},
      {"0 0 1u", "0,0;1u,", "0 0 1u "},
      {"0  0\r\n 1u\t5 ", "0,0;1u,5", "0 0 1u 5"},
      {"0 \"a b\" 1u '5 V'", "0,\"a b\";1u,'5 V'", "0 \"a b\" 1u '5 V'"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Dropping the manager makes the next Frame call build a new one, so no case begins with the
    // rows of the case before.
    manager_.reset();
    TSimImplEditor* frame = PiecewiseLinear(c.stored);
    EXPECT_EQ(PairRows(Table(frame)), c.rows);
    frame->SaveControls();
    std::string value;
    frame->GetParameterValue("Time-Value Pairs", value);
    EXPECT_EQ(value, c.storedAgain);
  }
}

// Two segments need three rows, so two good rows are refused. The order of the checks shows in the
// case with "5 V": it also has only two rows, yet the message about the value is the one expected.
// Equal times pass as ascending, and an empty value passes in the last row but not in the first.
TEST_F(SourceFrames, PiecewiseLinearChecks) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> rows;
    const char* box;  // empty: passes
  } cases[] = {
      {{{"0", "0"}, {"1u", "5"}, {"2u", "5"}}, ""},
      {{{"0", "0"}, {"1u", "5"}, {"1u", ""}}, ""},
      {{{"0", "0"}, {"1u", "5"}}, "There must be at least two linear segments."},
      {{{"0", "0"}, {"2u", "5"}, {"1u", "5"}}, "The start times must be in ascending order."},
      {{{"0", "0"}, {"{t1}", "5"}, {"2u", "5"}}, "The value \"{t1}\" is not a valid engineering value."},
      {{{"0", "0"}, {"1u", "5 V"}}, "The value \"5 V\" is not a valid engineering value."},
      {{{"0", "0"}, {"", "5"}, {"2u", "5"}}, "The value \"\" is not a valid engineering value."},
      {{{"0", ""}, {"1u", "5"}, {"2u", "5"}}, "The value \"\" is not a valid engineering value."},
  };
  // One frame serves all the cases. The rows are written straight into the table, so cells that
  // the stored text could not carry, such as an empty time, can be checked too.
  TSimImplEditor* frame = PiecewiseLinear("");
  TdxTreeList* table = Table(frame);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    table->ClearNodes();
    for (auto& [time, value] : c.rows) {
      TdxTreeListNode* row = table->Add();
      row->SetStrings(0, time);
      row->SetStrings(1, value);
    }
    // The boxes collect over the whole test, so they are emptied before each check to leave only
    // this case's message.
    boxes.clear();
    EXPECT_EQ(frame->ValidateParameters(), std::string(c.box).empty());
    // Comparing the whole list also proves the number of boxes: none when the case passes, exactly
    // one otherwise, even where a table breaks two rules.
    EXPECT_EQ(boxes, std::string(c.box).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
  }
}

// The dialog shows a frame again after another subkind: the rows stay as
// they were, an empty cell inside the table included; Add and Delete change
// what is stored.
TEST_F(SourceFrames, PiecewiseLinearRowsSurviveShowingAgain) {
  TSimImplEditor* frame = PiecewiseLinear("0 0 1u 5 2u 5");
  TdxTreeList* table = Table(frame);
  // Empties the time of the middle row. Text split at blanks cannot hold such a cell: read back,
  // the rows would close up to "0,0;5,2u;5,1;1,".
  table->Items(1)->SetStrings(0, "");
  auto* add = dynamic_cast<TWinXPCustomButton*>(Control(frame, "Button_Add"));
  ASSERT_NE(add, nullptr);
  add->Click();
  // Three rounds of what the dialog does on leaving and showing the frame. Rows read again from
  // the stored text, or added to the ones already there, would show up in the comparison below.
  for (int shown = 0; shown < 3; ++shown) {
    frame->SaveControls();
    frame->ArrangeControls();
    frame->LoadControls();
  }
  EXPECT_EQ(PairRows(table), "0,0;,5;2u,5;1,1");
  // Delete works on the focused row, so the focus is set to the first one before the click.
  table->SetFocusedNode(table->Items(0));
  dynamic_cast<TWinXPCustomButton*>(Control(frame, "Button_Delete"))->Click();
  frame->SaveControls();
  std::string value;
  frame->GetParameterValue("Time-Value Pairs", value);
  // Row "0,0" is gone and the next row has an empty time, so the stored text begins with that
  // row's value, 5, without a blank in front.
  EXPECT_EQ(value, "5 2u 5 1 1");
}

TEST_F(SourceFrames, PiecewiseLinearAndEquationLayout) {
  TSimImplEditor* pwl = PiecewiseLinear("0 0 1u 5 2u 5");
  // Writes a control's place as "left,top widthxheight", for example "120,20 486x21", so one
  // comparison covers all four numbers.
  auto place = [](TControl* c) {
    return std::to_string(c->Left()) + "," + std::to_string(c->Top()) + " " + std::to_string(c->Width()) + "x" +
           std::to_string(c->Height());
  };
  // The group box gives up what the check box grew beyond 128 for its
  // caption, so that the check box ends 20 pixels before the frame's edge.
  auto* check = dynamic_cast<TCheckBox*>(Control(pwl, "CheckBox_TimeValuePairs"));
  // Caption width depends on the font, so the places below are worked out from the measured
  // growth. With a check box 138 wide, grown is 10: the group box is 428 wide, the buttons start
  // at 354, the table is 332 wide, and the check box runs from 462 to 600.
  const int grown = check->Width() - 128;
  EXPECT_GE(grown, 0);
  EXPECT_EQ(place(Control(pwl, "GroupBox_TimeValuePairs")), "20,95 " + std::to_string(438 - grown) + "x155");
  EXPECT_EQ(place(Control(pwl, "Button_Add")), std::to_string(364 - grown) + ",40 60x24");
  EXPECT_EQ(place(Control(pwl, "Button_Delete")), std::to_string(364 - grown) + ",72 60x24");
  EXPECT_EQ(place(Control(pwl, "TreeList_TimeValuePairs")), "14,20 " + std::to_string(342 - grown) + "x127");
  EXPECT_EQ(check->Left(), 472 - grown);
  EXPECT_EQ(check->Left() + check->Width(), 620 - 20);
  EXPECT_EQ(check->Top(), 95);
  EXPECT_EQ(check->Caption(), "Component parameter");
  TdxTreeList* table = Table(pwl);
  EXPECT_EQ(table->Columns(0)->Caption(), "Time (s)");
  EXPECT_EQ(table->Columns(1)->Caption(), "Voltage (V)");
  // The second column is headed by the quantity of the source's kind. ArrangeControls alone must
  // be enough for this, as nothing is loaded here.
  TSimImplEditor* current = Frame("Current Source", "Piecewise Linear");
  current->ArrangeControls();
  EXPECT_EQ(Table(current)->Columns(1)->Caption(), "Current (A)");

  TSimImplEditor* equation = Frame("Current Source", "Equation");
  equation->ArrangeControls();
  // Arranging a second time must leave the controls where the first pass put them, so the fixed
  // places below would expose any shift that adds up.
  equation->ArrangeControls();
  TControl* edit = Control(equation, "Edit_Equation");
  EXPECT_EQ(place(edit), "120,20 486x21");
  auto* box = dynamic_cast<TCheckBox*>(Control(equation, "CheckBox_Equation"));
  EXPECT_EQ(box->Left(), 120);
  EXPECT_EQ(box->Top(), 45);
  EXPECT_EQ(box->Caption(), "Component parameter");
  // Both captioned check boxes show their whole caption.
  for (TCheckBox* captioned : {box, check}) {
    // The bitmap's canvas takes over the check box's own font, so the caption is measured as it is
    // drawn and not in a default font.
    TBitmap measure;
    measure.Canvas()->Font()->Assign(captioned->Font());
    EXPECT_GE(captioned->Width(), 13 + 4 + measure.Canvas()->TextWidth(captioned->Caption()));
    EXPECT_LE(captioned->Left() + captioned->Width(), 620);
  }
  // An equation is free text; a gain is a value.
  auto* equationEdit = dynamic_cast<TEdit*>(edit);
  equationEdit->SetText("V(1)*2");
  // The equation edit may have no exit handler at all, which is as good as one that accepts the
  // text. The gain edit below must have one.
  if (equationEdit->OnExit) equationEdit->OnExit(equationEdit);
  auto* gain = dynamic_cast<TEdit*>(Control(Frame("Voltage Source", "Voltage-Controlled"), "Edit_Gain"));
  gain->SetText("V(1)*2");
  ASSERT_TRUE(bool(gain->OnExit));
  gain->OnExit(gain);
  // Both edits were left with the same text, and the single box in the list is the one for the
  // gain, so the equation raised none.
  EXPECT_EQ(boxes, std::vector<std::string>{"V(1)*2 is not a valid value!"});
}

// The longer captions ("Fall Time Constant") still end before their edits.
TEST_F(SourceFrames, LabelsEndBeforeTheirEdits) {
  for (const char* subKind : {"DC Source", "Sinusoidal", "Single-Frequency FM", "Piecewise Linear", "Pulse",
                              "Exponential", "Current-Controlled", "Equation"}) {
    TSimImplEditor* frame = Frame("Voltage Source", subKind);
    frame->ArrangeControls();
    for (int i = 0; i < frame->ComponentCount(); ++i) {
      auto* label = dynamic_cast<TLabel*>(frame->Components(i));
      // Labels and edits are paired by name: cutting the six characters of "Label_" turns
      // "Label_Gain" into "Edit_Gain". Other labels, and those without such an edit, are passed
      // over.
      if (!label || label->Name().rfind("Label_", 0) != 0) continue;
      auto* edit = dynamic_cast<TControl*>(frame->FindComponent("Edit_" + label->Name().substr(6)));
      if (!edit) continue;
      SCOPED_TRACE(std::string(subKind) + " " + label->Caption());
      TBitmap measure;
      measure.Canvas()->Font()->Assign(label->Font());
      EXPECT_GE(label->Left(), 0);
      // The width of the drawn caption counts here, not the label's own width, because the text is
      // what would run into the edit.
      EXPECT_LT(label->Left() + measure.Canvas()->TextWidth(label->Caption()), edit->Left());
    }
  }
}
