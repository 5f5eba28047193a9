/*
 * Keeps a tree of text rows under root_ and shows it as a scrollable, sortable, editable grid.
 * ShownNodes flattens the expanded part of the tree into a cached row list, and painting, hit
 * testing, scrolling and keyboard moves count rows by their place in it. Changes to nodes and
 * columns end in NodesChanged or ColumnsChanged, which bring the scroll position back into range
 * and repaint. Mouse and key handlers settle the selection first, then the focus; an open editor
 * is posted or cancelled before the focus moves. BeginUpdate and BeginSelection pairs hold back
 * re-sorting and the selection event until the outermost end.
 */
#include "TreeList.h"
#include <algorithm>
#include <cstring>
#include "Classes.h"
#include "ScriptQueries.h"
#include "SysUtils.h"
#include "WinClipboard.h"
#include "WinGdi.h"
#include "WinMessages.h"
#include "WinMetrics.h"
#include "WinPaint.h"
#include "WinSystem.h"
#include "WinThemes.h"

namespace {
constexpr int kTreeListLevelIndent = 16;
// Pixels inside a column's right edge where a press starts resizing instead of sorting.
constexpr int kTreeListSizingGrip = 3;
// Pixels moved sideways by one line-scroll message; vertical scrolling counts in rows instead.
constexpr int kTreeListHorizontalLine = 10;
constexpr WORD kTreeListF2 = 0x71;

// Orders two cell texts as numbers when both parse, so "9" comes before "10"; otherwise the texts
// are compared without regard to case.
bool TreeListAscending(const std::string& a, const std::string& b) {
  double x = 0, y = 0;
  if (TryStrToFloat(a, x) && TryStrToFloat(b, y)) return x < y;
  return CompareText(a, b) < 0;
}

// Sorts one list of siblings and then hands each child to deeper, which sorts that child's own
// list; rows therefore never leave their parent. The sort is stable, so rows with equal texts keep
// the order they had, and sorting by one column and then another leaves the first order inside the
// ties.
void TreeListSortChildren(std::vector<std::unique_ptr<TdxTreeListNode>>& nodes, int column, TdxSortOrder order,
                          const std::function<void(TdxTreeListNode*)>& deeper) {
  std::stable_sort(nodes.begin(), nodes.end(), [&](const auto& a, const auto& b) {
    const std::string ta = a->Strings(column), tb = b->Strings(column);
    // Descending order swaps the arguments rather than negating the result: equal texts must
    // answer false both ways, or the comparison would break what std::stable_sort requires.
    return order == csUp ? TreeListAscending(ta, tb) : TreeListAscending(tb, ta);
  });
  for (auto& n : nodes) deeper(n.get());
}

// A script names a cell "ROW,COL": the top-level row and the column's place.
bool TreeListScriptCell(TControl* control, const std::string& item, RECT& rect, std::string& error) {
  auto* grid = static_cast<TdxTreeList*>(control);
  const size_t comma = item.find(',');
  int row = -1, column = -1;
  // Both halves are trimmed before parsing, so "2, 1" names the same cell as "2,1".
  if (comma == std::string::npos || !TryStrToInt(Trim(item.substr(0, comma)), row) ||
      !TryStrToInt(Trim(item.substr(comma + 1)), column))
    return error = "no cell \"" + item + "\" (ROW,COL)", false;
  if (!grid->Items(row) || !grid->VisibleColumns(column)) return error = "no cell " + item, false;
  // The row has to be scrolled into view first, because CellRect answers an empty rectangle for
  // rows above or below the data area.
  grid->MakeNodeVisible(grid->Items(row));
  const TRect r = grid->CellRect(grid->Items(row), grid->VisibleColumns(column));
  if (r.right <= r.left) return error = "the cell " + item + " is not shown", false;
  rect = r;
  return true;
}

// Called by each grid's constructor; the static flag lets only the first call register, so that a
// second grid adds no duplicate entries.
void RegisterTreeListScriptItems() {
  static bool done = false;
  if (done) return;
  done = true;
  const auto is = [](TPersistent* p) { return dynamic_cast<TdxTreeList*>(p) != nullptr; };
  RegisterScriptItems({is, true, TreeListScriptCell});
  RegisterScriptItems({is, false, TreeListScriptCell});
}
}  // namespace

// ---- Columns.
int TdxTreeListColumn::VisibleIndex() const {
  // The place among the shown columns, from the left; -1 for a hidden column. It differs from
  // Index, which is the column's place in columns_ and the key to a node's texts.
  const auto& v = grid_->visibleColumns_;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : int(it - v.begin());
}

// Moves a shown column to a new place; a hidden one is left alone. The position is counted after
// the column has been taken out: with A, B, C, moving A to 2 leaves B, C and inserts at the end,
// giving B, C, A. Positions out of range are clamped to the ends.
void TdxTreeListColumn::SetVisibleIndex(int position) {
  auto& v = grid_->visibleColumns_;
  auto it = std::find(v.begin(), v.end(), this);
  if (it == v.end()) return;
  v.erase(it);
  position = std::clamp(position, 0, int(v.size()));
  v.insert(v.begin() + position, this);
  grid_->ColumnsChanged();
}

void TdxTreeListColumn::SetCaption(const std::string& v) {
  caption_ = v;
  grid_->Invalidate();
}

void TdxTreeListColumn::SetWidth(int v) {
  // A width of at least 1 keeps the sum in ColumnLeft above zero while a column is shown, and
  // gives a shrunken column something to be drawn on.
  width_ = std::max(1, v);
  grid_->ColumnsChanged();
}

// Hiding takes the column out of visibleColumns_ but leaves its texts in the nodes. Showing it
// again appends it at the right end, not at its former place.
void TdxTreeListColumn::SetVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  auto& list = grid_->visibleColumns_;
  if (v) list.push_back(this);
  else {
    list.erase(std::find(list.begin(), list.end(), this));
    // The focus must not stay on a column that has no place on screen; SetFocusedColumn also posts
    // an open editor and tells the handler.
    if (grid_->focusedColumn_ == this) grid_->SetFocusedColumn(nullptr);
  }
  grid_->ColumnsChanged();
}

// The sort state is held once, in the grid, so at most one column answers anything but csNone.
TdxSortOrder TdxTreeListColumn::Sorted() const { return grid_->sortColumn_ == this ? grid_->sortOrder_ : csNone; }

// ---- Nodes.
int TdxTreeListNode::Index() const {
  // A top-level node has a null parent_, though it is stored in the grid's root_; the search
  // therefore falls back to root_. It is linear in the number of siblings.
  const TdxTreeListNode* owner = parent_ ? parent_ : &grid_->root_;
  for (size_t i = 0; i < owner->children_.size(); ++i)
    if (owner->children_[i].get() == this) return int(i);
  return -1;
}

TdxTreeListNode* TdxTreeListNode::AddChild() {
  // Children of root_ get a null parent, which is how top-level rows are told apart and where
  // walks up the parents stop. The returned pointer stays good while siblings are added, since the
  // vector holds owning pointers and not the nodes.
  children_.push_back(std::make_unique<TdxTreeListNode>(grid_, this == &grid_->root_ ? nullptr : this));
  grid_->NodesChanged();
  return children_.back().get();
}

// The row's place in the flattened list, counted from the first row and not from the scroll
// position; -1 when a collapsed ancestor hides it. It searches the list, rebuilding it first if it
// is stale.
int TdxTreeListNode::DisplayIndex() const {
  const auto& shown = grid_->ShownNodes();
  auto it = std::find(shown.begin(), shown.end(), this);
  return it == shown.end() ? -1 : int(it - shown.begin());
}

// Tells only whether the ancestors are expanded; a node scrolled out of the window still answers
// true.
bool TdxTreeListNode::IsVisible() const {
  for (TdxTreeListNode* p = parent_; p; p = p->parent_)
    if (!p->expanded_) return false;
  return true;
}

std::string TdxTreeListNode::Strings(int column) const {
  // Rows hold texts only as far as the last column ever set, so a missing entry reads as empty.
  return column >= 0 && column < int(values_.size()) ? values_[size_t(column)] : std::string();
}

// The column is the creation index, not the visible position. Columns the grid does not have are
// ignored, and an unchanged text stops here, so that it causes no re-sort and no repaint.
void TdxTreeListNode::SetStrings(int column, const std::string& text) {
  if (column < 0 || column >= grid_->ColumnCount()) return;
  if (int(values_.size()) <= column) values_.resize(size_t(column) + 1);
  if (values_[size_t(column)] == text) return;
  values_[size_t(column)] = text;
  grid_->CellChanged();
}

void TdxTreeListNode::SetSelected(bool v) {
  // Only a real change goes on, which keeps a node from being listed twice in selected_.
  if (selected_ != v) grid_->NodeSelected(this, v);
}

bool TdxTreeListNode::Focused() const { return grid_->focused_ == this; }
void TdxTreeListNode::SetFocused(bool v) {
  // Clearing the flag on a node that is not focused must not take the focus from another one.
  if (v) grid_->SetFocusedNode(this);
  else if (Focused()) grid_->SetFocusedNode(nullptr);
}

void TdxTreeListNode::SetExpanded(bool v) {
  if (expanded_ == v) return;
  expanded_ = v;
  grid_->NodesChanged();
}

