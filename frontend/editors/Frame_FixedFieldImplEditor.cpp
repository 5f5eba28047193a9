/*
 * Drives a parameter frame from a table of fields, so that a device frame needs little more than
 * its rows. Read comes first: it loads the form and fills controls_ index for index with fields_,
 * which the other methods rely on. Define declares the parameters to the frame, Arrange places the
 * rows, and Load and Save move values between parameters and controls, choosing the frame's call
 * by the control's class.
 */
#include "Frame_FixedFieldImplEditor.h"
#include <algorithm>
#include "FormStreams.h"
#include "Graphics.h"
#include "ResourceStreams.h"
#include "SpiceText.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "XPEdits2.h"
#include "XPGroups.h"
#include "XPTreeList.h"

namespace {
// "Edit_Value", "ComboBox_StartCondition", "TreeList_TimeValuePairs" and
// "ResistanceEdit" name their row's label and check box by "Value",
// "StartCondition", "TimeValuePairs" and "Resistance".
std::string RowName(const std::string& control) {
  for (const char* prefix : {"Edit_", "ComboBox_", "TreeList_"})
    if (control.rfind(prefix, 0) == 0) return control.substr(std::string(prefix).size());
  // The length test keeps a control named just "Edit" from getting an empty row name.
  if (control.size() > 4 && control.compare(control.size() - 4, 4, "Edit") == 0)
    return control.substr(0, control.size() - 4);
  return control;
}

// Empty pieces are kept: a trailing line break adds an empty last line, and an empty text gives
// one empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    lines.push_back(text.substr(from, at - from));
  lines.push_back(text.substr(from));
  return lines;
}

void RegisterFrameFormClasses() {
  static const bool done = [] {
    RegisterXPEditsFormClasses();
    RegisterXPGroupsFormClasses();
    RegisterXPTreeListFormClasses();
    return true;
  }();
  (void)done;
}

// PlaceRow puts a label 100 pixels before its edit, room our font overruns
// with the longer captions ("Fall Time Constant"): such a label moves left,
// as far as the frame's edge allows, to end before its edit.
void FitLabel(TLabel* label, TControl* edit) {
  // The bitmap only lends a canvas to measure on. A label at 10, 110 wide, before an edit at 110
  // would need to start at -4, so it stops at the edge, 2.
  TBitmap measure;
  measure.Canvas()->Font()->Assign(label->Font());
  const int width = measure.Canvas()->TextWidth(label->Caption()), gap = 4, edge = 2;
  if (label->Left() + width + gap > edit->Left()) label->SetLeft(std::max(edge, edit->Left() - gap - width));
}

std::string ComboText(TComboBox* combo) {
  const int at = combo->ItemIndex();
  return at >= 0 && at < combo->Items()->Count() ? combo->Items()->Strings(at) : std::string();
}
}  // namespace

// PlaceRow's check box width was measured for a narrower font than ours: a
// captioned box grows to hold its box and its whole caption.
void FitCheckBoxCaption(TCheckBox* check) {
  if (check->Caption().empty()) return;
  TBitmap measure;
  measure.Canvas()->Font()->Assign(check->Font());
  // A caption 100 wide needs 17 + 100 + 2 = 119. A wider box keeps its width, so repeated calls
  // change nothing.
  const int box = 13 + 4, margin = 2;
  check->SetWidth(std::max(check->Width(), box + measure.Canvas()->TextWidth(check->Caption()) + margin));
}

void SetModelPins(TStringList& list, std::initializer_list<const char*> pins) {
  list.Clear();
  for (const char* pin : pins) list.Add(pin);
}

bool IsUnitRangeText(const std::string& text) {
  // Both ends belong to the range: 0 and 1 pass, 1.01 does not.
  const double value = SpiceStrToFloat(text.substr(0, 255));
  return value >= 0 && value <= 1;
}

TControl* TFixedFieldSet::Control(const std::string& name) const {
  auto* control = dynamic_cast<TControl*>(frame_->FindComponent(name));
  if (!control) throw EResNotFound("The frame " + frame_->ClassName() + " has no control " + name);
  return control;
}

void TFixedFieldSet::Read(std::vector<TFixedField> fields) {
  // The control classes must be registered before the form resource that uses them is read.
  RegisterFrameFormClasses();
  if (!InitFrameComponent(frame_, HInstance()))
    throw EResNotFound("Resource " + UpperCase(frame_->ClassName()) + " not found");
  fields_ = std::move(fields);
  controls_.assign(fields_.size(), {});
  for (size_t i = 0; i < fields_.size(); ++i) {
    const TFixedField& f = fields_[i];
    const std::string row = RowName(f.Control);
    TControls& c = controls_[i];
    c.Value = Control(f.Control);
    // A label may be missing and stays null; a value control must exist, and so must a check box
    // unless ffNoCheckBox is set.
    c.Label = dynamic_cast<TLabel*>(frame_->FindComponent("Label_" + row));
    if (!(f.Flags & ffNoCheckBox)) c.CheckBox = dynamic_cast<TCheckBox*>(Control("CheckBox_" + row));
    auto* edit = dynamic_cast<TCustomEdit*>(c.Value);
    // Only typed edits are checked on leaving; combo boxes and free text are passed over. The
    // handler keeps this, so the set must stay in place while the edit can fire.
    if (edit && !dynamic_cast<TCustomComboBox*>(edit) && !(f.Flags & ffNoValueCheck))
      edit->OnExit = [this, edit](TObject*) { frame_->CheckValueEdit(edit); };
  }
}

