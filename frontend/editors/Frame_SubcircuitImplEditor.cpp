/*
 * Shows the parameters a subcircuit's model file declares as rows of a tree list and writes the
 * edits back. LoadControls makes the rows and notes in rows_ which parameter and which editing
 * column belong to each; the visible value column asks GetReferenceColumn for that column when it
 * needs one. ValidateParameters checks the cells, and SaveControls copies them into the
 * parameters. Pick and spin columns are made per row, so rows and columns are always released
 * together through FreeRowColumns.
 */
#include "Frame_SubcircuitImplEditor.h"
#include <algorithm>
#include "DropDownColumns.h"
#include "FormStreams.h"
#include "ImplEditorFrames.h"
#include "MessageBoxes.h"
#include "ResourceStreams.h"
#include "SysUtils.h"
#include "ValueColumns.h"
#include "XPTreeList.h"

using ImplementationData::TSubcircuitParameter;

namespace {
void SubcircuitFrameRegister() {
  static const bool done = [] {
    RegisterXPTreeListFormClasses();
    return true;
  }();
  (void)done;
}

// A choice read as a whole number: 0 when it is none.
int ChoiceAsInteger(const TStringList& choices, int index) {
  int value = 0;
  return index < choices.Count() && TryStrToInt(Trim(choices.Strings(index)), value) ? value : 0;
}
}  // namespace

void RegisterSubcircuitImplEditorFrame() {
  RegisterImplEditor("General", "Spice Subcircuit", ImplEditorClass<TParameterisedSubcircuitImplEditorFrame>(), "");
}

TParameterisedSubcircuitImplEditorFrame::TParameterisedSubcircuitImplEditorFrame(TComponent* owner)
    : TBaseSubcircuitImplEditorFrame(owner) {
  // The tree list's classes must be registered before the form resource that contains one is read.
  SubcircuitFrameRegister();
  if (!InitFrameComponent(this, HInstance()))
    throw EResNotFound("Resource TPARAMETERISEDSUBCIRCUITIMPLEDITORFRAME not found");
  treeList_ = dynamic_cast<TXPTreeList*>(FindComponent("ParametersTreeList"));
  if (!treeList_) throw EResNotFound("The subcircuit editor has no control ParametersTreeList");
  treeList_->OnEdited = [this](TObject* sender, TdxTreeListNode* node) { ParametersTreeListEdited(sender, node); };
  nameColumn_ = treeList_->CreateColumn();
  nameColumn_->SetCaption("Name");
  valueColumn_ = treeList_->CreateColumnOf<TdxTreeListWrapperColumn>();
  valueColumn_->SetCaption("Value");
  valueColumn_->OnGetReferenceColumn = [this](TdxTreeListWrapperColumn* sender, TdxTreeListNode* node,
                                              TdxTreeListColumn*& column) { GetReferenceColumn(sender, node, column); };
  // These columns stay hidden: they serve as editors behind the value column rather than as
  // columns of their own.
  stringValueColumn_ = treeList_->CreateColumnOf<TdxTreeListPickColumn>();
  booleanValueColumn_ = treeList_->CreateColumnOf<TdxTreeListCheckColumn>();
  booleanValueColumn_->ValueChecked = "1", booleanValueColumn_->ValueUnchecked = "0";
  integerValueColumn_ = treeList_->CreateColumnOf<TdxTreeListSpinColumn>();
  floatValueColumn_ = treeList_->CreateColumn();
  for (TdxTreeListColumn* hidden : {stringValueColumn_, static_cast<TdxTreeListColumn*>(booleanValueColumn_),
                                    integerValueColumn_, floatValueColumn_})
    hidden->SetVisible(false);
  // Made last on purpose of the test in Resize: once this pointer is set, the tree list and the
  // other columns that ArrangeControls sizes exist too.
  componentParameterColumn_ = treeList_->CreateColumnOf<TdxTreeListCheckColumn>();
  componentParameterColumn_->SetCaption("Component Parameter");
  componentParameterColumn_->Alignment = taCenter;
}

TParameterisedSubcircuitImplEditorFrame::~TParameterisedSubcircuitImplEditorFrame() {
  // The handler captures this frame, so it is detached before the nodes are cleared.
  treeList_->OnEdited = nullptr;
  treeList_->ClearNodes();
  FreeRowColumns();
}

void TParameterisedSubcircuitImplEditorFrame::FreeRowColumns() {
  // The rows' entries point at the columns, so they go before the columns are deleted.
  rows_.clear();
  for (TdxTreeListColumn* column : rowColumns_) treeList_->DeleteColumn(column);
  rowColumns_.clear();
}

void TParameterisedSubcircuitImplEditorFrame::Resize() {
  TBaseSubcircuitImplEditorFrame::Resize();
  // The page may be laid out only after the dialog arranged the frame.
  if (componentParameterColumn_) ArrangeControls();
}

void TParameterisedSubcircuitImplEditorFrame::ArrangeControls() {
  treeList_->SetBounds(14, 20, Width() - 28, Height() - 40);
  // The name and value share what the component-parameter column leaves.
  const int inner = std::max(90, treeList_->ClientWidth() - 4);
  // With 600 to share, this column gets 150 and the other two 225 each. The value column takes
  // what is left, so an odd pixel from the halving is not lost.
  componentParameterColumn_->SetWidth(std::max(120, inner / 4));
  nameColumn_->SetWidth((inner - componentParameterColumn_->Width()) / 2);
  valueColumn_->SetWidth(inner - componentParameterColumn_->Width() - nameColumn_->Width());
}

