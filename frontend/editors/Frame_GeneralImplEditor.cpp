/*
 * Keeps a table of rows in step with an implementation's parameter records and derives the model
 * pins from a free-text netlist template. LoadControls fills one row per named record and notes
 * the pairing in rowData_; SaveControls goes back through that pairing to write the cells into the
 * records. Adding or deleting a row changes Parameters at once, while typed cells reach the
 * records at SaveControls. Validation and pin collection read the rows, so they see edits not
 * stored yet.
 */
#include "Frame_GeneralImplEditor.h"
#include <cctype>
#include "DropDownColumns.h"
#include "FormStreams.h"
#include "Menus.h"
#include "MessageBoxes.h"
#include "ResourceStreams.h"
#include "WinXPButtons.h"
#include "XPGroups.h"
#include "XPTreeList.h"

// The position is the stored ValueType, so 2 shows as "Integer"; reordering the names would change
// what stored parameters mean.
const char* const ParameterTypeNames[4] = {"String", "Boolean", "Integer", "Float"};

namespace {
template <class T>
T* GeneralFrameControl(TComponent* root, const char* name) {
  // The cast gives null for a missing component and for one of another class, so either ends in
  // the exception and the frame holds no null control.
  auto* c = dynamic_cast<T*>(root->FindComponent(name));
  if (!c) throw EResNotFound(std::string("The generic editor has no control ") + name);
  return c;
}

void GeneralFrameRegister() {
  static const bool done = [] {
    RegisterXPGroupsFormClasses();
    RegisterXPButtonsFormClasses();
    RegisterXPTreeListFormClasses();
    using F = TGeneralImplEditorFrame;
    RegisterMethodTable({IsInstanceOf<F>,
                         {PublishedMethod("AddParameterButtonClick", &F::AddParameterButtonClick),
                          PublishedMethod("DeleteParameterButtonClick", &F::DeleteParameterButtonClick),
                          PublishedMethod("ParametersTreelistPopupMenuPopup", &F::ParametersTreelistPopupMenuPopup),
                          PublishedMethod("ReadOnlyNameMenuItemClick", &F::ReadOnlyNameMenuItemClick),
                          PublishedMethod("ReadOnlyValueMenuItemClick", &F::ReadOnlyValueMenuItemClick)}});
    return true;
  }();
  (void)done;
}

// ReadParameterRow and the popup handler compare with "True" exactly, case included, so the
// spelling here, there and in checkColumn's items must agree.
const char* BoolText(bool v) { return v ? "True" : "False"; }

}  // namespace

void RegisterGeneralImplEditorFrame() {
  static const bool done = [] {
    RegisterImplEditor("General", "Generic Editor", ImplEditorClass<TGeneralImplEditorFrame>(), "");
    return true;
  }();
  (void)done;
}

void CollectPinReferences(const std::string& text, TStringList& list) {
  // Brackets anywhere in the text count, even away from the reference: "%INO [x]" yields "IN",
  // while "%INO" alone yields "INO".
  const bool brackets = text.find_first_of("[]") != std::string::npos;
  auto word = [](char c) { return std::isalnum((unsigned char)c) || c == '_'; };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < text.size() && word(text[end]) && (unsigned char)text[end] < 128) ++end;
    std::string reference = text.substr(i + 1, end - i - 1);
    if (brackets && !reference.empty() && std::string("IOio").find(reference.back()) != std::string::npos)
      reference.pop_back();
    // A lone "%", or "%I" in a text with brackets, leaves an empty reference and adds nothing.
    if (!reference.empty() && list.IndexOf(reference) < 0) list.Add(reference);
    // The loop's own step then lands on the first character after the reference, so the second "%"
    // of "%1%2" is still seen.
    i = end - 1;
  }
}

