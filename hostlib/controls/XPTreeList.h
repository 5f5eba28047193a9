#pragma once
// The library's data grid: the tree list with a block of cells the user
// drags out with the mouse (rows are the grid's selection, columns a range
// of positions), drawn in one of four styles; alternating row colours, an
// ultra-flat frame colour, the block copied as tab-separated text, the
// grid's own clipboard keys left to the form, a notification when an edit
// really changed a cell, and cells by grid coordinates.
#include <functional>
#include <string>
#include <vector>
#include "Classes.h"
#include "TreeList.h"

enum TSelectionDrawStyle { sdsDefault, sdsCellsOnly, sdsRowColumn, sdsSpreadsheet };

// A list of grid nodes.
class TRowList {
public:
  int Count() const { return int(items_.size()); }
  TdxTreeListNode* Items(int i) const { return i >= 0 && i < Count() ? items_[size_t(i)] : nullptr; }
  void Add(TdxTreeListNode* node) { items_.push_back(node); }
  void Clear() { items_.clear(); }

private:
  std::vector<TdxTreeListNode*> items_;
};

using TXPTreeListEditedAndChanged = std::function<void(TObject* sender, TdxTreeListNode* node)>;
using TXPTreeListCanChangeCellContents =
    std::function<void(TObject* sender, TdxTreeListNode* node, TdxTreeListColumn* column, bool& allow)>;
using TXPTreeListCanDeleteSelection = std::function<void(TObject* sender, bool& allow)>;
using TXPTreeListCanOverwriteSelection = std::function<void(TObject* sender, bool& allow)>;
using TXPTreeListReadCellData =
    std::function<void(TObject* sender, TdxTreeListNode* node, TdxTreeListColumn* column, std::string& data)>;
using TXPTreeListWriteCellData =
    std::function<void(TObject* sender, TdxTreeListNode* node, TdxTreeListColumn* column, const std::string& data)>;
using TXPUpdateNodeFromColumnStrings =
    std::function<void(TObject* sender, TdxTreeListNode* node, TStrings* items, int targetColumnVisibleIndex)>;

class TXPTreeList : public TdxTreeList {
public:
  // The auto-scroll timer's identifier.
  static constexpr uintptr_t kAutoScrollTimer = 99;
  explicit TXPTreeList(TComponent* owner);
  ~TXPTreeList() override;

  TSelectionDrawStyle SelectionDrawStyle() const { return drawStyle_; }
  void SetSelectionDrawStyle(TSelectionDrawStyle v);
  bool RectangularSelection() const { return rectangular_; }
  void SetRectangularSelection(bool v);
  TColor OddRowColor() const { return oddRowColor_; }
  void SetOddRowColor(TColor v);
  bool ShowOddRowColor() const { return showOddRowColor_; }
  void SetShowOddRowColor(bool v);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor v);

  // The block: column positions and the rows of its two corners, -1 none.
  int ColFrom() const { return colFrom_; }
  int ColTo() const { return colTo_; }
  int RowFrom() const { return rowFrom_; }
  int RowTo() const { return rowTo_; }
  bool Dragging() const { return dragging_; }
  uintptr_t AutoScrollTimer() const { return timer_; }

  // Virtual operations, in the system's slot order.
  virtual int GetBlockColumnCount();
  virtual TdxTreeListColumn* GetBlockColumn(int i);
  virtual void GetBlockCellText(int i, int r, std::string& text);
  virtual void SetBlockCellText(int i, int r, const std::string& text);
  virtual void GetCellText(int columnIndex, int nodeIndex, std::string& text);
  virtual void SetCellText(int columnIndex, int nodeIndex, const std::string& text);

  // The focused row alone selected, the block over every visible column.
  void ResetView();
  void SelectAll() override;
  bool CopyToClipboard(bool selectedOnly) override;
  // The selected nodes in tree order.
  const TRowList& SortedSelection();
  void Dispatch(TMessage& m) override;

  TXPTreeListEditedAndChanged OnEditedAndChanged;
  TXPTreeListCanChangeCellContents OnCanChangeCellContents;
  TXPTreeListCanDeleteSelection OnCanDeleteSelection;
  TXPTreeListCanOverwriteSelection OnCanOverwriteSelection;
  TXPTreeListReadCellData OnReadCellData;
  TXPTreeListWriteCellData OnWriteCellData;
  TXPUpdateNodeFromColumnStrings OnUpdateNodeFromColumnStrings;

protected:
  void DoChangeNode(TdxTreeListNode* oldNode, TdxTreeListNode* node) override;
  void DoChangeColumn(TdxTreeListNode* node, TdxTreeListColumn* column) override;
  void DoDeleteNode(TdxTreeListNode* node) override;
  void RemoveColumn(TdxTreeListColumn* column) override;
  bool DoEditing(TdxTreeListNode* node) override;
  void DoEdited(TdxTreeListNode* node) override;
  int GetBandRowColumnCount(int band, int row) override;
  TdxTreeListColumn* GetBandRowColumn(int band, int row, int n) override;
  bool CanProcessKey(WORD key, TShiftState shift) override;
  void PrepareCellColors(TCanvas* canvas, TdxTreeListNode* node, TdxTreeListColumn* column, bool selected,
                         TColor& color, TColor& textColor) override;
  void DrawBorder(TCanvas* canvas, const TRect& bounds) override;
  // The bars as the library's scroll bars draw them.
  void DrawScrollBarPart(TCanvas* canvas, bool vertical, TdxScrollBarPart part, const TRect& r, int state) override;
  void Paint() override;
  void KeyPress(char& key) override;
  void KeyDown(WORD& key, TShiftState shift) override { TdxTreeList::KeyDown(key, shift); }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  void DragStep(int x, int y);
  void AutoScrollCheck();
  void StopAutoScroll();
  void EndDrag();
  void PaintSpreadsheetFrame();
  std::string FocusedCellText();
  void BeginSortLock();
  void EndSortLock();
  bool InBlockRun(int position, int row) const;

  TSelectionDrawStyle drawStyle_ = sdsRowColumn;
  bool rectangular_ = true, showOddRowColor_ = false;
  TColor oddRowColor_ = TColor(0xFAFAFA), borderColor_ = clWindowFrame;
  int colFrom_ = -1, colTo_ = -1, rowFrom_ = -1, rowTo_ = -1, anchorColumn_ = -1, anchorRow_ = -1;
  TdxTreeListNode* dragAnchorNode_ = nullptr;
  int dragAnchorColumn_ = -1;
  bool dragging_ = false, multiCell_ = false, extending_ = false, blockCopy_ = false, inDragStep_ = false;
  int sortLock_ = 0;
  bool sortRefreshWasOn_ = false;
  uintptr_t timer_ = 0;
  std::string textBeforeEdit_, textAfterEdit_;
  TRowList sorted_;
};

// The grid's class and published properties, for forms and scripts.
void RegisterXPTreeListFormClasses();
