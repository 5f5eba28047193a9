#pragma once
// The tree-list grid: columns in one band under one header row, flat or
// nested nodes holding a text per column, a focused cell, multi-selection
// with an anchor, sorting, scrolling by row and pixel, cell editing through
// an in-place editor, clipboard text, and the classic drawing (frame by
// look-and-feel, grid and tree lines). Derived grids hook the notifications
// and drawing steps named below.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Controls.h"
#include "GridScrollBar.h"
#include "InplaceEdit.h"

// Scroll-bar requests of WM_HSCROLL and WM_VSCROLL.
constexpr WPARAM SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
                 SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
                 SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8;

enum TdxTreeListOption : unsigned {
  aoColumnSizing = 1u << 0,
  aoColumnMoving = 1u << 1,
  aoEditing = 1u << 2,
  aoTabThrough = 1u << 3,
  aoRowSelect = 1u << 4,
  aoMultiSelect = 1u << 5,
  aoImmediateEditor = 1u << 6,
  aoAutoWidth = 1u << 7,
  aoAutoSort = 1u << 8,
};
using TdxTreeListOptions = unsigned;
enum TdxTreeListOptionEx : unsigned {
  aoUseBitmap = 1u << 0,
  aoBandHeaderWidth = 1u << 1,
  aoAutoCalcPreviewLines = 1u << 2,
  aoBandSizing = 1u << 3,
  aoBandMoving = 1u << 4,
  aoDragScroll = 1u << 5,
  aoDragExpand = 1u << 6,
  aoShowHourGlass = 1u << 7,
  aoMultiSort = 1u << 8,
  aoAutoSortRefresh = 1u << 9,
  aoAutoSearch = 1u << 10,
};
using TdxTreeListOptionsEx = unsigned;
enum TdxLookAndFeel { lfStandard, lfFlat, lfUltraFlat };
enum TdxSortOrder { csNone, csUp, csDown };
// What lies under a point: a node's cell, its indent or expand button, the
// header, or the empty space below the rows.
enum TdxTreeListHitArea { htNowhere, htCell, htIndent, htButton, htHeader, htEmpty };

class TdxTreeList;
class TdxTreeListNode;