// ---- The grid.
TdxTreeList::TdxTreeList(TComponent* owner) : TCustomControl(owner) {
  // The grid raises its clicks itself, from its own mouse-up handling.
  ControlStyle = (ControlStyle | csCaptureMouse | csDoubleClicks | csOpaque) & ~csClickEvents;
  SetBounds(0, 0, 250, 150);
  SetColor(clWindow);
  SetTabStop(true);
  RegisterTreeListScriptItems();
}

// The grid owns the editors it had made: ShowEditor creates them and this destructor or
// RemoveColumn deletes them.
TdxTreeList::~TdxTreeList() {
  // The editors go while the grid they were made for is still whole.
  editor_ = nullptr;
  for (auto& e : editors_) delete e.second->EditControl();
  editors_.clear();
}

void TdxTreeList::Loaded() { TCustomControl::Loaded(); }

TdxTreeListColumn* TdxTreeList::CreateColumn() { return CreateColumnOf<TdxTreeListColumn>(); }

// Takes ownership of the column and shows it to the right of the existing ones.
void TdxTreeList::AdoptColumn(TdxTreeListColumn* column) {
  columns_.emplace_back(column);
  visibleColumns_.push_back(column);
  ColumnsChanged();
}

TdxTreeListColumn* TdxTreeList::Columns(int index) const {
  return index >= 0 && index < ColumnCount() ? columns_[size_t(index)].get() : nullptr;
}

TdxTreeListColumn* TdxTreeList::VisibleColumns(int position) const {
  return position >= 0 && position < VisibleColumnCount() ? visibleColumns_[size_t(position)] : nullptr;
}

// A null column or one of another grid is ignored; RemoveColumn relies on that check when it uses
// the column's index here.
void TdxTreeList::DeleteColumn(TdxTreeListColumn* column) {
  if (column && column->Grid() == this) RemoveColumn(column);
}

// Clears what refers to the column before the column itself goes: the open editor, the focus, the
// sort, a pressed or resized column and its cached editor. An edit in progress is cancelled, not
// posted. The focused column is cleared directly, so OnChangeColumn is not raised.
void TdxTreeList::RemoveColumn(TdxTreeListColumn* column) {
  if (editColumn_ == column || editServing_ == column) HideEditor(false);
  if (focusedColumn_ == column) focusedColumn_ = nullptr;
  if (sortColumn_ == column) sortColumn_ = nullptr, sortOrder_ = csNone;
  if (pressColumn_ == column) pressColumn_ = nullptr;
  if (sizing_ == column) sizing_ = nullptr;
  for (auto it = editors_.begin(); it != editors_.end(); ++it)
    if (it->first == column) {
      // The editor is a mix-in of its control, so deleting the control ends both; the list entry
      // must go with it.
      delete it->second->EditControl();
      editors_.erase(it);
      break;
    }
  const int index = column->Index();
  // Takes the column's text out of each row, at all depths, so that later texts stay under their
  // columns: with index 1 removed, the text at 2 moves to 1. Rows with fewer texts have nothing to
  // remove.
  std::function<void(TdxTreeListNode*)> drop = [&](TdxTreeListNode* n) {
    if (index < int(n->values_.size())) n->values_.erase(n->values_.begin() + index);
    for (auto& c : n->children_) drop(c.get());
  };
  for (auto& c : root_.children_) drop(c.get());
  visibleColumns_.erase(std::remove(visibleColumns_.begin(), visibleColumns_.end(), column), visibleColumns_.end());
  // This destroys the column, so its index and its address are used up before this line. The
  // columns after it are then renumbered to match the shifted texts.
  columns_.erase(columns_.begin() + index);
  for (size_t i = 0; i < columns_.size(); ++i) columns_[i]->index_ = int(i);
  ColumnsChanged();
}

void TdxTreeList::SetShowHeader(bool v) {
  showHeader_ = v;
  Invalidate();
}

TdxTreeListNode* TdxTreeList::Add() { return root_.AddChild(); }

// Puts a new top-level row in front of another. With no row, a nested row or a row of another
// grid, the new one goes to the end as with Add.
TdxTreeListNode* TdxTreeList::Insert(TdxTreeListNode* before) {
  if (!before || before->parent_ || before->grid_ != this) return Add();
  auto& rows = root_.children_;
  auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& n) { return n.get() == before; });
  TdxTreeListNode* node = rows.insert(at, std::make_unique<TdxTreeListNode>(this, nullptr))->get();
  NodesChanged();
  return node;
}

// Visits children before their parent and raises the deletion event for each while the node is
// still in the tree. It then drops the raw pointers the grid keeps for selection, range anchor and
// mouse press. The node is not freed here, and the selection change is only noted, for DeleteNode
// to report.
void TdxTreeList::DeleteNodeTree(TdxTreeListNode* node) {
  for (auto& c : node->children_) DeleteNodeTree(c.get());
  DoDeleteNode(node);
  if (node->selected_) {
    node->selected_ = false;
    selected_.erase(std::remove(selected_.begin(), selected_.end(), node), selected_.end());
    selectionChanged_ = true;
  }
  if (anchor_ == node) anchor_ = nullptr;
  if (pendingCollapse_ == node) pendingCollapse_ = nullptr;
  if (pressNode_ == node) pressNode_ = nullptr, pressed_ = false;
}

void TdxTreeList::DeleteNode(TdxTreeListNode* node) {
  if (!node || node->Grid() != this) return;
  // An editor open on the node or anywhere below it is cancelled first, while its row still
  // exists.
  if (editNode_ && (editNode_ == node || [&] {
        for (TdxTreeListNode* p = editNode_->parent_; p; p = p->parent_)
          if (p == node) return true;
        return false;
      }()))
    HideEditor(false);
  // The focus goes to the row below, else the one above, when it lies in what goes.
  TdxTreeListNode* newFocus = focused_;
  // Walking up from the focused node finds out whether the focus is inside the subtree that goes;
  // if not, it stays where it is.
  for (TdxTreeListNode* p = focused_; p; p = p->parent_)
    if (p == node) {
      const auto& shown = ShownNodes();
      const int at = node->DisplayIndex();
      newFocus = nullptr;
      // Steps over the node's own shown descendants, which have a deeper level. With rows A, A1,
      // A2, B and A deleted, at is 0, below moves from 1 to 3 and B gets the focus; without B, the
      // row above A would, if there were one.
      int below = at + 1;
      while (below >= 0 && below < int(shown.size()) && shown[size_t(below)]->Level() > node->Level()) ++below;
      if (at >= 0 && below < int(shown.size())) newFocus = shown[size_t(below)];
      else if (at > 0) newFocus = shown[size_t(at - 1)];
      break;
    }
  DeleteNodeTree(node);
  TdxTreeListNode* owner = node->parent_ ? node->parent_ : &root_;
  auto& list = owner->children_;
  // Holds the subtree until the method returns, so that old below can still be handed to the
  // handler when it was a descendant of the node.
  std::unique_ptr<TdxTreeListNode> gone;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == node) {
      gone = std::move(*it);
      list.erase(it);
      break;
    }
  if (newFocus != focused_) {
    TdxTreeListNode* old = focused_;
    focused_ = newFocus;
    // The focus and the row list are both settled before the event, so a handler sees the tree
    // without the node. The node itself is reported as null.
    NodesChanged();
    DoChangeNode(old == node ? nullptr : old, newFocus);
  } else NodesChanged();
  // Inside a BeginSelection pair the note stays set and EndSelection raises the event instead.
  if (selectionChanged_ && !selectionCount_) {
    selectionChanged_ = false;
    if (OnSelectedChanged) OnSelectedChanged(this);
  }
}

void TdxTreeList::ClearNodes() {
  // Rows go from the last to the first, each through DeleteNode with its events, until none are
  // left; the update pair holds back any sort asked for meanwhile.
  BeginUpdate();
  while (Count()) DeleteNode(Items(Count() - 1));
  EndUpdate();
}

// Answers the rows in display order, depth first, going below expanded nodes only. The list is
// rebuilt on demand after shownValid_ is cleared, so code that changes the tree or an expanded
// state has to clear it. The reference is to the shared cache: a caller that may trigger a rebuild
// while looping needs a copy.
const std::vector<TdxTreeListNode*>& TdxTreeList::ShownNodes() {
  if (!shownValid_) {
    shown_.clear();
    std::function<void(TdxTreeListNode*)> walk = [&](TdxTreeListNode* n) {
      for (auto& c : n->children_) {
        shown_.push_back(c.get());
        if (c->expanded_) walk(c.get());
      }
    };
    walk(&root_);
    shownValid_ = true;
  }
  return shown_;
}

// Counts nodes at all depths, shown or not, so it can exceed the size of ShownNodes.
int TdxTreeList::AbsoluteCount() const {
  std::function<int(const TdxTreeListNode*)> count = [&](const TdxTreeListNode* n) {
    int total = 0;
    for (auto& c : n->children_) total += 1 + count(c.get());
    return total;
  };
  return count(&root_);
}

void TdxTreeList::NodesChanged() {
  shownValid_ = false;
  // Setting the same value again clamps it to the new row count. With 10 rows fitting and the top
  // at 10, a collapse from 20 rows to 12 lowers the limit to 2 and the top with it.
  SetTopIndex(topIndex_);
  Invalidate();
}

