// The editor registry, the frames' shared routines and the generic editor.
#include <gtest/gtest.h>
#include <memory>
#include "Forms.h"
#include "FrameUnitFixture.h"
#include "Frame_GeneralImplEditor.h"
#include "StdCtrls.h"
#include "TreeList.h"
#include "WinMessageBox.h"
#include "XPTreeList.h"

namespace {
// A frame that answers its qualifier, registered under kinds of the tests' own.
class TProbeFrame : public TSimImplEditor {
public:
  using TSimImplEditor::TSimImplEditor;
  bool ValidateParameters() override { return true; }
  void GetNetlistTemplate(std::string& text) override { text = "probe " + Qualifier; }
};
// Leaves GetNetlistTemplate as the base class has it, so SharedTemplateRoutines can read the
// base's own template through this frame.
class TProbeSubcircuitFrame : public TBaseSubcircuitImplEditorFrame {
public:
  using TBaseSubcircuitImplEditorFrame::TBaseSubcircuitImplEditorFrame;
  bool ValidateParameters() override { return true; }
};

// The static's initialiser runs on the first call, so the fixture can call this before each test
// without entering the same editors twice. "Spice Subcircuit" gets two entries, one with a
// qualifier and one with an empty qualifier, to exercise the choice between them.
void RegisterProbes() {
  static const bool done = [] {
    RegisterImplEditor("Probe Source", "Pulse", ImplEditorClass<TProbeFrame>(), "Voltage");
    RegisterImplEditor("Probe General", "Spice Subcircuit", ImplEditorClass<TProbeFrame>(), "SIMetrix_LOSSYL");
    RegisterImplEditor("Probe General", "Spice Subcircuit", ImplEditorClass<TProbeFrame>(), "");
    RegisterImplEditor("Probe General", "Subcircuit Base", ImplEditorClass<TProbeSubcircuitFrame>(), "");
    RegisterGeneralImplEditorFrame();
    return true;
  }();
  (void)done;
}

// Gives "left,top widthxheight", so one comparison checks a control's whole rectangle.
std::string Place(TControl* c) {
  return std::to_string(c->Left()) + "," + std::to_string(c->Top()) + " " + std::to_string(c->Width()) + "x" +
         std::to_string(c->Height());
}

class ImplEditors : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterProbes();
    SetMessageBoxProvider([this](const TMessageBoxRequest& r) {
      boxes.push_back(r.text);
      return IDOK;
    });
  }
  // The provider's lambda captures this fixture, so it has to be removed before the fixture is
  // destroyed.
  void TearDown() override { SetMessageBoxProvider(nullptr); }
  // Builds the manager on first use. A test can therefore fill data_ beforehand, or reset manager_
  // to have the next call start over from the current data_.
  TSimImplementationEditorManager& Manager() {
    if (!manager_) manager_ = std::make_unique<TSimImplementationEditorManager>(&form_, &data_);
    return *manager_;
  }
  // Stores the netlist in data_ before the lookup and the load, so that the frame comes back with
  // it as its template. The lower-case kind and subkind rely on the lookup ignoring case.
  TGeneralImplEditorFrame* Generic(const std::string& netlist) {
    data_.Netlist = netlist;
    auto* frame = dynamic_cast<TGeneralImplEditorFrame*>(Manager().FindEditor("general", "generic editor", "X"));
    frame->SetParent(&form_);
    frame->LoadControls();
    return frame;
  }
  std::vector<std::string> boxes;
  TForm form_{nullptr};
  TImplementationData_Sch data_{nullptr, nullptr};
  // Declared after form_ and data_, so it is destroyed before the two objects whose addresses it
  // was given.
  std::unique_ptr<TSimImplementationEditorManager> manager_;
};
}  // namespace

