// The initial-condition and passive-part frames as the registry makes them:
// their fixed facts, parameter sets, rows and checks.
#include <gtest/gtest.h>
#include <memory>
#include "Forms.h"
#include "FrameUnitFixture.h"
#include "Frame_SimImplEditor.h"
#include "Graphics.h"
#include "ImplEditorFrames.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinMessageBox.h"

namespace passive_frames {
struct TFrameCase {
  const char *Kind, *SubKind, *Qualifier, *ClassName, *Prefix, *Pins;
  bool RequiresModel;
  const char* Template;
  // "Name=Default" in order, "*" after a component-level one.
  const char* Parameters;
  // The value controls, in the parameters' order.
  std::vector<const char*> Edits;
  bool HeadingLabel, OrLabel;
};

// clang-format off
const TFrameCase kFrames[] = {
    {"Initial Condition", "Set Initial Condition", "", "TInitialConditionEditor", "", "1", false,
     ".IC V(%1)=@\"INITIAL VOLTAGE\"", "Initial Voltage=*", {"Edit_InitialVoltage"}, false, false},
    {"initial condition", "initial node voltage guess", "", "TInitialConditionEditor", "", "1", false,
     ".NODESET V(%1)=@\"INITIAL VOLTAGE\"", "Initial Voltage=*", {"Edit_InitialVoltage"}, false, false},
    {"General", "Capacitor", "", "TCapacitorImplEditorFrame", "C", "POS,NEG", false,
     "@DESIGNATOR %1 %2 @VALUE ?\"INITIAL VOLTAGE\"|IC=@\"INITIAL VOLTAGE\"|", "Value=*;Initial Voltage=",
     {"Edit_Capacitance", "Edit_InitialVoltage"}, true, false},
    {"General", "Capacitor(Semiconductor)", "", "TSemiconductorCapacitorImplEditorFrame", "C", "POS,NEG", true,
     "@DESIGNATOR %1 %2 &VALUE &MODEL ?LENGTH|L=@LENGTH| ?WIDTH|W=@WIDTH| ?\"INITIAL VOLTAGE\"|IC=@\"INITIAL "
     "VOLTAGE\"|",
     "Value=;Length=;Width=;Initial Voltage=", {"Edit_Value", "Edit_Length", "Edit_Width", "Edit_InitialVoltage"},
     true, true},
    {"General", "Resistor", "", "TResistorImplEditorFrame", "R", "1,2", false, "@DESIGNATOR %1 %2 @VALUE", "Value=*",
     {"ResistanceEdit"}, false, false},
    {"General", "Potentiometer", "", "TPotentiometerImplEditorFrame", "R", "1,2,3", false,
     "@\"DESIGNATOR\"A %1 %2 {@VALUE * @\"SET POSITION\"}\\n@\"DESIGNATOR\"B %2 %3 {@VALUE - (@VALUE * @\"SET "
     "POSITION\")}",
     "Value=*;Set Position=*", {"ResistanceEdit", "VariableSettingEdit"}, true, false},
    {"General", "Resistor(Semiconductor)", "", "TSemiconductorResistorImplEditorFrame", "R", "1,2", true,
     "@DESIGNATOR %1 %2 &VALUE &MODEL ?LENGTH|L=@LENGTH| ?WIDTH|W=@WIDTH| ?TEMPERATURE|TEMP=@TEMPERATURE|",
     "Value=;Length=;Width=;Temperature=", {"Edit_Value", "Edit_Length", "Edit_Width", "Edit_Temperature"}, true,
     true},
    {"General", "Resistor(Variable)", "", "TVariableResistorImplEditorFrame", "R", "1,2", false,
     "@DESIGNATOR %1 %2 {@VALUE * @\"SET POSITION\"}", "Value=*;Set Position=",
     {"Edit_Resistance", "Edit_VariableSetting"}, true, false},
    {"General", "Inductor", "", "TInductanceImplEditorFrame", "L", "POS,NEG", false,
     "@DESIGNATOR %1 %2 @VALUE ?\"INITIAL CURRENT\"|IC=@\"INITIAL CURRENT\"|", "Value=*;Initial Current=",
     {"Edit_Inductance", "Edit_InitialCurrent"}, true, false},
    {"General", "Coupled Inductors", "", "TCoupledInductorsImplEditorFrame", "K", "POSA,NEGA,POSB,NEGB", false,
     "LA_@DESIGNATOR %1 %2 @\"INDUCTANCE A\"\\nLB_@DESIGNATOR %3 %4 @\"INDUCTANCE B\"\\n@DESIGNATOR LA_@DESIGNATOR "
     "LB_@DESIGNATOR @\"COUPLING FACTOR\"",
     "Inductance A=1mH*;Inductance B=1mH*;Coupling Factor=0.999*",
     {"Edit_InductanceA", "Edit_InductanceB", "Edit_CouplingFactor"}, true, false},
};
// clang-format on

// The control of a row and its label and check box, named alike.
std::string RowOf(const std::string& control) {
  if (control.rfind("Edit_", 0) == 0) return control.substr(5);
  return control.substr(0, control.size() - 4);
}

class PassiveFrames : public frame_text::FrameUnitTest {
protected:
  // A frame of a fresh dialog, over the implementation's current parameters.
  TSimImplEditor* Frame(const std::string& kind, const std::string& subKind, const std::string& qualifier = "") {
    manager_.reset();
    manager_ = std::make_unique<TSimImplementationEditorManager>(&form_, &data_);
    TSimImplEditor* frame = manager_->FindEditor(kind, subKind, qualifier);
    if (frame) {
      frame->SetParent(&form_);
      frame->OnShowRequest = [this](void*) { ++showRequests; };
    }
    return frame;
  }
  template <class T>
  T* Find(TSimImplEditor* frame, const std::string& name) {
    return dynamic_cast<T*>(frame->FindComponent(name));
  }
  int showRequests = 0;
  TForm form_{nullptr};
  TImplementationData_Sch data_{nullptr, nullptr};
  std::unique_ptr<TSimImplementationEditorManager> manager_;
};
}  // namespace passive_frames
using passive_frames::kFrames;
using passive_frames::PassiveFrames;
using passive_frames::RowOf;
using passive_frames::TFrameCase;