void TdxTreeList::ColumnsChanged() {
  // The same idea sideways: narrower columns lower the greatest offset, and the setter clamps the
  // present one to it.
  SetLeftCoord(leftCoord_);
  Invalidate();
}

// ---- Options and look.
void TdxTreeList::SetOptions(TdxTreeListOptions v) {
  options_ = v;
  // Leaving multiple selection with several rows selected keeps just the focused row, or none
  // without a focus, and raises a single selection event.
  if (!(v & aoMultiSelect) && SelectedCount() > 1) {
    BeginSelection();
    ClearSelection();
    if (focused_) focused_->SetSelected(true);
    EndSelection();
  }
  ColumnsChanged();
}
void TdxTreeList::SetOptionsEx(TdxTreeListOptionsEx v) { optionsEx_ = v; }
void TdxTreeList::SetLookAndFeel(TdxLookAndFeel v) {
  lookAndFeel_ = v;
  ColumnsChanged();
}
void TdxTreeList::SetBorderStyle(TBorderStyle v) {
  borderStyle_ = v;
  Invalidate();
}
void TdxTreeList::SetShowGrid(bool v) {
  showGrid_ = v;
  Invalidate();
}
void TdxTreeList::SetShowRoot(bool v) {
  showRoot_ = v;
  Invalidate();
}
void TdxTreeList::SetShowLines(bool v) {
  showLines_ = v;
  Invalidate();
}
void TdxTreeList::SetGridLineColor(TColor v) {
  gridLineColor_ = v;
  Invalidate();
}
void TdxTreeList::SetTreeLineColor(TColor v) {
  treeLineColor_ = v;
  Invalidate();
}
void TdxTreeList::SetDrawTransparent(bool v) {
  drawTransparent_ = v;
  Invalidate();
}

int TdxTreeList::RowHeight() {
  // Zero means not measured; a font change resets it. A font 13 pixels high gives rows of 18.
  if (rowHeight_ <= 0) {
    // Measured apart from any window, so that a grid not yet shown has rows.
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, Font()->Handle());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    DeleteDC(dc);
    rowHeight_ = int(metrics.tmHeight) + 5;
  }
  return rowHeight_;
}
int TdxTreeList::HeaderHeight() { return showHeader_ ? RowHeight() + 2 : 0; }

int TdxTreeList::FrameWidth() const {
  // Standard: a sunken edge; flat: a thin sunken edge and a line of the face;
  // ultra flat: one line.
  return lookAndFeel_ == lfUltraFlat ? 1 : 2;
}

// The area for the rows: the control less its frame, the needed scroll bars and the header. A 250
// by 150 control with a frame of 2, rows of 18 and no bars has a header of 20 and data from (2,
// 22) to (248, 148). The minimums and maximums keep a tiny control from giving a reversed
// rectangle.
TRect TdxTreeList::DataRect() {
  const int f = FrameWidth();
  TRect r{f, f, std::max(f, Width() - f), std::max(f, Height() - f)};
  bool vertical = false, horizontal = false;
  NeededBars(vertical, horizontal);
  if (vertical) r.right = std::max(r.left, r.right - GetSystemMetrics(SM_CXVSCROLL));
  if (horizontal) r.bottom = std::max(r.top, r.bottom - GetSystemMetrics(SM_CYHSCROLL));
  r.top = std::min(r.bottom, r.top + HeaderHeight());
  return r;
}

// ---- Scroll bars.
void TdxTreeList::NeededBars(bool& vertical, bool& horizontal) {
  vertical = horizontal = false;
  if (!HandleAllocated()) return;
  // Works from the control's size and not from DataRect, which itself calls this method; using it
  // would never end. With automatic width the columns count as 0, so no horizontal bar is asked
  // for.
  const int f = FrameWidth();
  const int width = Width() - 2 * f, height = Height() - 2 * f - HeaderHeight();
  const int rows = int(ShownNodes().size()), rowHeight = std::max(1, RowHeight());
  int columns = 0;
  if (!(options_ & aoAutoWidth))
    for (TdxTreeListColumn* c : visibleColumns_) columns += c->width_;
  // Each bar takes room the other may then need: asked twice.
  for (int pass = 0; pass < 2; ++pass) {
    // For example, with 100 pixels of height and rows of 18, five rows fit. If the columns are too
    // wide, a horizontal bar of 17 leaves 83 pixels and four rows, so on the second pass five rows
    // need a vertical bar as well.
    vertical = rows > (height - (horizontal ? GetSystemMetrics(SM_CYHSCROLL) : 0)) / rowHeight;
    horizontal = columns > width - (vertical ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  }
}

// Builds the bar afresh from the present scroll state; a bar that is not needed comes back
// default-made, and callers test its bounds. The vertical bar counts rows and the horizontal one
// pixels. When both show, each stops short of the corner.
TdxGridScrollBar TdxTreeList::ScrollBar(bool vertical) {
  bool v = false, h = false;
  NeededBars(v, h);
  if (vertical ? !v : !h) return {};
  const int f = FrameWidth(), cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  const TRect data = DataRect();
  if (vertical)
    return {TRect{Width() - f - cx, f, Width() - f, Height() - f - (h ? cy : 0)}, true, topIndex_, VisibleRowCount(),
            int(ShownNodes().size())};
  return {TRect{f, Height() - f - cy, Width() - f - (v ? cx : 0), Height() - f}, false, leftCoord_,
          int(data.right - data.left), ContentWidth()};
}

// Draws one piece of a bar, with the system theme when there is one and with classic frame
// controls otherwise. The state is 0 for normal, 2 for pressed and 3 for disabled.
void TdxTreeList::DrawScrollBarPart(TCanvas* canvas, bool vertical, TdxScrollBarPart part, const TRect& r, int state) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const HDC dc = canvas->Handle();
  RECT rect = r;
  if (HTHEME theme = OpenThemeData(Handle(), u"SCROLLBAR")) {
    // The arrows' sixteen states: up, down, left, right, four each.
    const int arrowBase = (part == sbpFirstArrow ? (vertical ? 0 : 2) : (vertical ? 1 : 3)) * 4 + 1;
    switch (part) {
      case sbpFirstArrow:
      // The base is 1 for up, 5 for down, 9 for left and 13 for right, so a pressed right arrow is
      // 13 + 2 = 15.
      case sbpSecondArrow: DrawThemeBackground(theme, dc, SBP_ARROWBTN, arrowBase + state, &rect, nullptr); break;
      case sbpTrackBefore:
        DrawThemeBackground(theme, dc, vertical ? SBP_UPPERTRACKVERT : SBP_UPPERTRACKHORZ, state + 1, &rect, nullptr);
        break;
      case sbpTrackAfter:
        DrawThemeBackground(theme, dc, vertical ? SBP_LOWERTRACKVERT : SBP_LOWERTRACKHORZ, state + 1, &rect, nullptr);
        break;
      case sbpThumb:
        DrawThemeBackground(theme, dc, vertical ? SBP_THUMBBTNVERT : SBP_THUMBBTNHORZ, state + 1, &rect, nullptr);
        DrawThemeBackground(theme, dc, vertical ? SBP_GRIPPERVERT : SBP_GRIPPERHORZ, state + 1, &rect, &rect);
        break;
      default: break;
    }
    CloseThemeData(theme);
    return;
  }
  switch (part) {
    case sbpFirstArrow:
    case sbpSecondArrow: {
      const UINT kind = part == sbpFirstArrow ? (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT)
                                              : (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
      DrawFrameControl(dc, &rect, DFC_SCROLL, kind | (state == 2 ? DFCS_PUSHED : 0) | (state == 3 ? DFCS_INACTIVE : 0));
      break;
    }
    case sbpThumb: DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH); break;
    default:
      canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
      canvas->Brush()->SetColor(state == 2 ? clBtnShadow : clScrollBar);
      canvas->FillRect(r);
      break;
  }
}

void TdxTreeList::PaintScrollBars(TCanvas* canvas) {
  for (bool vertical : {true, false}) {
    const TdxGridScrollBar bar = ScrollBar(vertical);
    if (bar.Bounds().right <= bar.Bounds().left) continue;
    for (TdxScrollBarPart part : {sbpTrackBefore, sbpTrackAfter, sbpThumb, sbpFirstArrow, sbpSecondArrow}) {
      const bool pressed = pressedBarPart_ == part && pressedBarVertical_ == vertical;
      // A bar with nothing to scroll shows as disabled except for the track before the thumb.
      const int state = bar.Inactive() && part != sbpTrackBefore ? 3 : pressed ? 2 : 0;
      DrawScrollBarPart(canvas, vertical, part, bar.PartRect(part), state);
    }
  }
  const TdxGridScrollBar v = ScrollBar(true), h = ScrollBar(false);
  // With both bars shown, the square where they meet belongs to neither and has to be filled here.
  if (v.Bounds().right > v.Bounds().left && h.Bounds().right > h.Bounds().left) {
    canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(TRect{v.Bounds().left, h.Bounds().top, v.Bounds().right, h.Bounds().bottom});
  }
}

