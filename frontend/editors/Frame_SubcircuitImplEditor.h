#pragma once
// General / Spice Subcircuit: the parameters the model file declares, one
// row each, its value edited as the file's labels line types it (a pick of
// the choices, a check storing "1" or "0", a spin within the choices'
// bounds, or free text), and whether it is a component parameter.
#include <map>
#include "Frame_SimImplEditor.h"

class TXPTreeList;
class TdxTreeListColumn;
class TdxTreeListNode;
class TdxTreeListWrapperColumn;
class TdxTreeListCheckColumn;

// A row's parameter (owned by the frame's list) and the column whose editor edits its value.
struct TParameterNodeData {
  TParameterData* Parameter = nullptr;
  TdxTreeListColumn* ValueColumn = nullptr;
};

class TParameterisedSubcircuitImplEditorFrame : public TBaseSubcircuitImplEditorFrame {
public:
  explicit TParameterisedSubcircuitImplEditorFrame(TComponent* owner);
  ~TParameterisedSubcircuitImplEditorFrame() override;
  void ArrangeControls() override;
  void LoadControls() override;
  void SaveControls() override;
  // Refuses a value holding a blank, which no netlist entry can carry whole.
  bool ValidateParameters() override;

  // The value column's event: the row's own value column.
  void GetReferenceColumn(TdxTreeListWrapperColumn* sender, TdxTreeListNode* node, TdxTreeListColumn*& column);
  void ParametersTreeListEdited(TObject* sender, TdxTreeListNode* node);

  TXPTreeList* ParametersTreeList() const { return treeList_; }

protected:
  void Resize() override;

private:
  TdxTreeListColumn* NewValueColumn(const ImplementationData::TSubcircuitParameter* label);
  void FreeRowColumns();
  TXPTreeList* treeList_ = nullptr;
  TdxTreeListColumn* nameColumn_ = nullptr;
  TdxTreeListWrapperColumn* valueColumn_ = nullptr;
  TdxTreeListCheckColumn *booleanValueColumn_ = nullptr, *componentParameterColumn_ = nullptr;
  TdxTreeListColumn *stringValueColumn_ = nullptr, *integerValueColumn_ = nullptr, *floatValueColumn_ = nullptr;
  std::map<TdxTreeListNode*, TParameterNodeData> rows_;
  // The pick and spin columns made for rows; freed with the rows.
  std::vector<TdxTreeListColumn*> rowColumns_;
};