TGeneralImplEditorFrame::TGeneralImplEditorFrame(TComponent* owner) : TSimImplEditor(owner) {
  GeneralFrameRegister();
  if (!InitFrameComponent(this, HInstance())) throw EResNotFound("Resource TGENERALIMPLEDITORFRAME not found");
  treeList_ = GeneralFrameControl<TXPTreeList>(this, "ParametersTreeList");
  menu_ = GeneralFrameControl<TPopupMenu>(this, "ParametersTreelistPopupMenu");
  readOnlyName_ = GeneralFrameControl<TMenuItem>(this, "ReadOnlyNameMenuItem");
  readOnlyValue_ = GeneralFrameControl<TMenuItem>(this, "ReadOnlyValueMenuItem");
  auto checkColumn = [&](const char* caption, bool shown) {
    auto* column = treeList_->CreateColumnOf<TdxTreeListPickColumn>();
    column->SetCaption(caption);
    column->Items = {"True", "False"};
    column->DropDownListStyle = true;
    column->SetVisible(shown);
    return column;
  };
  // Columns must be created in the order of TColumnIndex, because cells are addressed by that
  // index: "Value" comes third and answers to kValue, which is 2.
  treeList_->CreateColumn()->SetCaption("Name");
  checkColumn("RO", false);
  treeList_->CreateColumn()->SetCaption("Value");
  checkColumn("RO", false);
  typeColumn_ = treeList_->CreateColumnOf<TdxTreeListPickColumn>();
  typeColumn_->SetCaption("Type");
  typeColumn_->DropDownListStyle = true;
  checkColumn("Component Parameter", true);
}

void TGeneralImplEditorFrame::Create(const std::string& qualifier, TImplementationData* data) {
  TSimImplEditor::Create(qualifier, data);
  // The frame works on its own copies: the setters change these and leave data as it is.
  template_ = data->Netlist;
  prefix_ = data->SpicePrefix;
  RebuildPortMapping();
  additions_ = 0;
}

// The user decides which parameters exist, so no fixed set is built and the stored ones stay.
void TGeneralImplEditorFrame::DefineParameters() { Modified = false; }

void TGeneralImplEditorFrame::LoadControls() {
  typeColumn_->Items.assign(std::begin(ParameterTypeNames), std::end(ParameterTypeNames));
  treeList_->ClearNodes();
  // The map's keys are the nodes just cleared, so it has to be emptied together with them.
  rowData_.clear();
  for (int i = 0; i < Parameters->Count(); ++i)
    if (!Parameters->Items(i)->Name.empty()) ShowParameterRow(Parameters->Items(i), treeList_->Add());
}

void TGeneralImplEditorFrame::SaveControls() {
  for (int i = 0; i < treeList_->Count(); ++i) ReadParameterRow(treeList_->Items(i));
}

void TGeneralImplEditorFrame::ShowParameterRow(TParameterData* p, TdxTreeListNode* row) {
  row->SetStrings(kName, p->Name);
  row->SetStrings(kValue, p->Value);
  // A type outside 0 .. 3 shows as "String", and storing the row then writes 0.
  row->SetStrings(kType, ParameterTypeNames[p->ValueType >= 0 && p->ValueType < 4 ? p->ValueType : 0]);
  // ReadOnlyState adds 1 for a locked name and 2 for a locked value, so 3 sets both cells to
  // "True" and ReadParameterRow sums them back to 3.
  row->SetStrings(kReadOnlyName, BoolText(p->ReadOnlyState == 1 || p->ReadOnlyState == 3));
  row->SetStrings(kReadOnlyValue, BoolText(p->ReadOnlyState == 2 || p->ReadOnlyState == 3));
  row->SetStrings(kComponentParameter, BoolText(p->ComponentLevel));
  rowData_[row] = p;
}

void TGeneralImplEditorFrame::ReadParameterRow(TdxTreeListNode* row) {
  auto it = rowData_.find(row);
  if (it == rowData_.end()) return;
  TParameterData* p = it->second;
  p->Name = row->Strings(kName);
  p->Value = row->Strings(kValue);
  p->ValueType = 0;
  for (int t = 0; t < 4; ++t)
    if (SameText(row->Strings(kType), ParameterTypeNames[t])) p->ValueType = t;
  p->ReadOnlyState = (row->Strings(kReadOnlyName) == "True" ? 1 : 0) + (row->Strings(kReadOnlyValue) == "True" ? 2 : 0);
  p->ComponentLevel = row->Strings(kComponentParameter) == "True";
}