TEST_F(ImplEditors, FindEditorByKindSubKindAndQualifier) {
  auto& m = Manager();
  TSimImplEditor* lossy = m.FindEditor("Probe General", "Spice Subcircuit", "SIMetrix_LOSSYL");
  ASSERT_NE(lossy, nullptr);
  EXPECT_EQ(lossy->Qualifier, "SIMetrix_LOSSYL");
  // The same pointer comes back, so a manager keeps the frame it made for an entry, and case does
  // not matter in any of the three names.
  EXPECT_EQ(m.FindEditor("probe general", "spice subcircuit", "simetrix_lossyl"), lossy);
  // "MYSUB" matches no registered qualifier, so the entry with the empty one is taken, and the
  // frame's Qualifier stays empty.
  TSimImplEditor* plain = m.FindEditor("Probe General", "Spice Subcircuit", "MYSUB");
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(plain, lossy);
  EXPECT_EQ(plain->Qualifier, "");
  // A subkind of one entry takes any qualifier; the frame keeps the registered one.
  TSimImplEditor* pulse = m.FindEditor("Probe Source", "Pulse", "anything");
  ASSERT_NE(pulse, nullptr);
  EXPECT_EQ(pulse->Qualifier, "Voltage");
  EXPECT_EQ(m.FindEditor("Probe General", "Unknown", ""), nullptr);
  EXPECT_EQ(m.FindEditor("Nothing", "Pulse", ""), nullptr);
  // An unknown kind gives null, not an empty list, so callers must check before dereferencing.
  EXPECT_EQ(m.SubKindsOf("Nothing"), nullptr);
  // The subkind registered under two qualifiers is listed once.
  EXPECT_EQ(frame_text::Joined(*m.SubKindsOf("probe general")), "Spice Subcircuit,Subcircuit Base");
  // Kinds sorted ignoring case.
  EXPECT_LT(m.Kinds().IndexOf("General"), m.Kinds().IndexOf("Probe General"));
  // A new manager makes new frames.
  manager_.reset();
  EXPECT_NE(Manager().FindEditor("Probe Source", "Pulse", ""), nullptr);
}

// The same string is passed to each call, so the expectations also show that a routine replaces
// its contents and does not append.
TEST_F(ImplEditors, SharedTemplateRoutines) {
  std::string text;
  TSimImplEditor::ParameterOrDefault("td", "0", text);
  EXPECT_EQ(text, "?TD/&TD//0/");
  // Names and values come out in upper case. The hyphen in 1E-3 brings the quotes, which the plain
  // 0 above does without; a space does the same below.
  TSimImplEditor::ParameterOrDefault("td", "1e-3", text);
  EXPECT_EQ(text, "?TD/&TD//\"1E-3\"/");
  // With an empty keyword the parameter's own name stands on the left of the equals sign.
  TSimImplEditor::OptionalKeywordAssignment("area factor", "", text);
  EXPECT_EQ(text, "?\"AREA FACTOR\"|\"AREA FACTOR\"=@\"AREA FACTOR\"|");
  TSimImplEditor::KeywordAssignment("ic-v", "ic", text);
  EXPECT_EQ(text, "IC=@\"IC-V\"");
  TSimImplEditor::ParameterReference("Value", true, text);
  EXPECT_EQ(text, "&VALUE");
  // The result stops before @VALUE: the designator and pins are kept and the parameter reference
  // is dropped.
  Generic("@DESIGNATOR %1 %2 @VALUE")->DesignatorAndPins(text);
  EXPECT_EQ(text, "@DESIGNATOR %1 %2");
  // A subcircuit without a model file has no pins and no parameter section.
  Manager().FindEditor("Probe General", "Subcircuit Base", "")->GetNetlistTemplate(text);
  EXPECT_EQ(text, "@DESIGNATOR @MODEL");
}

TEST_F(ImplEditors, PlaceRowLaysOutLabelEditAndCheckBox) {
  auto* label = new TLabel(&form_);
  auto* edit = new TEdit(&form_);
  auto* check = new TCheckBox(&form_);
  auto* header = new TLabel(&form_);
  for (TControl* c : std::initializer_list<TControl*>{label, edit, check, header}) c->SetParent(&form_);
  edit->SetHeight(21);
  TSimImplEditor::PlaceRow("Gain", label, edit, check, nullptr, 2, 1, false);
  EXPECT_EQ(Place(edit), "120,45 130x21");
  EXPECT_EQ(label->Left(), 20);
  EXPECT_EQ(label->Top(), 49);
  EXPECT_EQ(Place(check), "260,45 128x21");
  EXPECT_EQ(check->Caption(), "Component parameter");
  // Set before the call because the check box is placed from the header's width. With a width of
  // 60 the header runs from 561 to 621, and the check box starts at 465 + 86 + 30 = 581, 10 left
  // of the header's middle.
  header->SetWidth(60);
  TSimImplEditor::PlaceRow("Rin", label, edit, check, header, 1, 2, true);
  EXPECT_EQ(edit->Left(), 216 + 120 + 84 + 45);
  EXPECT_EQ(edit->Width(), 86);
  EXPECT_EQ(header->Caption(), "Component parameter");
  EXPECT_EQ(header->Left(), edit->Left() + 96);
  EXPECT_EQ(check->Left(), edit->Left() + 86 + header->Width() / 2);
  // The first call gave the check box this caption; with a header the words move there and the
  // box's own caption is cleared.
  EXPECT_EQ(check->Caption(), "");
}