TdxTreeListColumn* TParameterisedSubcircuitImplEditorFrame::NewValueColumn(const TSubcircuitParameter* label) {
  // A parameter the labels do not describe is edited as free text.
  if (!label) return floatValueColumn_;
  switch (label->ParamKind) {
    case 0: {
      // The choices are stored in the column itself, so each such row needs its own; the check and
      // text columns hold nothing per row and are shared.
      auto* pick = treeList_->CreateColumnOf<TdxTreeListPickColumn>();
      if (label->Choices)
        for (int i = 0; i < label->Choices->Count(); ++i) pick->Items.push_back(label->Choices->Strings(i));
      pick->SetVisible(false);
      rowColumns_.push_back(pick);
      return pick;
    }
    case 1: return booleanValueColumn_;
    case 2: {
      auto* spin = treeList_->CreateColumnOf<TdxTreeListSpinColumn>();
      if (label->Choices) {
        // The first choice is the lower bound and the second the upper. Choices "10" and "1" give
        // 10 and 1 here, and the swap below makes them 1 and 10.
        if (label->Choices->Count() > 0) spin->MinValue = ChoiceAsInteger(*label->Choices, 0);
        if (label->Choices->Count() > 1) spin->MaxValue = ChoiceAsInteger(*label->Choices, 1);
      }
      // Bounds written high first are meant the other way round.
      if (spin->MinValue > spin->MaxValue) std::swap(spin->MinValue, spin->MaxValue);
      spin->SetVisible(false);
      rowColumns_.push_back(spin);
      return spin;
    }
    default: return floatValueColumn_;
  }
}

void TParameterisedSubcircuitImplEditorFrame::LoadControls() {
  // Passes false, where saving and validating pass true: these rows are about to be thrown away,
  // while the other two read the cells next.
  if (treeList_->Editing()) treeList_->HideEditor(false);
  treeList_->ClearNodes();
  FreeRowColumns();
  const auto* file = Data ? Data->ModelFile.get() : nullptr;
  // Without a model file the list stays empty, and SaveControls then changes nothing.
  if (!file || !file->Lines) return;
  for (int i = 0; i < Parameters->Count(); ++i) {
    TParameterData* p = Parameters->Items(i);
    // An undeclared parameter gets no row, so saving leaves its value as it was.
    if (!file->DeclaresParameter(p->Name)) continue;
    const TSubcircuitParameter* label = file->FindSubcircuitParameter(p->Name);
    TdxTreeListNode* row = treeList_->Add();
    // The row keeps a pointer into Parameters, so the rows must be reloaded whenever that list is
    // replaced.
    rows_[row] = TParameterNodeData{p, NewValueColumn(label)};
    row->SetStrings(nameColumn_->Index(), label ? label->Caption : p->Name);
    row->SetStrings(valueColumn_->Index(), p->Value);
    row->SetStrings(componentParameterColumn_->Index(), p->ComponentLevel ? "True" : "False");
  }
}

void TParameterisedSubcircuitImplEditorFrame::SaveControls() {
  // An open editor is closed first, so that the cell read below holds what was typed.
  if (treeList_->Editing()) treeList_->HideEditor(true);
  for (auto& [row, data] : rows_) {
    data.Parameter->Value = row->Strings(valueColumn_->Index());
    data.Parameter->ComponentLevel = componentParameterColumn_->Checked(row->Strings(componentParameterColumn_->Index()));
  }
}

bool TParameterisedSubcircuitImplEditorFrame::ValidateParameters() {
  if (treeList_->Editing()) treeList_->HideEditor(true);
  for (int i = 0; i < treeList_->Count(); ++i) {
    TdxTreeListNode* row = treeList_->Items(i);
    const std::string value = row->Strings(valueColumn_->Index());
    // Looks for a space or a tab anywhere in the value: "1k" passes, "1 k" is refused. Checking
    // stops at the first refused row.
    if (value.find_first_of(" \t") == std::string::npos) continue;
    ShowErrorBox(value + " is not a valid value!");
    // The page is requested before the focus is set, since a control that is not showing cannot
    // take it.
    if (OnShowRequest) OnShowRequest(OnShowRequestData);
    treeList_->SetFocusedNode(row);
    treeList_->SetFocusedColumn(valueColumn_);
    if (treeList_->CanFocus()) treeList_->SetFocus();
    return false;
  }
  return true;
}

void TParameterisedSubcircuitImplEditorFrame::GetReferenceColumn(TdxTreeListWrapperColumn*, TdxTreeListNode* node,
                                                                 TdxTreeListColumn*& column) {
  // A node without an entry in rows_ falls back to the plain text column.
  auto it = rows_.find(node);
  column = it != rows_.end() ? it->second.ValueColumn : floatValueColumn_;
}

void TParameterisedSubcircuitImplEditorFrame::ParametersTreeListEdited(TObject*, TdxTreeListNode*) {}