void TdxTreeList::ScrollTo(bool vertical, int position) {
  // The editor is a child window placed over its cell and would stay behind when the rows move, so
  // its text is posted and it closes.
  if (Editing()) HideEditor(true);
  if (vertical) SetTopIndex(position);
  else SetLeftCoord(position);
}

// Tells whether the point lies on a scroll bar, and acts on it. A press on an inactive bar is
// still taken, so that it does not reach the cells, but it is not remembered as a pressed part.
bool TdxTreeList::ScrollBarPress(TPoint p) {
  for (bool vertical : {true, false}) {
    const TdxGridScrollBar bar = ScrollBar(vertical);
    const TdxScrollBarPart part = bar.PartAt(p);
    if (part == sbpNone) continue;
    pressedBarVertical_ = vertical;
    pressedBarPart_ = bar.Inactive() ? sbpNone : part;
    // Remembers how far into the thumb the press fell, so the thumb does not jump. If it starts at
    // 40 and is pressed at 46, the grip is 6, and a move to 60 puts its start at 54.
    if (part == sbpThumb)
      thumbGrip_ = bar.Along(p) - bar.Along({bar.PartRect(sbpThumb).left, bar.PartRect(sbpThumb).top});
    else if (!bar.Inactive()) {
      // Indexed by the part, so the entries must follow the order of TdxScrollBarPart; the thumb's
      // entry is unused, being handled above. The vertical codes also serve the horizontal bar,
      // since Windows gives left and right the same values as up and down.
      static constexpr WPARAM kCodes[] = {0, SB_LINEUP, SB_PAGEUP, 0, SB_PAGEDOWN, SB_LINEDOWN};
      Perform(vertical ? WM_VSCROLL : WM_HSCROLL, kCodes[part], 0);
    }
    Invalidate();
    return true;
  }
  return false;
}

// ---- Focus and selection.
void TdxTreeList::SetFocusedNode(TdxTreeListNode* node) {
  if (node == focused_) return;
  // The text is posted while the old row still has the focus, before the change below.
  if (Editing()) HideEditor(true);
  TdxTreeListNode* old = focused_;
  focused_ = node;
  if (node) {
    // A node inside collapsed parents has no row, so they are expanded first; the row list is then
    // stale and must be rebuilt before MakeNodeVisible can find the node.
    for (TdxTreeListNode* p = node->parent_; p; p = p->parent_) p->expanded_ = true;
    shownValid_ = false;
    MakeNodeVisible(node);
  }
  Invalidate();
  // Raised last, so a handler already finds the new focus in place.
  DoChangeNode(old, node);
}

void TdxTreeList::SetFocusedColumn(TdxTreeListColumn* column) {
  if (column == focusedColumn_) return;
  if (Editing()) HideEditor(true);
  focusedColumn_ = column;
  Invalidate();
  DoChangeColumn(focused_, column);
}

void TdxTreeList::DoChangeNode(TdxTreeListNode* oldNode, TdxTreeListNode* node) {
  if (OnChangeNode) OnChangeNode(this, oldNode, node);
}
void TdxTreeList::DoChangeColumn(TdxTreeListNode* node, TdxTreeListColumn* column) {
  if (OnChangeColumn) OnChangeColumn(this, node, column);
}
void TdxTreeList::DoDeleteNode(TdxTreeListNode* node) {
  if (OnDeletion) OnDeletion(this, node);
}

// Reached from SetSelected on a real change only. Without multiple selection the earlier rows are
// unmarked directly instead of through SetSelected, so moving the selection raises one event and
// not two.
void TdxTreeList::NodeSelected(TdxTreeListNode* node, bool selected) {
  if (selected && !(options_ & aoMultiSelect)) {
    for (TdxTreeListNode* n : selected_) n->selected_ = false;
    selected_.clear();
  }
  node->selected_ = selected;
  if (selected) selected_.push_back(node);
  else selected_.erase(std::remove(selected_.begin(), selected_.end(), node), selected_.end());
  Invalidate();
  // Inside a BeginSelection pair the change is only noted, and EndSelection reports it once.
  if (selectionCount_) selectionChanged_ = true;
  else if (OnSelectedChanged) OnSelectedChanged(this);
}

void TdxTreeList::ClearSelection() {
  BeginSelection();
  // Loops over a copy, because each SetSelected(false) removes the node from selected_.
  for (TdxTreeListNode* n : std::vector<TdxTreeListNode*>(selected_)) n->SetSelected(false);
  EndSelection();
}

void TdxTreeList::SelectAll() {
  if (!(options_ & aoMultiSelect)) return;
  BeginSelection();
  // Takes the shown rows only; children of collapsed nodes stay as they are.
  for (TdxTreeListNode* n : ShownNodes()) n->SetSelected(true);
  EndSelection();
}

// Adds the rows between two nodes, in either order, to the selection without clearing what was
// selected. A start that is missing or hidden shrinks the range to the target row; a hidden target
// selects nothing.
void TdxTreeList::SelectRange(TdxTreeListNode* from, TdxTreeListNode* to) {
  int a = from ? from->DisplayIndex() : -1, b = to ? to->DisplayIndex() : -1;
  if (a < 0) a = b;
  if (b < 0) return;
  if (a > b) std::swap(a, b);
  // A copy, since outside a BeginSelection pair each SetSelected raises an event whose handler may
  // cause the shared list to be rebuilt.
  const auto shown = ShownNodes();
  for (int i = a; i <= b; ++i) shown[size_t(i)]->SetSelected(true);
}

void TdxTreeList::EndUpdate() {
  // Only the outermost end acts, and an end without a begin is ignored. However many cells changed
  // meanwhile, the rows are sorted at most once.
  if (updateCount_ > 0 && --updateCount_ == 0) {
    if (sortPending_ && (optionsEx_ & aoAutoSortRefresh)) ApplySort();
    sortPending_ = false;
    NodesChanged();
  }
}

void TdxTreeList::EndSelection() {
  if (selectionCount_ > 0 && --selectionCount_ == 0 && selectionChanged_) {
    // Cleared before the event, so that changes made by the handler are noted afresh.
    selectionChanged_ = false;
    if (OnSelectedChanged) OnSelectedChanged(this);
  }
}

// ---- Geometry.
std::vector<TdxTreeListColumn*> TdxTreeList::RowColumns() {
  // The columns in drawing order, as painting and copying use them. The row layout here has a
  // single band with a single line, so both getters answer for band 0 and row 0 alone.
  std::vector<TdxTreeListColumn*> list;
  const int n = GetBandRowColumnCount(0, 0);
  for (int i = 0; i < n; ++i)
    if (TdxTreeListColumn* c = GetBandRowColumn(0, 0, i)) list.push_back(c);
  return list;
}

int TdxTreeList::GetBandRowColumnCount(int band, int row) { return band == 0 && row == 0 ? VisibleColumnCount() : 0; }
TdxTreeListColumn* TdxTreeList::GetBandRowColumn(int band, int row, int n) {
  return band == 0 && row == 0 ? VisibleColumns(n) : nullptr;
}

int TdxTreeList::ContentWidth() {
  // Fitted columns fill the data area exactly, which leaves nothing to scroll sideways.
  if (options_ & aoAutoWidth) return std::max(0, int(DataRect().right - DataRect().left));
  int w = 0;
  for (TdxTreeListColumn* c : visibleColumns_) w += c->width_;
  return w;
}

// The left edge of the column at a position, in pixels from the start of the content; the position
// after the last column gives the full width, so a column's width is the difference of two calls.
int TdxTreeList::ColumnLeft(int position) {
  // With automatic width the columns share the data width by their widths.
  const int count = VisibleColumnCount();
  position = std::clamp(position, 0, count);
  long total = 0, before = 0;
  for (int i = 0; i < count; ++i) {
    total += visibleColumns_[size_t(i)]->width_;
    if (i < position) before += visibleColumns_[size_t(i)]->width_;
  }
  if (!(options_ & aoAutoWidth) || total == 0) return int(before);
  // Scaling the running sum, not each width, leaves no gaps from rounding. Widths 100, 50 and 50
  // in 250 pixels give edges 0, 125, 187 and 250.
  return int(before * ContentWidth() / total);
}

// The cell in the control's coordinates with both scroll offsets applied. It is empty when the
// node or column is not shown, or when the row lies above or below the data area. A row cut off at
// the bottom still gets its full height, and the caller has to clip.
TRect TdxTreeList::CellRect(TdxTreeListNode* node, TdxTreeListColumn* column) {
  const int di = node ? node->DisplayIndex() : -1, position = column ? column->VisibleIndex() : -1;
  if (di < topIndex_ || position < 0) return TRect{0, 0, 0, 0};
  const TRect data = DataRect();
  const int rh = RowHeight(), top = int(data.top) + (di - topIndex_) * rh;
  if (top >= data.bottom) return TRect{0, 0, 0, 0};
  const int left = int(data.left) + ColumnLeft(position) - leftCoord_;
  return TRect{left, top, int(data.left) + ColumnLeft(position + 1) - leftCoord_, top + rh};
}

int TdxTreeList::VisibleRowCount() {
  const TRect data = DataRect();
  // Counts whole rows only; a row partly cut off at the bottom is painted but not counted.
  return std::max(0, int(data.bottom - data.top) / RowHeight());
}