// Persistent, so that a form definition lists a grid's columns.
class TdxTreeListColumn : public TPersistent {
public:
  TdxTreeListColumn(TdxTreeList* grid, int index) : grid_(grid), index_(index) {}
  virtual ~TdxTreeListColumn() = default;
  // Creation order among the grid's columns.
  int Index() const { return index_; }
  // Place among the visible columns, 0 the leftmost; -1 hidden.
  int VisibleIndex() const;
  void SetVisibleIndex(int position);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  int Width() const { return width_; }
  void SetWidth(int v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // The user may drag its right header edge.
  bool Sizing = true;
  TAlignment Alignment = taLeftJustify;
  TdxSortOrder Sorted() const;
  TdxTreeList* Grid() const { return grid_; }
  // The editor of its cells; empty: the column's default editor.
  TdxTextEditorFactory EditorFactory;
  // The registered editor of the column's kind: the text editor here.
  virtual const TdxTextEditorFactory& DefaultEditorFactory() const { return DxTextEditorFactory(); }
  // Readies the column's editor for a cell of node, before it takes the value.
  virtual void PrepareEditor(TdxInplaceEdit* editor, TdxTreeListNode* node) {
    (void)editor;
    (void)node;
  }
  // The column whose editor, drawing and in-place changes serve this
  // column's cell of node: the column itself, unless it wraps others.
  virtual TdxTreeListColumn* ServingColumn(TdxTreeListNode* node) {
    (void)node;
    return this;
  }
  // The text an edit puts into a cell: the editor's, unless the column bounds it.
  virtual std::string PostedText(const std::string& text) { return text; }
  // A column whose cells change in place by a click or Space gives the next
  // text and true; the others false, and their cells are edited.
  virtual bool ToggledText(const std::string& text, std::string& next) {
    (void)text;
    (void)next;
    return false;
  }
  // Draws an inactive cell itself and answers true; false leaves it to the
  // column's editor, or to the plain text.
  virtual bool DrawCell(TCanvas* canvas, const TdxEditViewData& view) {
    (void)canvas;
    (void)view;
    return false;
  }

private:
  friend class TdxTreeList;
  TdxTreeList* grid_;
  int index_;
  std::string caption_;
  int width_ = 100;
  bool visible_ = true;
};

class TdxTreeListNode {
public:
  TdxTreeListNode(TdxTreeList* grid, TdxTreeListNode* parent) : grid_(grid), parent_(parent) {}
  TdxTreeListNode* Parent() const { return parent_; }
  TdxTreeList* Grid() const { return grid_; }
  // Place among its siblings.
  int Index() const;
  int Level() const { return parent_ ? parent_->Level() + 1 : 0; }
  int Count() const { return int(children_.size()); }
  bool HasChildren() const { return !children_.empty(); }
  TdxTreeListNode* Items(int i) const { return i >= 0 && i < Count() ? children_[size_t(i)].get() : nullptr; }
  TdxTreeListNode* AddChild();
  // Position among the rows shown, from 0; -1 when a parent is collapsed.
  int DisplayIndex() const;
  bool IsVisible() const;
  // The text of the column with that creation index.
  std::string Strings(int column) const;
  void SetStrings(int column, const std::string& text);
  bool Selected() const { return selected_; }
  void SetSelected(bool v);
  bool Focused() const;
  void SetFocused(bool v);
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool v);

private:
  friend class TdxTreeList;
  TdxTreeList* grid_;
  TdxTreeListNode* parent_;
  std::vector<std::unique_ptr<TdxTreeListNode>> children_;
  std::vector<std::string> values_;
  bool selected_ = false, expanded_ = false;
};

struct TdxTreeListHitInfo {
  TdxTreeListHitArea Area = htNowhere;
  TdxTreeListNode* Node = nullptr;
  TdxTreeListColumn* Column = nullptr;
};

using TdxTreeListNodeEvent = std::function<void(TObject* sender, TdxTreeListNode* node)>;
using TdxTreeListChangeNodeEvent =
    std::function<void(TObject* sender, TdxTreeListNode* oldNode, TdxTreeListNode* node)>;
using TdxTreeListChangeColumnEvent =
    std::function<void(TObject* sender, TdxTreeListNode* node, TdxTreeListColumn* column)>;
using TdxTreeListEditingEvent = std::function<void(TObject* sender, TdxTreeListNode* node, bool& allow)>;
using TdxTreeListCustomDrawCellEvent =
    std::function<void(TObject* sender, TCanvas* canvas, TdxTreeListNode* node, TdxTreeListColumn* column,
                       bool selected, TColor& color, TColor& textColor)>;

class TdxTreeList : public TCustomControl {
public:
  explicit TdxTreeList(TComponent* owner);
  ~TdxTreeList() override;

  // ---- Columns (one band).
  TdxTreeListColumn* CreateColumn();
  // A column of a derived kind (the drop-down and pick columns).
  template <class TColumn>
  TColumn* CreateColumnOf() {
    auto* column = new TColumn(this, ColumnCount());
    AdoptColumn(column);
    return column;
  }
  int ColumnCount() const { return int(columns_.size()); }
  // By creation index.
  TdxTreeListColumn* Columns(int index) const;
  int VisibleColumnCount() const { return int(visibleColumns_.size()); }
  TdxTreeListColumn* VisibleColumns(int position) const;
  void DeleteColumn(TdxTreeListColumn* column);
  int HeaderPanelRowCount = 1;
  bool ShowHeader() const { return showHeader_; }
  void SetShowHeader(bool v);