TEST_F(PassiveFrames, EachRegistrationGivesItsFrameWithItsFixedFactsAndDefaults) {
  for (const TFrameCase& c : kFrames) {
    SCOPED_TRACE(c.SubKind);
    TSimImplEditor* frame = Frame(c.Kind, c.SubKind, c.Qualifier);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->ClassName(), c.ClassName);
    std::string prefix = "?", text;
    frame->GetSpicePrefix(prefix);
    EXPECT_EQ(prefix, c.Prefix);
    TStringList pins;
    frame->GetModelPins(pins);
    EXPECT_EQ(frame_text::Joined(pins), c.Pins);
    EXPECT_EQ(frame->RequiresModel(), c.RequiresModel);
    EXPECT_FALSE(frame->PinsFromModel() || frame->CanEditNetlist() || frame->CanEditSpicePrefix() ||
                 frame->IsGenericEditor());
    frame->GetNetlistTemplate(text);
    EXPECT_EQ(text, c.Template);
    EXPECT_EQ(frame_text::ParameterSet(*frame->Parameters, ";"), c.Parameters);
    EXPECT_TRUE(frame->IsModified());
    EXPECT_TRUE(frame->ValidateParameters());

    // The rows: each edit one row down from the last by its row number, the
    // label captioned with the parameter's name, the check box captioned
    // only where the form has no heading label.
    frame->ArrangeControls();
    frame->ArrangeControls();
    for (size_t i = 0; i < c.Edits.size(); ++i) {
      auto* edit = Find<TCustomEdit>(frame, c.Edits[i]);
      auto* label = Find<TLabel>(frame, "Label_" + RowOf(c.Edits[i]));
      auto* check = Find<TCheckBox>(frame, "CheckBox_" + RowOf(c.Edits[i]));
      ASSERT_TRUE(edit && label && check) << c.Edits[i];
      EXPECT_EQ(label->Caption(), frame->Parameters->Items(int(i))->Name);
      EXPECT_EQ(check->Caption(), c.HeadingLabel ? "" : "Component parameter");
      // A captioned box holds its whole caption, measured in its own font.
      TBitmap measure;
      measure.Canvas()->Font()->Assign(check->Font());
      if (!c.HeadingLabel) {
        EXPECT_GE(check->Width(), 13 + 4 + measure.Canvas()->TextWidth(check->Caption()));
      }
      EXPECT_LE(check->Left() + check->Width(), frame->Width());
      measure.Canvas()->Font()->Assign(label->Font());
      EXPECT_LT(label->Left() + measure.Canvas()->TextWidth(label->Caption()), edit->Left());
      EXPECT_EQ(check->Top(), edit->Top());
      EXPECT_EQ(edit->Left(), 120);
      EXPECT_EQ((edit->Top() + 5) % 25, 0);
    }
    EXPECT_EQ(Find<TLabel>(frame, "Label_ComponentParameter") != nullptr, c.HeadingLabel);
    auto* orLabel = Find<TLabel>(frame, "Label_Or");
    ASSERT_EQ(orLabel != nullptr, c.OrLabel);
    if (orLabel) {
      EXPECT_EQ(orLabel->Caption(), "OR");
      EXPECT_EQ(orLabel->Left(), 25);
      EXPECT_EQ(orLabel->Top(), 49);
    }
  }
  // The semiconductor parts leave rows 2 and 5 free for the "OR" and a gap.
  TSimImplEditor* frame = Frame("General", "Resistor(Semiconductor)");
  frame->ArrangeControls();
  EXPECT_EQ(Find<TCustomEdit>(frame, "Edit_Length")->Top(), 70);
  EXPECT_EQ(Find<TCustomEdit>(frame, "Edit_Temperature")->Top(), 145);
}