void TdxTreeList::SetTopIndex(int v) {
  // The last full page is the limit, so scrolling past the end stops with the last row fully in
  // view. Callers depend on this clamp and pass values out of range.
  const int most = std::max(0, int(ShownNodes().size()) - VisibleRowCount());
  v = std::clamp(v, 0, most);
  if (v == topIndex_) return;
  topIndex_ = v;
  Invalidate();
}

void TdxTreeList::SetLeftCoord(int v) {
  const TRect data = DataRect();
  const int most = std::max(0, ContentWidth() - int(data.right - data.left));
  v = std::clamp(v, 0, most);
  if (v == leftCoord_) return;
  leftCoord_ = v;
  Invalidate();
}

// Scrolls no further than needed: a row above the window becomes the top one, a row below it the
// last whole one. With 7 rows visible, row 12 gives a top of 12 - 7 + 1 = 6. A node under a
// collapsed parent is left alone.
void TdxTreeList::MakeNodeVisible(TdxTreeListNode* node) {
  const int di = node ? node->DisplayIndex() : -1;
  if (di < 0) return;
  if (di < topIndex_) SetTopIndex(di);
  else if (const int rows = std::max(1, VisibleRowCount()); di >= topIndex_ + rows) SetTopIndex(di - rows + 1);
}

int TdxTreeList::LevelIndent() const { return kTreeListLevelIndent; }
// The width of the tree part before the text, in steps of 16: a Level of 2 gives 48 pixels with
// the root column of buttons shown and 32 without.
int TdxTreeList::Indent(TdxTreeListNode* node) const { return (node->Level() + (showRoot_ ? 1 : 0)) * LevelIndent(); }

TdxTreeListColumn* TdxTreeList::ColumnAtX(int x) {
  const TRect data = DataRect();
  if (x < data.left || x >= data.right) return nullptr;
  for (int i = 0; i < VisibleColumnCount(); ++i) {
    const int l = int(data.left) + ColumnLeft(i) - leftCoord_, r = int(data.left) + ColumnLeft(i + 1) - leftCoord_;
    // The left edge belongs to the column and the right edge to its neighbour, so no point matches
    // two columns; a point beyond the last column matches none.
    if (x >= l && x < r) return visibleColumns_[size_t(i)];
  }
  return nullptr;
}

TdxTreeListHitInfo TdxTreeList::GetHitInfo(TPoint p) {
  TdxTreeListHitInfo hit;
  const TRect data = DataRect();
  if (p.x < data.left || p.x >= data.right) return hit;
  // The header lies just above the data area, since DataRect has already taken its height off.
  if (showHeader_ && p.y >= data.top - HeaderHeight() && p.y < data.top) {
    hit.Area = htHeader;
    hit.Column = ColumnAtX(int(p.x));
    return hit;
  }
  if (p.y < data.top || p.y >= data.bottom) return hit;
  const int row = topIndex_ + int(p.y - data.top) / RowHeight();
  const auto& shown = ShownNodes();
  if (row >= int(shown.size())) {
    hit.Area = htEmpty;
    return hit;
  }
  hit.Node = shown[size_t(row)];
  hit.Column = ColumnAtX(int(p.x));
  hit.Area = htCell;
  // Only the leftmost shown column holds the tree part.
  if (hit.Column && hit.Column->VisibleIndex() == 0) {
    const int offset = int(p.x - data.left) + leftCoord_ - ColumnLeft(0), indent = Indent(hit.Node);
    // The innermost step of the indent is the expand button if the node has children. With an
    // indent of 32, offsets 16 to 31 hit the button and 0 to 15 plain indent; from 32 on it is the
    // cell.
    if (offset < indent) hit.Area = hit.Node->HasChildren() && offset >= indent - LevelIndent() ? htButton : htIndent;
  }
  return hit;
}

// ---- Sorting.
void TdxTreeList::SortBy(TdxTreeListColumn* column, TdxSortOrder order) {
  // Column and order are kept in step: either missing clears both. Clearing the sort leaves the
  // rows in their present order, as no earlier one is stored.
  sortColumn_ = order == csNone ? nullptr : column;
  sortOrder_ = sortColumn_ ? order : csNone;
  ApplySort();
  NodesChanged();
}

// Sorts the siblings at each depth, collapsed branches included, by the column's creation index.
// It acts once: rows added later stay where they were put until the next sort.
void TdxTreeList::ApplySort() {
  if (!sortColumn_ || sortOrder_ == csNone) return;
  const int column = sortColumn_->Index();
  std::function<void(TdxTreeListNode*)> sortIn = [&](TdxTreeListNode* n) {
    TreeListSortChildren(n->children_, column, sortOrder_, sortIn);
  };
  sortIn(&root_);
  shownValid_ = false;
  // The focused node may have moved far away, so the view follows it.
  if (focused_) MakeNodeVisible(focused_);
}

void TdxTreeList::CellChanged() {
  // A changed cell re-sorts the rows when asked to; held while updating.
  if (updateCount_ > 0) sortPending_ = true;
  else if (optionsEx_ & aoAutoSortRefresh) ApplySort();
  NodesChanged();
}

// ---- Editing.
bool TdxTreeList::DoEditing(TdxTreeListNode* node) {
  bool allow = true;
  if (OnEditing) OnEditing(this, node, allow);
  return allow;
}
void TdxTreeList::DoEdited(TdxTreeListNode* node) {
  if (OnEdited) OnEdited(this, node);
}

TdxInplaceEdit* TdxTreeList::EditorOf(TdxTreeListColumn* column) const {
  for (auto& e : editors_)
    if (e.first == column) return e.second;
  return nullptr;
}

// Changes a cell that has just a next state and needs no editor. False means the cell cannot be
// toggled, and the caller may open an editor. True means the action is used up, even when
// OnEditing refused the change, so that no editor opens after a refusal.
bool TdxTreeList::ToggleCell(TdxTreeListNode* node, TdxTreeListColumn* column) {
  if (!(options_ & aoEditing) || !node || !column) return false;
  std::string next;
  if (!column->ServingColumn(node)->ToggledText(node->Strings(column->Index()), next)) return false;
  if (!DoEditing(node)) return true;
  node->SetStrings(column->Index(), next);
  DoEdited(node);
  Invalidate();
  return true;
}

// Opens an editor over the focused cell, or does nothing if editing is off, refused, or the cell
// has no focus or no editor factory. One editor is made for each serving column at first use and
// kept for later cells.
void TdxTreeList::ShowEditor() {
  if (Editing() || !(options_ & aoEditing) || !focused_ || !focusedColumn_) return;
  TdxTreeListColumn* column = focusedColumn_;
  // A wrapper's cell is edited with the editor of the column it answers for the row.
  TdxTreeListColumn* serving = column->ServingColumn(focused_);
  TdxInplaceEdit* editor = EditorOf(serving);
  if (!editor) {
    const TdxTextEditorFactory& factory =
        serving->EditorFactory ? serving->EditorFactory : serving->DefaultEditorFactory();
    if (!factory) return;
    editor = factory(this);
    if (!editor) return;
    editor->SetGrid(this);
    editors_.push_back({serving, editor});
  }
  // The handler is asked before anything moves or shows, so a refusal leaves the grid as it was.
  if (!DoEditing(focused_)) return;
  MakeNodeVisible(focused_);
  const TRect cell = CellRect(focused_, column);
  if (cell.right <= cell.left) return;
  editNode_ = focused_;
  editColumn_ = column;
  editServing_ = serving;
  TWinControl* control = editor->EditControl();
  // The editor covers neither the tree part nor the grid lines. A cell of 100 by 18 with an indent
  // of 16 and lines shown gives it 83 by 17.
  const int indent = column->VisibleIndex() == 0 ? Indent(focused_) : 0, line = showGrid_ ? 1 : 0;
  control->Font()->Assign(Font());
  control->SetParent(this);
  control->SetBounds(int(cell.left) + indent, int(cell.top), int(cell.right - cell.left) - indent - line,
                     int(cell.bottom - cell.top) - line);
  // The column sets up the editor before the text goes in, so that a list or bounds are there when
  // the text arrives.
  serving->PrepareEditor(editor, focused_);
  const std::string text = focused_->Strings(column->Index());
  // Kept so that a cancel can put the starting text back. Cells hold UTF-8, editors UTF-16.
  editStartText_ = Utf8ToWide(text);
  editor->SetEditingText(editStartText_);
  // From here on HideEditor has something to close; before this line it returns at once.
  editor_ = editor;
  control->Show();
  if (control->CanFocus()) control->SetFocus();
  editor->SelectAllText();
}

// Closes the editor, writing its text to the cell when post is true and restoring the starting
// text otherwise; an unmodified editor does neither. OnEdited is raised in all these cases. The
// control is hidden, not deleted, and serves the column again.
void TdxTreeList::HideEditor(bool post) {
  if (!editor_) return;
  TdxInplaceEdit* editor = editor_;
  TdxTreeListNode* node = editNode_;
  TdxTreeListColumn* column = editColumn_;
  TdxTreeListColumn* serving = editServing_;
  // The state is cleared before the steps below, since moving the focus or raising events may call
  // this method again; the nested call then finds no editor and returns.
  editor_ = nullptr;
  editNode_ = nullptr;
  editColumn_ = nullptr;
  editServing_ = nullptr;
  // Holds back a sort on the changed cell until EndUpdate, so that OnEdited is raised before the
  // row moves.
  BeginUpdate();
  if (editor->GetEditModified()) {
    if (post) node->SetStrings(column->Index(), serving->PostedText(WideToUtf8(editor->GetEditingText())));
    else editor->SetEditingText(editStartText_);
  }
  TWinControl* control = editor->EditControl();
  // The focus is taken back before the editor is hidden, as Windows would not leave it on a hidden
  // window. If the focus is already elsewhere it is not pulled back.
  if (control->Focused() && CanFocus()) SetFocus();
  control->Hide();
  DoEdited(node);
  EndUpdate();
  Invalidate();
}