  // ---- Nodes.
  TdxTreeListNode* Add();
  // A new top-level row in place of before, which moves down; at the end when before is null.
  TdxTreeListNode* Insert(TdxTreeListNode* before);
  int Count() const { return root_.Count(); }
  TdxTreeListNode* Items(int i) const { return root_.Items(i); }
  void DeleteNode(TdxTreeListNode* node);
  void ClearNodes();
  // The rows shown (every expanded path), top to bottom.
  const std::vector<TdxTreeListNode*>& ShownNodes();
  int AbsoluteCount() const;

  // ---- Options and look.
  TdxTreeListOptions Options() const { return options_; }
  void SetOptions(TdxTreeListOptions v);
  TdxTreeListOptionsEx OptionsEx() const { return optionsEx_; }
  void SetOptionsEx(TdxTreeListOptionsEx v);
  TdxLookAndFeel LookAndFeel() const { return lookAndFeel_; }
  void SetLookAndFeel(TdxLookAndFeel v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  bool ShowGrid() const { return showGrid_; }
  void SetShowGrid(bool v);
  bool ShowRoot() const { return showRoot_; }
  void SetShowRoot(bool v);
  bool ShowLines() const { return showLines_; }
  void SetShowLines(bool v);
  TColor GridLineColor() const { return gridLineColor_; }
  void SetGridLineColor(TColor v);
  TColor TreeLineColor() const { return treeLineColor_; }
  void SetTreeLineColor(TColor v);
  // The parent shows through the empty space and the frame's ground.
  bool DrawTransparent() const { return drawTransparent_; }
  void SetDrawTransparent(bool v);
  int RowHeight();
  int HeaderHeight();
  // The frame's width at the look-and-feel.
  int FrameWidth() const;
  // Inside the frame, below the header: where rows are drawn.
  TRect DataRect();

  // ---- Focus and selection.
  TdxTreeListNode* FocusedNode() const { return focused_; }
  void SetFocusedNode(TdxTreeListNode* node);
  TdxTreeListColumn* FocusedColumn() const { return focusedColumn_; }
  // The focused column's place, -1 none.
  int FocusedColumnIndex() const { return focusedColumn_ ? focusedColumn_->VisibleIndex() : -1; }
  void SetFocusedColumn(TdxTreeListColumn* column);
  void SetFocusedColumnIndex(int position) { SetFocusedColumn(VisibleColumns(position)); }
  int SelectedCount() const { return int(selected_.size()); }
  // In the order they were selected.
  TdxTreeListNode* SelectedNodes(int i) const { return selected_.at(size_t(i)); }
  void ClearSelection();
  virtual void SelectAll();
  // Where a Shift extension of the selection starts.
  TdxTreeListNode* SelectionAnchor() const { return anchor_; }
  void SetSelectionAnchor(TdxTreeListNode* node) { anchor_ = node; }
  // The selection collapses to the pressed node on release unless cancelled.
  void CancelPendingCollapse() { pendingCollapse_ = nullptr; }
  bool PendingCollapse() const { return pendingCollapse_ != nullptr; }
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  bool Updating() const { return updateCount_ > 0; }
  void BeginSelection() { ++selectionCount_; }
  void EndSelection();

  // ---- Hit tests and geometry.
  TdxTreeListHitInfo GetHitInfo(TPoint p);
  // A cell's rectangle in client coordinates; empty when it is not shown.
  TRect CellRect(TdxTreeListNode* node, TdxTreeListColumn* column);
  // The rows wholly or partly shown now, top to bottom.
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int v);
  int LeftCoord() const { return leftCoord_; }
  void SetLeftCoord(int v);
  int VisibleRowCount();
  void MakeNodeVisible(TdxTreeListNode* node);
  // The right edges of the visible columns, without the horizontal scroll.
  int ColumnLeft(int position);
  int ContentWidth();
  // The bars, shown inside the frame while the rows overflow the height or
  // the columns the width: the vertical one at the right beside the header
  // and the rows, the horizontal one under the rows; empty bounds when hidden.
  TdxGridScrollBar ScrollBar(bool vertical);