// The two initial-condition entries share a class: one dialog makes a frame
// for each, with a name of its own beside the other.
TEST_F(PassiveFrames, OneDialogHoldsBothInitialConditionFrames) {
  TSimImplementationEditorManager manager(&form_, &data_);
  TSimImplEditor* guess = manager.FindEditor("Initial Condition", "Initial Node Voltage Guess", "");
  TSimImplEditor* set = manager.FindEditor("Initial Condition", "Set Initial Condition", "");
  ASSERT_TRUE(guess && set);
  EXPECT_NE(guess, set);
  EXPECT_EQ(guess->Name(), "InitialConditionEditor");
  EXPECT_EQ(set->Name(), "InitialConditionEditor_1");
  std::string a, b;
  guess->GetNetlistTemplate(a);
  set->GetNetlistTemplate(b);
  EXPECT_EQ(a, ".NODESET V(%1)=@\"INITIAL VOLTAGE\"");
  EXPECT_EQ(b, ".IC V(%1)=@\"INITIAL VOLTAGE\"");
  EXPECT_NE(set->FindComponent("Edit_InitialVoltage"), guess->FindComponent("Edit_InitialVoltage"));
}

// A stored implementation of another kind: the frame's own names keep their
// values and flags, foreign ones go unless they are component level, and the
// missing ones come with their defaults.
TEST_F(PassiveFrames, StoredParametersOfAnotherKindKeepOnlyTheFramesAndComponentLevelOnes) {
  for (const TFrameCase& c : kFrames) {
    SCOPED_TRACE(c.SubKind);
    const std::string defaults = c.Parameters;
    const std::string first = defaults.substr(0, defaults.find('='));
    const bool firstLevel = defaults.substr(0, defaults.find(';')).back() == '*';
    data_.Parameters = TParameterDataList();
    data_.Parameters.AddValue("Foreign", "x");
    data_.Parameters.AddValue("Shared", "y");
    data_.Parameters.FindByName("Shared")->ComponentLevel = true;
    data_.Parameters.AddValue(first, "7");
    data_.Parameters.FindByName(first)->ComponentLevel = !firstLevel;
    // The frame's first name written in another case is the same parameter.
    data_.Parameters.FindByName(first)->Name = UpperCase(first);
    TSimImplEditor* frame = Frame(c.Kind, c.SubKind, c.Qualifier);
    ASSERT_NE(frame, nullptr);
    std::string rest = defaults.find(';') == std::string::npos ? "" : defaults.substr(defaults.find(';'));
    EXPECT_EQ(frame_text::ParameterSet(*frame->Parameters, ";"),
              "Shared=y*;" + UpperCase(first) + "=7" + (firstLevel ? "" : "*") + rest);
  }
}

