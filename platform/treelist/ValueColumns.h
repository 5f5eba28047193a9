#pragma once
// Columns whose cells are not plain text: the wrapper column, whose every
// row is edited and drawn by another column an event answers for it; the
// spin column, whose values are whole numbers kept within bounds; and the
// check column, a check box per cell that a click or Space turns over,
// storing its own checked and unchecked texts.
#include <functional>
#include <string>
#include "TreeList.h"

class TdxTreeListWrapperColumn;
using TdxTreeListGetReferenceColumnEvent =
    std::function<void(TdxTreeListWrapperColumn* sender, TdxTreeListNode* node, TdxTreeListColumn*& column)>;

class TdxTreeListWrapperColumn : public TdxTreeListColumn {
public:
  using TdxTreeListColumn::TdxTreeListColumn;
  // Answers the column whose editor serves the row; none, itself or a column
  // of another grid leaves the row to the wrapper's own text editor. The
  // answered column's editor edits the wrapper's cell, not its own.
  TdxTreeListGetReferenceColumnEvent OnGetReferenceColumn;
  TdxTreeListColumn* ServingColumn(TdxTreeListNode* node) override;
};

class TdxTreeListSpinColumn : public TdxTreeListColumn {
public:
  using TdxTreeListColumn::TdxTreeListColumn;
  // Both 0: no bounds, as with the library's spin edits.
  int MinValue = 0, MaxValue = 0;
  const TdxTextEditorFactory& DefaultEditorFactory() const override { return DxSpinEditorFactory(); }
  void PrepareEditor(TdxInplaceEdit* editor, TdxTreeListNode* node) override;
  // A whole number within the bounds; a text that is none takes MinValue.
  std::string PostedText(const std::string& text) override;
};

class TdxTreeListCheckColumn : public TdxTreeListColumn {
public:
  using TdxTreeListColumn::TdxTreeListColumn;
  // The texts a cell holds; a cell with any other text shows unchecked.
  std::string ValueChecked = "True", ValueUnchecked = "False";
  bool Checked(const std::string& text) const;
  // No text editor: the cell is turned over in place.
  const TdxTextEditorFactory& DefaultEditorFactory() const override;
  bool ToggledText(const std::string& text, std::string& next) override;
  bool DrawCell(TCanvas* canvas, const TdxEditViewData& view) override;
};