// Handles the keys an open editor leaves to the grid. True means the key is used and set to 0, so
// the editor must not act on it; false leaves it to the editor, as with Return with Ctrl or Alt,
// Up and Down with Alt, and Tab without tab-through.
bool TdxTreeList::HandleEditorKey(WORD& key, TShiftState shift) {
  const bool plain = !(shift & (ssCtrl | ssAlt));
  switch (key) {
    case VK_RETURN:
      if (!plain) return false;
      HideEditor(true);
      break;
    case VK_ESCAPE: HideEditor(false); break;
    case VK_UP:
    case VK_DOWN:
      if (shift & ssAlt) return false;
      HideEditor(true);
      // The editor closes first, then the focus moves; the editor does not open again on the new
      // row.
      MoveFocus(key == VK_UP ? -1 : 1, shift);
      break;
    case VK_TAB:
      if (!(options_ & aoTabThrough)) return false;
      HideEditor(true);
      // Tab goes right and Shift+Tab left without wrapping: on the last of three columns, 2 + 1 is
      // clamped back to 2, and the edit is still posted.
      SetFocusedColumnIndex(
          std::clamp(FocusedColumnIndex() + (shift & ssShift ? -1 : 1), 0, std::max(0, VisibleColumnCount() - 1)));
      break;
    default: return false;
  }
  key = 0;
  return true;
}

// ---- Keys.
bool TdxTreeList::CanProcessKey(WORD, TShiftState) { return true; }

// Moves the focus by a number of shown rows, clamped to the ends, and brings the selection along.
// Without a focus it starts from -1, so Down lands on row 0 and Up, at -2, is clamped to row 0
// too.
void TdxTreeList::MoveFocus(int rows, TShiftState shift) {
  const auto shown = ShownNodes();
  if (shown.empty()) return;
  const int at = focused_ ? focused_->DisplayIndex() : -1;
  TdxTreeListNode* node = shown[size_t(std::clamp(at + rows, 0, int(shown.size()) - 1))];
  BeginSelection();
  ClearSelection();
  // With Shift the range runs from the anchor, which stays put, so the selection grows and shrinks
  // as the focus moves. A plain move sets a new anchor.
  if ((options_ & aoMultiSelect) && (shift & ssShift)) SelectRange(anchor_ ? anchor_ : focused_, node);
  else {
    node->SetSelected(true);
    anchor_ = node;
  }
  EndSelection();
  // Comes after EndSelection, so the selection event is raised before OnChangeNode.
  SetFocusedNode(node);
}

void TdxTreeList::KeyDown(WORD& key, TShiftState shift) {
  // The inherited handling comes first and may use up the key by setting it to 0.
  TCustomControl::KeyDown(key, shift);
  if (!key || !CanProcessKey(key, shift)) return;
  // One row less than fits, so a row of the old page stays in sight.
  const int page = std::max(1, VisibleRowCount() - 1);
  const bool ctrl = shift & ssCtrl;
  switch (key) {
    case VK_UP: MoveFocus(-1, shift); break;
    case VK_DOWN: MoveFocus(1, shift); break;
    case VK_PRIOR: MoveFocus(-page, shift); break;
    case VK_NEXT: MoveFocus(page, shift); break;
    case VK_HOME:
      // Moving by the whole row count always overshoots, and MoveFocus clamps it to the first or
      // last row.
      if (ctrl) MoveFocus(-int(ShownNodes().size()), shift);
      else SetFocusedColumnIndex(0);
      break;
    case VK_END:
      if (ctrl) MoveFocus(int(ShownNodes().size()), shift);
      else SetFocusedColumnIndex(VisibleColumnCount() - 1);
      break;
    case VK_LEFT:
      if (FocusedColumnIndex() > 0) SetFocusedColumnIndex(FocusedColumnIndex() - 1);
      break;
    case VK_RIGHT:
      if (FocusedColumnIndex() < VisibleColumnCount() - 1) SetFocusedColumnIndex(FocusedColumnIndex() + 1);
      break;
    case kTreeListF2:
    case VK_RETURN: ShowEditor(); break;
    case VK_INSERT:
      if (ctrl) CopyToClipboard(SelectedCount() > 0);
      break;
    case 'C':
      // Copies the selected rows, or all shown rows when none is selected.
      if (ctrl) CopyToClipboard(SelectedCount() > 0);
      break;
    // Keys not handled here keep their value for whoever comes next; the handled ones are set to 0
    // below.
    default: return;
  }
  key = 0;
}

void TdxTreeList::KeyPress(char& key) {
  TCustomControl::KeyPress(key);
  // The cast matters: where char is signed, characters from 128 up are negative and would be taken
  // for control characters.
  if (static_cast<unsigned char>(key) < 32 || Editing() || !(options_ & aoEditing)) return;
  // A space toggles a cell that can be toggled; in other cells it opens the editor like any
  // printable key.
  if (key == ' ' && ToggleCell(focused_, focusedColumn_)) {
    key = 0;
    return;
  }
  ShowEditor();
  if (editor_ && editor_->EditsTextItself()) {
    // The typed character is passed on to the editor just opened. ShowEditor has asked it to
    // select its text, so typing replaces the old content.
    SendMessageA(editor_->EditControl()->Handle(), WM_CHAR, WPARAM(static_cast<unsigned char>(key)), 0);
    key = 0;
  }
}