  // ---- Sorting.
  TdxTreeListColumn* SortedColumn() const { return sortColumn_; }
  TdxSortOrder SortOrder() const { return sortOrder_; }
  void SortBy(TdxTreeListColumn* column, TdxSortOrder order);

  // ---- Editing.
  bool Editing() const { return editor_ != nullptr; }
  TdxInplaceEdit* InplaceEditor() const { return editor_; }
  void ShowEditor();
  // post: the editor's text goes into the cell when it was modified; else
  // the editor's text is restored.
  void HideEditor(bool post);
  // The editor's keys the grid takes: Return posts, Escape cancels, Up and
  // Down post and move.
  bool HandleEditorKey(WORD& key, TShiftState shift);

  // ---- Clipboard.
  // The visible columns' texts, tab between, CR LF after each row: the
  // selected rows, or every shown row.
  virtual bool CopyToClipboard(bool selectedOnly);

  // ---- Events.
  TdxTreeListChangeNodeEvent OnChangeNode;
  TdxTreeListChangeColumnEvent OnChangeColumn;
  TdxTreeListNodeEvent OnDeletion, OnEdited;
  TdxTreeListEditingEvent OnEditing;
  TNotifyEvent OnSelectedChanged;
  TdxTreeListCustomDrawCellEvent OnCustomDrawCell;

  void Dispatch(TMessage& m) override;
  void DblClick() override;

protected:
  // ---- Hooks, by their role.
  virtual void DoChangeNode(TdxTreeListNode* oldNode, TdxTreeListNode* node);
  virtual void DoChangeColumn(TdxTreeListNode* node, TdxTreeListColumn* column);
  // Before a node goes.
  virtual void DoDeleteNode(TdxTreeListNode* node);
  virtual void RemoveColumn(TdxTreeListColumn* column);
  // Asked before an editor shows; false refuses.
  virtual bool DoEditing(TdxTreeListNode* node);
  virtual void DoEdited(TdxTreeListNode* node);
  // The columns of a band row as the drawing lists them.
  virtual int GetBandRowColumnCount(int band, int row);
  virtual TdxTreeListColumn* GetBandRowColumn(int band, int row, int n);
  // Asked after OnKeyDown whether the grid handles the key itself.
  virtual bool CanProcessKey(WORD key, TShiftState shift);
  // A cell's colours after the grid's defaults are set: runs the custom-draw event.
  virtual void PrepareCellColors(TCanvas* canvas, TdxTreeListNode* node, TdxTreeListColumn* column, bool selected,
                                 TColor& color, TColor& textColor);
  // The frame around the grid, inside bounds.
  virtual void DrawBorder(TCanvas* canvas, const TRect& bounds);
  // One part of a bar in a state (0 normal, 1 hot, 2 pressed, 3 inactive):
  // the system's parts, themed where visual styles are on.
  virtual void DrawScrollBarPart(TCanvas* canvas, bool vertical, TdxScrollBarPart part, const TRect& r, int state);
  // The grid with its rows, header and frame.
  void Paint() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Loaded() override;
  // Draws the given rows with the header into canvas from (0, 0), as the
  // band rows list their columns (a picture of the rows).
  void PaintRows(TCanvas* canvas, const std::vector<TdxTreeListNode*>& rows);
  // That picture put on the open clipboard as a device-independent bitmap.
  bool PlaceRowsPicture(const std::vector<TdxTreeListNode*>& rows);

private:
  friend class TdxTreeListNode;
  friend class TdxTreeListColumn;
  void AdoptColumn(TdxTreeListColumn* column);
  void NodeSelected(TdxTreeListNode* node, bool selected);
  void NodesChanged();
  void ColumnsChanged();
  void DeleteNodeTree(TdxTreeListNode* node);
  void ApplySort();
  void CellChanged();
  void SelectRange(TdxTreeListNode* from, TdxTreeListNode* to);
  // A click or Space on a cell whose serving column changes it in place;
  // false when the column's cells are edited instead.
  bool ToggleCell(TdxTreeListNode* node, TdxTreeListColumn* column);
  TdxInplaceEdit* EditorOf(TdxTreeListColumn* column) const;
  void MoveFocus(int rows, TShiftState shift);
  void PaintCell(TCanvas* canvas, TdxTreeListNode* node, TdxTreeListColumn* column, const TRect& r, int indent);
  void PaintHeader(TCanvas* canvas, const TRect& r);
  int Indent(TdxTreeListNode* node) const;
  int LevelIndent() const;
  TdxTreeListColumn* ColumnAtX(int x);
  void ScrollMessage(TMessage& m, bool vertical);
  // Which bars the rows and columns need now.
  void NeededBars(bool& vertical, bool& horizontal);
  void PaintScrollBars(TCanvas* canvas);
  // A press on a bar: an arrow steps, the track pages, the thumb is taken; false off the bars.
  bool ScrollBarPress(TPoint p);
  void ScrollTo(bool vertical, int position);
  std::vector<TdxTreeListColumn*> RowColumns();

