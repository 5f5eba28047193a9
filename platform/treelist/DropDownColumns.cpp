/*
 * Hands a cell's items and the column's settings to its editor whenever PrepareEditor runs.
 */
#include "DropDownColumns.h"

void TdxTreeListDropDownColumn::GetItems(TdxTreeListNode* node, std::vector<std::string>& items) {
  if (OnGetItems) OnGetItems(this, node, items);
}

void TdxTreeListDropDownColumn::PrepareEditor(TdxInplaceEdit* editor, TdxTreeListNode* node) {
  TdxDropDownListData data;
  GetItems(node, data.Items);
  data.Sorted = Sorted;
  data.CaseSensitive = CaseSensitive;
  data.DropDownListStyle = DropDownListStyle;
  data.DropDownRows = DropDownRows;
  editor->SetDropDownList(data);
}

void TdxTreeListPickColumn::GetItems(TdxTreeListNode* node, std::vector<std::string>& items) {
  // The fixed list goes in first, so OnGetItems can add to it or replace it.
  items = Items;
  TdxTreeListDropDownColumn::GetItems(node, items);
}
