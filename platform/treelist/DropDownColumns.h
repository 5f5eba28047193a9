#pragma once
// Columns whose cells are edited with a drop-down list: the drop-down column
// asks for its items per cell, the pick column holds one list for all its
// cells. Both hand the list, its sorting, case sensitivity and style to the
// registered drop-down editor each time it shows.
#include <functional>
#include <string>
#include <vector>
#include "TreeList.h"

class TdxTreeListDropDownColumn : public TdxTreeListColumn {
public:
  using TdxTreeListColumn::TdxTreeListColumn;
  // The list is sorted in the editor.
  bool Sorted = false;
  // Typed text finds items with its case.
  bool CaseSensitive = false;
  // On: a cell takes one of the items only.
  bool DropDownListStyle = false;
  // Rows the open list shows at most.
  int DropDownRows = 8;
  // The items of a cell's list.
  std::function<void(TdxTreeListDropDownColumn* column, TdxTreeListNode* node, std::vector<std::string>& items)>
      OnGetItems;

  const TdxTextEditorFactory& DefaultEditorFactory() const override { return DxDropDownEditorFactory(); }
  void PrepareEditor(TdxInplaceEdit* editor, TdxTreeListNode* node) override;

protected:
  virtual void GetItems(TdxTreeListNode* node, std::vector<std::string>& items);
};

class TdxTreeListPickColumn : public TdxTreeListDropDownColumn {
public:
  using TdxTreeListDropDownColumn::TdxTreeListDropDownColumn;
  // The items of every cell's list.
  std::vector<std::string> Items;

protected:
  void GetItems(TdxTreeListNode* node, std::vector<std::string>& items) override;
};