bool TGeneralImplEditorFrame::ValidateParameters() {
  TStringList names;
  for (int i = 0; i < treeList_->Count(); ++i) {
    const std::string name = treeList_->Items(i)->Strings(kName);
    // Rows without a name are left out of the comparison, so several of them do not count as
    // duplicates.
    if (name.empty()) continue;
    if (names.IndexOf(name) >= 0) {
      ShowErrorBox("Parameter name \"" + name + "\" has been defined more than once.");
      return false;
    }
    names.Add(name);
  }
  return true;
}

bool TGeneralImplEditorFrame::RequiresModel() {
  const std::string upper = UpperCase(template_);
  return upper.find("@MODEL") != std::string::npos || upper.find("&MODEL") != std::string::npos;
}

void TGeneralImplEditorFrame::GetModelPins(TStringList& list) {
  list.Clear();
  TStringList found;
  found.Sorted = true;
  found.Duplicates = TDuplicates::dupIgnore;
  if (!template_.empty()) {
    CollectPinReferences(template_, found);
    for (int i = 0; i < treeList_->Count(); ++i) {
      TdxTreeListNode* row = treeList_->Items(i);
      const std::string name = row->Strings(kName), value = row->Strings(kValue);
      // A value contributes pins only when the template mentions its parameter: with "%1 @NODES"
      // and NODES set to "%2" the pins are 1 and 2. Each value is searched for brackets on its
      // own.
      if (!name.empty() && template_.find(name) != std::string::npos && value.find('%') != std::string::npos)
        CollectPinReferences(value, found);
    }
  }
  // The pins come out in text order, not in the order of the template, so "10" precedes "2".
  for (int i = 0; i < found.Count(); ++i) list.Add(found.Strings(i));
}

void TGeneralImplEditorFrame::AddParameterButtonClick(TObject*) {
  Modified = true;
  // A stored parameter may carry the name already: the next free number serves.
  std::string name;
  do name = "New Parameter " + std::to_string(++additions_);
  while (Parameters->FindByName(name));
  auto item = std::make_unique<TParameterData>();
  item->Name = name;
  // The plain pointer is taken before the move, which leaves item null; the row needs it for its
  // rowData_ entry.
  TParameterData* record = item.get();
  Parameters->Add(std::move(item));
  ShowParameterRow(record, treeList_->Add());
}

void TGeneralImplEditorFrame::DeleteParameterButtonClick(TObject*) {
  Modified = true;
  TdxTreeListNode* row = treeList_->FocusedNode();
  if (!row) return;
  auto it = rowData_.find(row);
  if (it != rowData_.end()) {
    // The record and its map entry go while row is still a valid key; an entry left behind would
    // pair a deleted node with a removed record.
    Parameters->Remove(it->second);
    rowData_.erase(it);
  }
  treeList_->DeleteNode(row);
}

void TGeneralImplEditorFrame::ParametersTreelistPopupMenuPopup(TObject*) {
  TdxTreeListNode* row = treeList_->FocusedNode();
  if (!row) return;
  // One menu serves the whole table, so its checks are refreshed from the focused row before it
  // shows. ToggleReadOnly flips the check it finds: a "False" cell clears it here, and the click
  // then stores "True".
  readOnlyName_->Checked = row->Strings(kReadOnlyName) == "True";
  readOnlyValue_->Checked = row->Strings(kReadOnlyValue) == "True";
}

void TGeneralImplEditorFrame::ToggleReadOnly(TMenuItem* item, int column) {
  TdxTreeListNode* row = treeList_->FocusedNode();
  if (!row) return;
  item->Checked = !item->Checked;
  row->SetStrings(column, BoolText(item->Checked));
}

void TGeneralImplEditorFrame::ReadOnlyNameMenuItemClick(TObject*) { ToggleReadOnly(readOnlyName_, kReadOnlyName); }
void TGeneralImplEditorFrame::ReadOnlyValueMenuItemClick(TObject*) { ToggleReadOnly(readOnlyValue_, kReadOnlyValue); }