// ---- Mouse.
void TdxTreeList::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The bars are drawn by the grid inside its own window, so they must be tested before the cells.
  if (button == mbLeft && ScrollBarPress({x, y})) return TCustomControl::MouseDown(button, shift, x, y);
  if (CanFocus() && !Focused() && !Editing()) SetFocus();
  const TdxTreeListHitInfo hit = GetHitInfo({x, y});
  if (button == mbLeft && hit.Area == htHeader && hit.Column) {
    const TRect data = DataRect();
    const int right = int(data.left) + ColumnLeft(hit.Column->VisibleIndex() + 1) - leftCoord_;
    // The hit column guarantees x is left of its right edge, so with the edge at 120 the grip is
    // 117 to 119. Elsewhere on the header a press sorts: ascending first, then turning round at
    // each further press.
    if ((options_ & aoColumnSizing) && hit.Column->Sizing && right - x <= kTreeListSizingGrip) {
      sizing_ = hit.Column;
      sizingStartX_ = x;
      sizingStartWidth_ = hit.Column->width_;
    } else if (options_ & aoAutoSort) SortBy(hit.Column, hit.Column->Sorted() == csUp ? csDown : csUp);
  } else if (button == mbLeft && hit.Area == htButton) {
    hit.Node->SetExpanded(!hit.Node->Expanded());
  } else if (hit.Node && (hit.Area == htCell || hit.Area == htIndent)) {
    if (Editing()) HideEditor(true);
    const bool multi = options_ & aoMultiSelect;
    if (button == mbLeft) {
      pressed_ = true;
      pressNode_ = hit.Node;
      pressColumn_ = hit.Column;
      // Taken before the focus moves to the pressed cell below, after which the test would always
      // hold. MouseUp uses it to open the editor on a second click.
      pressOnFocused_ = hit.Node == focused_ && hit.Column && hit.Column == focusedColumn_;
      BeginSelection();
      // Ctrl turns one row on or off, Shift selects from the anchor, and a plain press selects one
      // row. Except with Shift, the pressed row becomes the new anchor.
      if (multi && (shift & ssCtrl)) {
        hit.Node->SetSelected(!hit.Node->Selected());
        anchor_ = hit.Node;
      } else if (multi && (shift & ssShift)) {
        TdxTreeListNode* from = anchor_ ? anchor_ : focused_;
        ClearSelection();
        SelectRange(from, hit.Node);
      } else if (multi && hit.Node->Selected() && SelectedCount() > 1 && !(shift & ssDouble)) {
        // A plain press on one of several selected rows leaves them all selected while the button
        // is down; MouseUp then reduces the selection to this row.
        pendingCollapse_ = hit.Node;
        anchor_ = hit.Node;
      } else {
        ClearSelection();
        hit.Node->SetSelected(true);
        anchor_ = hit.Node;
      }
      EndSelection();
    } else if (!hit.Node->Selected()) {
      // Another button on an unselected row selects it alone; on a selected row the selection
      // stays, so a command on several rows can still apply to them.
      BeginSelection();
      ClearSelection();
      hit.Node->SetSelected(true);
      anchor_ = hit.Node;
      EndSelection();
    }
    SetFocusedNode(hit.Node);
    if (hit.Column) SetFocusedColumn(hit.Column);
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TdxTreeList::MouseMove(TShiftState shift, int x, int y) {
  // Counted from the width and position at the press, not from the last move: from 80 at x 130, a
  // move to 150 gives 100. Dragging too far left and back therefore loses nothing to the clamp.
  if (sizing_) sizing_->SetWidth(sizingStartWidth_ + x - sizingStartX_);
  if (pressedBarPart_ == sbpThumb) {
    const TdxGridScrollBar bar = ScrollBar(pressedBarVertical_);
    ScrollTo(pressedBarVertical_, bar.PositionForThumbAt(bar.Along({x, y}) - thumbGrip_));
  }
  TCustomControl::MouseMove(shift, x, y);
}

// Ends a resize or a scroll bar press, finishes a put-off selection, raises the click and then
// decides whether the cell is toggled or edited.
void TdxTreeList::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft) {
    sizing_ = nullptr;
    if (pressedBarPart_ != sbpNone) {
      pressedBarPart_ = sbpNone;
      Invalidate();
      // A press that began on a scroll bar raises no click and opens no editor.
      return TCustomControl::MouseUp(button, shift, x, y);
    }
    if (pendingCollapse_) {
      TdxTreeListNode* node = pendingCollapse_;
      pendingCollapse_ = nullptr;
      // Done before Click, so that its handler finds the single row selected.
      BeginSelection();
      ClearSelection();
      node->SetSelected(true);
      EndSelection();
    }
    const bool wasPressed = pressed_;
    pressed_ = false;
    // The click counts only when the press was on a row and the button comes up inside the
    // control.
    if (wasPressed && x >= 0 && y >= 0 && x < Width() && y < Height()) {
      ControlState |= csClicked;
      Click();
      ControlState &= ~csClicked;
      // The point is looked up after Click, whose handler may have changed the rows or scrolled
      // them.
      const TdxTreeListHitInfo hit = GetHitInfo({x, y});
      // Press and release must be on the same focused cell, without Shift or Ctrl. ToggleCell acts
      // while the condition is tested: if it takes the click it answers true and no editor opens.
      // Otherwise the editor needs immediate editing or a cell that had the focus before the
      // press.
      if (hit.Area == htCell && hit.Node == pressNode_ && hit.Column && hit.Column == pressColumn_ &&
          hit.Node == focused_ && !(shift & (ssShift | ssCtrl)) && !ToggleCell(hit.Node, hit.Column) &&
          ((options_ & aoImmediateEditor) || pressOnFocused_))
        ShowEditor();
    }
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TdxTreeList::DblClick() {
  TCustomControl::DblClick();
  if (!Editing() && focused_ && focused_->HasChildren()) focused_->SetExpanded(!focused_->Expanded());
}

// ---- Messages.
void TdxTreeList::ScrollMessage(TMessage& m, bool vertical) {
  // Closes an open editor, as ScrollTo does, and then only works out the new position; SetTopIndex
  // and SetLeftCoord clamp it, which is why the end codes may pass the full count or width.
  if (Editing()) HideEditor(true);
  const int code = int(LOWORD(uintptr_t(m.WParam))), thumb = int(HIWORD(uintptr_t(m.WParam)));
  if (vertical) {
    const int page = std::max(1, VisibleRowCount());
    switch (code) {
      case SB_LINEUP: SetTopIndex(topIndex_ - 1); break;
      case SB_LINEDOWN: SetTopIndex(topIndex_ + 1); break;
      case SB_PAGEUP: SetTopIndex(topIndex_ - page); break;
      case SB_PAGEDOWN: SetTopIndex(topIndex_ + page); break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: SetTopIndex(thumb); break;
      case SB_TOP: SetTopIndex(0); break;
      case SB_BOTTOM: SetTopIndex(int(ShownNodes().size())); break;
      default: break;
    }
  } else {
    const TRect data = DataRect();
    const int page = std::max(1, int(data.right - data.left));
    switch (code) {
      case SB_LINELEFT: SetLeftCoord(leftCoord_ - kTreeListHorizontalLine); break;
      case SB_LINERIGHT: SetLeftCoord(leftCoord_ + kTreeListHorizontalLine); break;
      case SB_PAGELEFT: SetLeftCoord(leftCoord_ - page); break;
      case SB_PAGERIGHT: SetLeftCoord(leftCoord_ + page); break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: SetLeftCoord(thumb); break;
      case SB_LEFT: SetLeftCoord(0); break;
      case SB_RIGHT: SetLeftCoord(ContentWidth()); break;
      default: break;
    }
  }
  m.Result = 0;
}

void TdxTreeList::Dispatch(TMessage& m) {
  switch (m.Msg) {
    // Without this a dialog would use the arrow keys to move between its controls.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    // Paint covers every pixel.
    case WM_ERASEBKGND: m.Result = 1; return;
    case WM_VSCROLL: ScrollMessage(m, true); return;
    case CM_FONTCHANGED:
      // The height must be forgotten before the rows are laid out again; NodesChanged then
      // measures the new font and clamps the scroll position.
      rowHeight_ = 0;
      TCustomControl::Dispatch(m);
      NodesChanged();
      return;
    case WM_HSCROLL: ScrollMessage(m, false); return;
    case WM_MOUSEWHEEL: {
      // Three rows a notch, as the platform scrolls.
      const int notches = int(short(HIWORD(uintptr_t(m.WParam)))) / 120;
      if (Editing()) HideEditor(true);
      SetTopIndex(topIndex_ - 3 * notches);
      m.Result = 0;
      return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SIZE:
      TCustomControl::Dispatch(m);
      // A larger window lowers the greatest scroll offsets, so both are clamped again.
      if (m.Msg == WM_SIZE) SetTopIndex(topIndex_), SetLeftCoord(leftCoord_);
      Invalidate();
      return;
    default: TCustomControl::Dispatch(m);
  }
}

// ---- Clipboard.
bool TdxTreeList::CopyToClipboard(bool selectedOnly) {
  std::string text;
  const std::vector<TdxTreeListColumn*> columns = RowColumns();
  for (TdxTreeListNode* n : ShownNodes()) {
    if (selectedOnly && !n->Selected()) continue;
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i) text += '\t';
      text += n->Strings(columns[i]->Index());
    }
    text += "\r\n";
  }
  if (text.empty() || !OpenClipboard(Handle())) return false;
  EmptyClipboard();
  // One byte more for the closing zero, which CF_TEXT needs to mark its end.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (char* p = static_cast<char*>(GlobalLock(block))) {
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
  }
  // Once this succeeds the block belongs to the system and must not be freed here.
  const bool ok = block && SetClipboardData(CF_TEXT, block);
  CloseClipboard();
  return ok;
}

// ---- Painting.
void TdxTreeList::PrepareCellColors(TCanvas* canvas, TdxTreeListNode* node, TdxTreeListColumn* column, bool selected,
                                    TColor& color, TColor& textColor) {
  // The handler gets the colours after the selection has set them, so what it changes wins over
  // the highlight.
  if (OnCustomDrawCell) OnCustomDrawCell(this, canvas, node, column, selected, color, textColor);
}