TLabel* TFixedFieldSet::HeaderLabel(int column) const {
  // A frame with one unnumbered heading gets that same label for either column.
  auto* numbered = dynamic_cast<TLabel*>(frame_->FindComponent("Label_ComponentParameter" + std::to_string(column)));
  return numbered ? numbered : dynamic_cast<TLabel*>(frame_->FindComponent("Label_ComponentParameter"));
}

size_t TFixedFieldSet::IndexOf(const std::string& parameter) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (SameText(fields_[i].Parameter, parameter)) return i;
  // The field count stands for "not found"; callers test for it before indexing.
  return fields_.size();
}

TControl* TFixedFieldSet::ValueControl(const std::string& parameter) const {
  const size_t i = IndexOf(parameter);
  return i < fields_.size() ? controls_[i].Value : nullptr;
}

TCheckBox* TFixedFieldSet::CheckBoxOf(const std::string& parameter) const {
  const size_t i = IndexOf(parameter);
  return i < fields_.size() ? controls_[i].CheckBox : nullptr;
}

void TFixedFieldSet::Define() {
  TStringList names;
  for (const TFixedField& f : fields_) names.Add(f.Parameter);
  // Cleared before the parameters are touched, so a change recorded by the calls below is not
  // wiped.
  frame_->Modified = false;
  frame_->RemoveUnknownParameters(names);
  for (const TFixedField& f : fields_) frame_->AddParameter(f.Parameter, f.Default, f.ComponentLevel);
}

void TFixedFieldSet::Arrange() {
  for (size_t i = 0; i < fields_.size(); ++i) {
    const TFixedField& f = fields_[i];
    const TControls& c = controls_[i];
    if (auto* combo = dynamic_cast<TComboBox*>(c.Value); combo && !f.Items.empty()) {
      // New items only when they differ, so the shown choice stays.
      const std::vector<std::string> items = Lines(f.Items);
      bool same = combo->Items()->Count() == int(items.size());
      for (size_t k = 0; same && k < items.size(); ++k) same = combo->Items()->Strings(int(k)) == items[k];
      if (!same) {
        // The choice is restored by text, as its position may differ in the new list; a text no
        // longer there leaves nothing selected.
        const std::string shown = ComboText(combo);
        combo->Items()->Clear();
        for (const std::string& item : items) combo->Items()->Add(item);
        combo->SetItemIndex(combo->Items()->IndexOf(shown));
      }
    }
    // A field without a row keeps its place from the form, though its items were updated above.
    if (f.Row <= 0) continue;
    TSimImplEditor::PlaceRow(f.Caption.empty() ? f.Parameter : f.Caption, c.Label, c.Value, c.CheckBox,
                             c.CheckBox ? HeaderLabel(f.Column) : nullptr, f.Row, f.Column, f.Flags & ffNarrow);
    if (c.CheckBox) FitCheckBoxCaption(c.CheckBox);
    if (c.Label) FitLabel(c.Label, c.Value);
  }
  // A heading PlaceRow puts past the frame's right edge (the MOSFET's second
  // column: one line in our font) ends at the edge instead; the check boxes
  // below it keep their places.
  const int edge = 4, width = frame_->ClientWidth();
  // In a frame 400 wide, a heading at 300 that is 120 wide ends at 420, past 396, and moves to
  // 276.
  for (int column : {1, 2})
    if (TLabel* header = HeaderLabel(column); header && header->Left() + header->Width() > width - edge)
      header->SetLeft(std::max(0, width - edge - header->Width()));
}

void TFixedFieldSet::LoadField(size_t i) {
  const TFixedField& f = fields_[i];
  const TControls& c = controls_[i];
  // The order matters: the general edit comes last, so that a combo or spin edit which also passes
  // as an edit gets its own loader.
  if (auto* pairs = dynamic_cast<TdxTreeList*>(c.Value)) frame_->LoadTreeListPairs(f.Parameter, pairs, c.CheckBox);
  else if (auto* combo = dynamic_cast<TComboBox*>(c.Value)) frame_->LoadComboBox(f.Parameter, combo, c.CheckBox);
  else if (auto* spin = dynamic_cast<TCustomXPSpinEdit*>(c.Value)) frame_->LoadSpinEdit(f.Parameter, spin, c.CheckBox);
  else if (auto* edit = dynamic_cast<TCustomEdit*>(c.Value)) frame_->LoadEdit(f.Parameter, edit, c.CheckBox);
}

void TFixedFieldSet::SaveField(size_t i) {
  const TFixedField& f = fields_[i];
  const TControls& c = controls_[i];
  if (auto* pairs = dynamic_cast<TdxTreeList*>(c.Value)) {
    // A missing check box counts as unchecked here.
    frame_->StoreTreeListPairs(f.Parameter, pairs, c.CheckBox && c.CheckBox->Checked());
    return;
  }
  auto* combo = dynamic_cast<TComboBox*>(c.Value);
  const std::string text = combo ? ComboText(combo) : c.Value->Text();
  // With a check box its state is stored along with the text; without one only the value is set.
  if (c.CheckBox) frame_->StoreParameter(f.Parameter, text, c.CheckBox->Checked());
  else frame_->SetParameterValue(f.Parameter, text);
}

void TFixedFieldSet::Load() {
  for (size_t i = 0; i < fields_.size(); ++i) LoadField(i);
}

void TFixedFieldSet::Save() {
  for (size_t i = 0; i < fields_.size(); ++i) SaveField(i);
}