  TdxTreeListNode root_{this, nullptr};
  std::vector<std::unique_ptr<TdxTreeListColumn>> columns_;
  std::vector<TdxTreeListColumn*> visibleColumns_;
  std::vector<TdxTreeListNode*> shown_;
  bool shownValid_ = false;
  std::vector<TdxTreeListNode*> selected_;
  TdxTreeListNode *focused_ = nullptr, *anchor_ = nullptr, *pendingCollapse_ = nullptr;
  TdxTreeListColumn* focusedColumn_ = nullptr;
  TdxTreeListColumn* sortColumn_ = nullptr;
  TdxSortOrder sortOrder_ = csNone;
  bool sortPending_ = false;
  TdxTreeListOptions options_ = aoColumnSizing | aoEditing | aoAutoWidth;
  TdxTreeListOptionsEx optionsEx_ = 0;
  TdxLookAndFeel lookAndFeel_ = lfStandard;
  TBorderStyle borderStyle_ = bsSingle;
  bool showHeader_ = true, showGrid_ = false, showRoot_ = true, showLines_ = true, drawTransparent_ = false;
  TColor gridLineColor_ = clBtnShadow, treeLineColor_ = clBtnShadow;
  int updateCount_ = 0, selectionCount_ = 0;
  bool selectionChanged_ = false;
  int topIndex_ = 0, leftCoord_ = 0, rowHeight_ = 0;
  // The press of the last left click: the cell, and whether it was focused before.
  TdxTreeListNode* pressNode_ = nullptr;
  TdxTreeListColumn* pressColumn_ = nullptr;
  bool pressOnFocused_ = false, pressed_ = false;
  // The bar part held down (the thumb while it is dragged), and where on the thumb it was taken.
  bool pressedBarVertical_ = true;
  TdxScrollBarPart pressedBarPart_ = sbpNone;
  int thumbGrip_ = 0;
  // A header edge being dragged.
  TdxTreeListColumn* sizing_ = nullptr;
  int sizingStartX_ = 0, sizingStartWidth_ = 0;
  TdxInplaceEdit* editor_ = nullptr;
  std::vector<std::pair<TdxTreeListColumn*, TdxInplaceEdit*>> editors_;  // made once per column, owned as components
  TdxTreeListNode* editNode_ = nullptr;
  TdxTreeListColumn* editColumn_ = nullptr;
  // The column whose editor edits editColumn_'s cell (itself, or the one a wrapper answered).
  TdxTreeListColumn* editServing_ = nullptr;
  std::u16string editStartText_;
};
