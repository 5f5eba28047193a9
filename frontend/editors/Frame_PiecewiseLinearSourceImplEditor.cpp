// Voltage/Current Source / Piecewise Linear: the DC and AC rows and a table
// of time-value pairs, stored as one text, or the pairs of a file given as
// the model location.
#include <cmath>
#include "FormStreams.h"
#include "Frame_SourceImplEditor.h"
#include "ImplEditorFrames.h"
#include "MessageBoxes.h"
#include "SpiceText.h"
#include "StdCtrls.h"
#include "WinXPButtons.h"
#include "XPGroups.h"
#include "XPTreeList.h"

class TPiecewiseLinearSourceImplEditorFrame : public TSourceFrame {
public:
  explicit TPiecewiseLinearSourceImplEditorFrame(TComponent* owner);
  void ArrangeControls() override;
  void LoadControls() override;
  void SaveControls() override;
  bool ValidateParameters() override;
  bool RequiresModel() override { return true; }
  void GetNetlistTemplate(std::string& text) override;

  void Button_AddClick(TObject* sender);
  void Button_DeleteClick(TObject* sender);
  // The table takes what is typed as it stands; nothing follows an edit.
  void TreeList_TimeValuePairsEdited(TObject*, TdxTreeListNode*) {}

  TdxTreeListColumn* Column_Time;
  TdxTreeListColumn* Column_Value;

private:
  static constexpr size_t kPairs = 3;  // the pairs' field, after the three rows
  // The group fills what the frame's size leaves: the dialog may arrange
  // the frame before the page that holds it has its size.
  void Resize() override {
    TSourceFrame::Resize();
    if (table_) ArrangeControls();
  }
  TXPTreeList* table_ = nullptr;
  TControl* group_ = nullptr;
  // The pairs text this frame last showed or stored: while the parameter
  // still holds it the table keeps its rows as they are, so showing the
  // frame again cannot move a pair into another row.
  std::string shownPairs_;
  bool shown_ = false;
};

namespace {
void RegisterPiecewiseLinearFormClasses() {
  static const bool done = [] {
    RegisterXPButtonsFormClasses();
    using F = TPiecewiseLinearSourceImplEditorFrame;
    RegisterMethodTable({IsInstanceOf<F>,
                         {PublishedMethod("Button_AddClick", &F::Button_AddClick),
                          PublishedMethod("Button_DeleteClick", &F::Button_DeleteClick)}});
    return true;
  }();
  (void)done;
}

bool Fails(const std::string& text) {
  ShowErrorBox(text);
  return false;
}
}  // namespace

TPiecewiseLinearSourceImplEditorFrame::TPiecewiseLinearSourceImplEditorFrame(TComponent* owner) : TSourceFrame(owner) {
  RegisterPiecewiseLinearFormClasses();
  ReadForm(DcAcFields("Edit_DCMagnitude", false, {{"Time-Value Pairs", "", true, 0, "TreeList_TimeValuePairs"}}));
  table_ = dynamic_cast<TXPTreeList*>(fields_.Control("TreeList_TimeValuePairs"));
  group_ = fields_.Control("GroupBox_TimeValuePairs");
  Column_Time = table_->CreateColumn();
  Column_Time->SetCaption("Time (s)");
  Column_Value = table_->CreateColumn();
  table_->OnEdited = [this](TObject* sender, TdxTreeListNode* node) { TreeList_TimeValuePairsEdited(sender, node); };
}

void TPiecewiseLinearSourceImplEditorFrame::GetNetlistTemplate(std::string& text) {
  std::string location, pairs;
  ParameterReference("ModelLocation", false, location);
  ParameterReference("Time-Value Pairs", false, pairs);
  const std::string waveform =
      "PWL(?" + QuoteParameterName("ModelLocation") + "/FILE=" + location + "//" + pairs + "/)";
  text = SourceTemplate(DcTemplatePart(), waveform);
}

void TPiecewiseLinearSourceImplEditorFrame::ArrangeControls() {
  TSourceFrame::ArrangeControls();
  std::string prefix;
  GetSpicePrefix(prefix);
  Column_Value->SetCaption(!prefix.empty() && (prefix[0] == 'V' || prefix[0] == 'v') ? "Voltage (V)" : "Current (A)");
  const int top = fields_.ValueControl("AC Phase")->Top() + 25;
  // The check box beside the group box grows to hold its caption in our
  // font: the group box gives up that room, so the check box keeps the
  // group box's margin of 20 from the page's right edge.
  TCheckBox* check = fields_.CheckBoxOf("Time-Value Pairs");
  check->SetCaption("Component parameter");
  check->SetWidth(128);
  FitCheckBoxCaption(check);
  const int margin = 20, grown = check->Width() - 128;
  group_->SetBounds(margin, top, ClientWidth() - 182 - grown, ClientHeight() - margin - top);
  const int w = group_->Width(), h = group_->Height();
  fields_.Control("Button_Add")->SetBounds(w - 74, 40, 60, 24);
  fields_.Control("Button_Delete")->SetBounds(w - 74, 72, 60, 24);
  table_->SetBounds(14, 20, w - 96, h - 28);
  check->SetBounds(group_->Left() + w + 14, top, check->Width(), check->Height());
}

void TPiecewiseLinearSourceImplEditorFrame::LoadControls() {
  for (size_t i = 0; i < kPairs; ++i) fields_.LoadField(i);
  std::string pairs;
  GetParameterValue("Time-Value Pairs", pairs);
  if (shown_ && pairs == shownPairs_) {
    std::string ignored;
    LoadParameter("Time-Value Pairs", ignored, fields_.CheckBoxOf("Time-Value Pairs"));
    return;
  }
  fields_.LoadField(kPairs);
  shownPairs_ = pairs;
  shown_ = true;
}

void TPiecewiseLinearSourceImplEditorFrame::SaveControls() {
  TSourceFrame::SaveControls();
  GetParameterValue("Time-Value Pairs", shownPairs_);
  shown_ = true;
}

void TPiecewiseLinearSourceImplEditorFrame::Button_AddClick(TObject*) {
  TdxTreeListNode* row = table_->Add();
  row->SetStrings(0, "1");
  row->SetStrings(1, "1");
}

void TPiecewiseLinearSourceImplEditorFrame::Button_DeleteClick(TObject*) {
  if (TdxTreeListNode* row = table_->FocusedNode()) table_->DeleteNode(row);
}

bool TPiecewiseLinearSourceImplEditorFrame::ValidateParameters() {
  const int rows = table_->Count();
  for (int i = 0; i < rows; ++i)
    for (int column = 0; column < 2; ++column) {
      const std::string text = table_->Items(i)->Strings(column);
      // An empty cell inside the table would be stored as two blanks and
      // read back with every later pair shifted; only the last value may
      // be left out.
      const bool lastValue = i == rows - 1 && column == 1;
      if ((text.empty() && !lastValue) || !IsSpiceNumberText(text))
        return Fails("The value \"" + text + "\" is not a valid engineering value.");
    }
  if (rows < 3) return Fails("There must be at least two linear segments.");
  double previous = -INFINITY;
  for (int i = 0; i < rows; ++i) {
    const double time = SpiceStrToFloat(table_->Items(i)->Strings(0).substr(0, 255));
    if (time < previous) return Fails("The start times must be in ascending order.");
    previous = time;
  }
  return true;
}

void RegisterPiecewiseLinearSourceImplEditorFrame() {
  RegisterSourceImplEditor<TPiecewiseLinearSourceImplEditorFrame>("Piecewise Linear");
}