// Load shows every value and flag, Save writes the controls back, and
// arranging the rows again leaves what the controls hold.
TEST_F(PassiveFrames, ControlsShowAndStoreTheParameters) {
  for (const TFrameCase& c : kFrames) {
    SCOPED_TRACE(c.SubKind);
    data_.Parameters = TParameterDataList();
    TSimImplEditor* frame = Frame(c.Kind, c.SubKind, c.Qualifier);
    ASSERT_NE(frame, nullptr);
    for (int i = 0; i < frame->Parameters->Count(); ++i)
      frame->Parameters->Items(i)->Value = std::to_string(i + 1) + "k";
    frame->ArrangeControls();
    frame->LoadControls();
    for (size_t i = 0; i < c.Edits.size(); ++i) {
      auto* edit = Find<TCustomEdit>(frame, c.Edits[i]);
      auto* check = Find<TCheckBox>(frame, "CheckBox_" + RowOf(c.Edits[i]));
      EXPECT_EQ(edit->Text(), std::to_string(i + 1) + "k");
      EXPECT_EQ(check->Checked(), frame->Parameters->Items(int(i))->ComponentLevel);
      edit->SetText("{P" + std::to_string(i) + "}");
      check->SetChecked(!check->Checked());
    }
    const std::string shown = c.Edits.empty() ? "" : Find<TCustomEdit>(frame, c.Edits[0])->Text();
    frame->ArrangeControls();
    EXPECT_EQ(Find<TCustomEdit>(frame, c.Edits[0])->Text(), shown);
    frame->SaveControls();
    for (size_t i = 0; i < c.Edits.size(); ++i) {
      const TParameterData* p = frame->Parameters->Items(int(i));
      EXPECT_EQ(p->Value, "{P" + std::to_string(i) + "}");
      EXPECT_EQ(p->ComponentLevel, Find<TCheckBox>(frame, "CheckBox_" + RowOf(c.Edits[i]))->Checked());
    }
  }
}

// The position must lie in 0 .. 1. The potentiometer takes the user to its
// page and edit; the variable resistor only says so, in its own words.
TEST_F(PassiveFrames, PositionRangeChecks) {
  struct Frames {
    const char *SubKind, *Edit, *Message;
    int ShowRequests;
  } frames[] = {
      {"Potentiometer", "VariableSettingEdit", "Variable setting must be in the range 0 to 1", 1},
      {"Resistor(Variable)", "Edit_VariableSetting", "Variable setting must be in the range [0,1] (inclusive)", 0},
  };
  struct Value {
    const char* Text;
    bool Passes;
  } values[] = {{"1.2", false}, {"-1m", false}, {"2", false},  {"500m", true}, {"", true},
                {"0", true},    {"1", true},    {"0,5", true}, {"{POS}", true}};
  for (const Frames& f : frames)
    for (const Value& v : values) {
      SCOPED_TRACE(std::string(f.SubKind) + " " + v.Text);
      TSimImplEditor* frame = Frame("General", f.SubKind);
      boxes.clear();
      showRequests = 0;
      Find<TCustomEdit>(frame, f.Edit)->SetText(v.Text);
      EXPECT_EQ(frame->ValidateParameters(), v.Passes);
      EXPECT_EQ(boxes, v.Passes ? std::vector<std::string>{} : std::vector<std::string>{f.Message});
      EXPECT_EQ(showRequests, v.Passes ? 0 : f.ShowRequests);
    }
}

// Every edit of every frame is checked when the user leaves it; the check
// says what it refused and leaves the text as typed.
TEST_F(PassiveFrames, LeavingAnEditChecksItsValue) {
  for (const TFrameCase& c : kFrames)
    for (const char* name : c.Edits) {
      SCOPED_TRACE(std::string(c.SubKind) + " " + name);
      auto* edit = Find<TCustomEdit>(Frame(c.Kind, c.SubKind, c.Qualifier), name);
      ASSERT_TRUE(edit && edit->OnExit);
      boxes.clear();
      showRequests = 0;
      edit->SetText("abc");
      edit->OnExit(edit);
      EXPECT_EQ(boxes, std::vector<std::string>{"abc is not a valid value!"});
      EXPECT_EQ(showRequests, 1);
      EXPECT_EQ(edit->Text(), "abc");
    }
  struct Value {
    const char* Text;
    bool Passes;
  } values[] = {{"1 k", false},    {"abc", false},  {"{R", false}, {"R}", false}, {"1k", true},
                {"-2.5E-3", true}, {"{R*2}", true}, {"", true},    {".5", true},  {"+1MEG", true}};
  auto* edit = Find<TCustomEdit>(Frame("General", "Resistor"), "ResistanceEdit");
  for (const Value& v : values) {
    SCOPED_TRACE(v.Text);
    boxes.clear();
    edit->SetText(v.Text);
    edit->OnExit(edit);
    EXPECT_EQ(boxes, v.Passes ? std::vector<std::string>{}
                              : std::vector<std::string>{std::string(v.Text) + " is not a valid value!"});
  }
}