TEST_F(ImplEditors, GenericEditorPinsFollowTheTemplate) {
  struct Case {
    const char *netlist, *pins;
    bool requiresModel;
  } cases[] = {
      {"@DESIGNATOR %1 %2 @VALUE", "1,2", false},
      {"@DESIGNATOR %OUT %IN &model", "IN,OUT", true},
      {"A@DESIGNATOR [%1I %2I] [%3O] @MODEL", "1,2,3", true},
      {"A@DESIGNATOR %1I %2I %3O", "1I,2I,3O", false},
      {"@DESIGNATOR 100%% %2", "2", false},
      {"@DESIGNATOR %1%2", "1,2", false},
      {"", "", false},
  };
  for (auto& c : cases) {
    TGeneralImplEditorFrame* frame = Generic("");
    frame->SetNetlistTemplate(c.netlist);
    TStringList pins;
    frame->GetModelPins(pins);
    EXPECT_EQ(frame_text::Joined(pins), c.pins) << c.netlist;
    EXPECT_EQ(frame->RequiresModel(), c.requiresModel) << c.netlist;
  }
  // A parameter's pin references count when the template names the parameter.
  data_.Parameters.AddValue("CTRL", "%5");
  // Drops the manager so that Generic builds its frame from data_ with CTRL already in it.
  manager_.reset();
  TGeneralImplEditorFrame* frame = Generic("@DESIGNATOR %1 @CTRL");
  TStringList pins;
  frame->GetModelPins(pins);
  EXPECT_EQ(frame_text::Joined(pins), "1,5");
  frame->SetNetlistTemplate("@DESIGNATOR %1");
  // The list still holds 1,5 from the call before, so the result 1 shows that GetModelPins clears
  // it first. CTRL is still stored, but its %5 no longer counts.
  frame->GetModelPins(pins);
  EXPECT_EQ(frame_text::Joined(pins), "1");
}

TEST_F(ImplEditors, GenericEditorRowsAddDeleteAndCheckNames) {
  data_.Parameters.AddValue("New Parameter 1", "x");
  data_.Parameters.AddValue("", "hidden");
  // Type 2 shows as Integer, and read-only state 3 sets both flags, hence the two True cells
  // checked below.
  data_.Parameters.AddValueEx("Gain", "10", 2, 3);
  TGeneralImplEditorFrame* frame = Generic("@DESIGNATOR %1");
  TdxTreeList* grid = frame->ParametersTreeList();
  // The nameless record is kept but not shown; loading twice shows each row once.
  frame->LoadControls();
  ASSERT_EQ(grid->Count(), 2);
  EXPECT_EQ(grid->Items(1)->Strings(4), "Integer");
  EXPECT_EQ(grid->Items(1)->Strings(1) + grid->Items(1)->Strings(3), "TrueTrue");
  // Add takes the next free number when the first is stored already.
  frame->AddParameterButtonClick(nullptr);
  ASSERT_EQ(grid->Count(), 3);
  EXPECT_EQ(grid->Items(2)->Strings(0), "New Parameter 2");
  // Four records against three rows, as the nameless one is counted here.
  EXPECT_EQ(frame->Parameters->Count(), 4);
  // Differs from "Gain" in case alone, which is enough to be a duplicate. The message quotes the
  // name as typed in this row.
  grid->Items(2)->SetStrings(0, "gain");
  EXPECT_FALSE(frame->ValidateParameters());
  EXPECT_EQ(boxes, std::vector<std::string>{"Parameter name \"gain\" has been defined more than once."});
  // Deleting acts on the focused row, so the focus is set first; the row and its record go
  // together.
  grid->SetFocusedNode(grid->Items(2));
  frame->DeleteParameterButtonClick(nullptr);
  EXPECT_EQ(grid->Count(), 2);
  EXPECT_EQ(frame->Parameters->Count(), 3);
  EXPECT_TRUE(frame->ValidateParameters());
  grid->Items(1)->SetStrings(4, "float");
  grid->Items(1)->SetStrings(5, "True");
  grid->SetFocusedNode(grid->Items(1));
  frame->ParametersTreelistPopupMenuPopup(nullptr);
  frame->ReadOnlyNameMenuItemClick(nullptr);  // name read-only off again
  // Carries the grid's cells into the parameter records, which the checks below read.
  frame->SaveControls();
  const TParameterData* gain = frame->Parameters->FindByName("Gain");
  // The lower-case "float" is accepted and stored as 3. Switching off the name's flag, worth 1,
  // takes the read-only state from 3 to 2, leaving the value's flag.
  EXPECT_EQ(gain->ValueType, 3);
  EXPECT_EQ(gain->ReadOnlyState, 2);
  EXPECT_TRUE(gain->ComponentLevel);
}