void TdxTreeList::DrawBorder(TCanvas* canvas, const TRect& bounds) {
  RECT r = bounds;
  // The lines drawn for each look are as wide as FrameWidth says, 2, 2 and 1 pixels; DataRect
  // relies on that, so change both together.
  switch (lookAndFeel_) {
    case lfStandard: DrawEdge(canvas->Handle(), &r, EDGE_SUNKEN, BF_RECT); break;
    case lfFlat:
      DrawEdge(canvas->Handle(), &r, BDR_SUNKENOUTER, BF_RECT);
      canvas->Brush()->SetColor(clBtnFace);
      canvas->FrameRect(TRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
      break;
    case lfUltraFlat:
      canvas->Brush()->SetColor(clBtnShadow);
      canvas->FrameRect(bounds);
      break;
  }
}

void TdxTreeList::PaintHeader(TCanvas* c, const TRect& band) {
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(band);
  const std::vector<TdxTreeListColumn*> columns = RowColumns();
  int x = int(band.left) - leftCoord_;
  for (size_t i = 0; i < columns.size(); ++i) {
    const int position = columns[i]->VisibleIndex();
    // Widths come from ColumnLeft as for the cells, so header and cells line up under automatic
    // width too.
    const int w = ColumnLeft(position + 1) - ColumnLeft(position);
    RECT r{x, band.top, x + w, band.bottom};
    x += w;
    DrawEdge(c->Handle(), &r, lookAndFeel_ == lfStandard ? EDGE_RAISED : BDR_RAISEDINNER, BF_RECT);
    RECT text{r.left + 4, r.top, r.right - 4, r.bottom};
    if (columns[i]->Sorted() != csNone) {
      // A small triangle at the right: up or down as the rows go.
      const int cx = int(text.right) - 4, cy = int(r.top + r.bottom) / 2, d = columns[i]->Sorted() == csUp ? -1 : 1;
      c->Pen()->SetColor(clBtnShadow);
      c->Brush()->SetColor(clBtnShadow);
      // Ascending points up: with cy at 10, d is -1, the base is at 12 and the tip at 8. The 12
      // pixels taken off the text below keep the caption clear of it.
      c->Polygon({{cx - 4, cy - 2 * d}, {cx + 4, cy - 2 * d}, {cx, cy + 2 * d}});
      c->Brush()->SetColor(clBtnFace);
      text.right -= 12;
    }
    SetBkMode(c->Handle(), TRANSPARENT);
    SelectObject(c->Handle(), Font()->Handle());
    SetTextColor(c->Handle(), ColorToRGB(clBtnText));
    const std::u16string caption = Utf8ToWide(columns[i]->Caption());
    DrawTextW(c->Handle(), reinterpret_cast<const WCHAR*>(caption.c_str()), int(caption.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

// Paints one cell in layers: the tree part if there is an indent, the content, the grid lines and
// the focus frame. Later layers draw over earlier ones, so the order matters.
void TdxTreeList::PaintCell(TCanvas* c, TdxTreeListNode* node, TdxTreeListColumn* column, const TRect& r, int indent) {
  const bool selected = node->Selected();
  TColor back = Color(), fore = Font()->Color();
  if (selected) back = clHighlight, fore = clHighlightText;
  PrepareCellColors(c, node, column, selected, back, fore);
  if (indent > 0) {
    // The tree part keeps the grid's own colour, so a selected row is highlighted only from its
    // text on.
    c->Brush()->SetColor(Color());
    c->FillRect(TRect{r.left, r.top, r.left + indent, r.bottom});
    // Tree lines to the parent and the expand button of a node with children.
    const int level = node->Level() + (showRoot_ ? 1 : 0);
    const int mid = int(r.top + r.bottom) / 2, bx = int(r.left) + (level - 1) * LevelIndent() + LevelIndent() / 2;
    if (showLines_ && level > 0) {
      // Every second pixel gives a dotted line. It runs from the top to the middle of the row, and
      // on to the bottom only if another sibling follows.
      for (int y = int(r.top); y < r.bottom; y += 2)
        if (y <= mid || node->Index() + 1 < (node->parent_ ? node->parent_ : &root_)->Count())
          c->SetPixel(bx, y, treeLineColor_);
      for (int x = bx; x < r.left + indent; x += 2) c->SetPixel(x, mid, treeLineColor_);
    }
    if (node->HasChildren() && level > 0) {
      // A box of 9 by 9 pixels centred on the tree line. The horizontal stroke alone makes a
      // minus; a collapsed node gets the vertical one too, making a plus.
      const TRect box{bx - 4, mid - 4, bx + 5, mid + 5};
      c->Brush()->SetColor(Color());
      c->FillRect(box);
      c->Brush()->SetColor(clBtnShadow);
      c->FrameRect(box);
      c->Pen()->SetColor(clWindowText);
      c->MoveTo(bx - 2, mid);
      c->LineTo(bx + 3, mid);
      if (!node->Expanded()) c->MoveTo(bx, mid - 2), c->LineTo(bx, mid + 3);
    }
  }
  TdxEditViewData view;
  view.Text = Utf8ToWide(node->Strings(column->Index()));
  view.Rect = TRect{r.left + indent, r.top, r.right, r.bottom};
  view.Color = back;
  view.TextColor = fore;
  view.Font = Font();
  view.Alignment = column->Alignment;
  TdxTreeListColumn* serving = column->ServingColumn(node);
  // The column draws its cell if it can, then the column's editor, and plain text is the last
  // resort. An editor exists only after ShowEditor has first made one for the column; until then
  // its cells take the plain way.
  if (serving->DrawCell(c, view)) {
    // The column drew the cell: a check box, for instance.
  } else if (TdxInplaceEdit* editor = EditorOf(serving)) {
    editor->DrawInactiveCell(c, view);
  } else {
    c->Brush()->SetColor(back);
    c->FillRect(view.Rect);
    const TRect text{view.Rect.left + 2, view.Rect.top + 2, view.Rect.right - 2, view.Rect.bottom - 2};
    dxDrawTextW(c->Handle(), view.Text, text, view.Alignment, false, clNone, fore, Font(), false);
  }
  // Drawn on the cell's own last row and column of pixels, after the content, which would
  // otherwise cover them.
  if (showGrid_) {
    c->Pen()->SetColor(gridLineColor_);
    c->MoveTo(int(r.left), int(r.bottom) - 1);
    c->LineTo(int(r.right), int(r.bottom) - 1);
    c->MoveTo(int(r.right) - 1, int(r.top));
    c->LineTo(int(r.right) - 1, int(r.bottom));
  }
  // Only while the grid itself has the input focus and no editor covers the cell.
  if (node == focused_ && column == focusedColumn_ && Focused() && !Editing()) {
    RECT f{r.left + indent, r.top, r.right - (showGrid_ ? 1 : 0), r.bottom - (showGrid_ ? 1 : 0)};
    SetTextColor(c->Handle(), ColorToRGB(fore));
    SetBkColor(c->Handle(), ColorToRGB(back));
    DrawFocusRect(c->Handle(), &f);
  }
}

void TdxTreeList::Paint() {
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  const TRect client{0, 0, Width(), Height()};
  const TRect data = DataRect();
  if (!drawTransparent_) {
    c->Brush()->SetColor(Color());
    c->FillRect(client);
  }
  if (showHeader_) PaintHeader(c, TRect{data.left, data.top - HeaderHeight(), data.right, data.top});
  const HDC dc = c->Handle();
  // The clip keeps rows cut off at the bottom and columns scrolled sideways from running over the
  // header, the bars and the frame. It is lifted again before the bars and the border are drawn,
  // as they lie outside it.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, data.left, data.top, data.right, data.bottom);
  const auto& shown = ShownNodes();
  const std::vector<TdxTreeListColumn*> columns = RowColumns();
  const int rh = RowHeight();
  for (int i = topIndex_; i < int(shown.size()); ++i) {
    const int top = int(data.top) + (i - topIndex_) * rh;
    // Goes on while a row's top is inside the area, so a partly visible last row is painted as
    // well.
    if (top >= data.bottom) break;
    for (TdxTreeListColumn* column : columns) {
      const int position = column->VisibleIndex();
      const TRect r{int(data.left) + ColumnLeft(position) - leftCoord_, top,
                    int(data.left) + ColumnLeft(position + 1) - leftCoord_, top + rh};
      PaintCell(c, shown[size_t(i)], column, r, position == 0 ? Indent(shown[size_t(i)]) : 0);
    }
  }
  RestoreDC(dc, saved);
  PaintScrollBars(c);
  DrawBorder(c, client);
}

// Paints the given rows below a header line from the canvas origin, without scroll offsets or
// frame, for a picture of them.
void TdxTreeList::PaintRows(TCanvas* c, const std::vector<TdxTreeListNode*>& rows) {
  const std::vector<TdxTreeListColumn*> columns = RowColumns();
  const int rh = RowHeight();
  int x = 0;
  std::vector<std::pair<int, int>> spans;
  for (TdxTreeListColumn* column : columns) {
    const int position = column->VisibleIndex();
    const int w = ColumnLeft(position + 1) - ColumnLeft(position);
    spans.push_back({x, x + w});
    x += w;
  }
  c->Font()->Assign(Font());
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(TRect{0, 0, x, rh});
  for (size_t i = 0; i < columns.size(); ++i) {
    RECT r{spans[i].first, 0, spans[i].second, rh};
    DrawEdge(c->Handle(), &r, BDR_RAISEDINNER, BF_RECT);
    const std::u16string caption = Utf8ToWide(columns[i]->Caption());
    dxDrawTextW(c->Handle(), caption, TRect{r.left + 4, 0, r.right - 4, rh}, taLeftJustify, false, clNone, clBtnText,
                Font(), false);
  }
  for (size_t row = 0; row < rows.size(); ++row)
    for (size_t i = 0; i < columns.size(); ++i) {
      // The header takes the first row's place, so row 0 starts one row height down. The indent of
      // 0 leaves out tree lines and buttons.
      const int top = int(row + 1) * rh;
      PaintCell(c, rows[row], columns[i], TRect{spans[i].first, top, spans[i].second, top + rh}, 0);
    }
}

// Adds a picture of the rows to the clipboard. It neither opens nor empties the clipboard, so the
// caller must hold it open. False means there was nothing to draw or the data could not be placed.
bool TdxTreeList::PlaceRowsPicture(const std::vector<TdxTreeListNode*>& rows) {
  int width = 0;
  for (TdxTreeListColumn* column : RowColumns()) {
    const int position = column->VisibleIndex();
    width += ColumnLeft(position + 1) - ColumnLeft(position);
  }
  if (width <= 0 || rows.empty()) return false;
  TBitmap picture;
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  // One row more for the header: three rows of 18 pixels make a picture 72 high.
  picture.SetSize(width, RowHeight() * (int(rows.size()) + 1));
  PaintRows(picture.Canvas(), rows);
  TMemoryStream stream;
  picture.SaveToStream(stream);
  // A packed bitmap is the file without its 14-byte file header.
  constexpr size_t kFileHeader = 14;
  const size_t size = size_t(stream.Size());
  if (size <= kFileHeader) return false;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size - kFileHeader);
  void* p = GlobalLock(block);
  if (!p) return false;
  std::memcpy(p, stream.Memory() + kFileHeader, size - kFileHeader);
  GlobalUnlock(block);
  // On success the system owns the block, so it is not freed here.
  return SetClipboardData(CF_DIB, block) != nullptr;
}
