/*
 * Extends a tree list with a block of cells: the selected rows crossed with a run of visible
 * column positions. Focus changes and mouse drags both move the block's corners, which drawing,
 * copying and the cell access methods then read. The row corners matter where the block is drawn
 * as a run in reading order; elsewhere the nodes' own selected state decides. Copying switches the
 * column enumeration to the block for a while, so that the same drawing code yields a picture of
 * it. The last part publishes properties, events and readable state to forms and scripts.
 */
#include "XPTreeList.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include "FormStreams.h"
#include "PublishedFields.h"
#include "RT_Hooks.h"
#include "SysUtils.h"
#include "WinClipboard.h"
#include "WinGdi.h"
#include "WinInput.h"
#include "WinPaint.h"
#include "WinSystem.h"
#include "WinTimers.h"
#include "XPControls.h"
#include "XPGraphics.h"
#include "XPScrolls.h"

namespace {
// Rows and columns of the block are grey around it in the row-and-column style.
constexpr TColor kXPTreeListBlockShade = TColor(0xE8E8E8);

// Tells the keys for clipboard and deletion from the rest. Delete counts with any modifier, Insert
// needs Ctrl or Shift, and the letters need Ctrl.
bool XPTreeListClipboardKey(WORD key, TShiftState shift) {
  const bool ctrl = shift & ssCtrl;
  if (key == VK_DELETE) return true;
  if (key == VK_INSERT) return ctrl || (shift & ssShift);
  return ctrl && (key == 'C' || key == 'X' || key == 'V' || key == 'c' || key == 'x' || key == 'v');
}
}  // namespace

// Border, look, grid, root and line settings made here appear again as default texts in the
// property table at the end of the file; a change in one place needs the same in the other.
TXPTreeList::TXPTreeList(TComponent* owner) : TdxTreeList(owner) {
  SetBorderStyle(bsNone);
  SetLookAndFeel(lfFlat);
  SetShowGrid(true);
  SetShowRoot(false);
  SetShowLines(false);
  HeaderPanelRowCount = 1;
  SetOptions(aoColumnSizing | aoEditing | aoMultiSelect | aoImmediateEditor | aoAutoWidth | aoAutoSort);
  SetOptionsEx(aoUseBitmap | aoBandHeaderWidth | aoAutoCalcPreviewLines | aoBandSizing | aoBandMoving | aoDragScroll |
               aoDragExpand | aoShowHourGlass | aoMultiSort | aoAutoSortRefresh | aoAutoSearch);
  SetTreeLineColor(clGrayText);
  SetGridLineColor(clBtnFace);
  DoubleBuffered = true;
}

// A running scroll timer is bound to the window handle, so it is stopped while the handle can
// still be asked for.
TXPTreeList::~TXPTreeList() { StopAutoScroll(); }

// ---- Properties.
void TXPTreeList::SetSelectionDrawStyle(TSelectionDrawStyle v) {
  drawStyle_ = v;
  Invalidate();
}
void TXPTreeList::SetRectangularSelection(bool v) {
  rectangular_ = v;
  Invalidate();
}
void TXPTreeList::SetOddRowColor(TColor v) {
  oddRowColor_ = v;
  Invalidate();
}
void TXPTreeList::SetShowOddRowColor(bool v) {
  showOddRowColor_ = v;
  Invalidate();
}
void TXPTreeList::SetBorderColor(TColor v) {
  borderColor_ = v;
  // The border lies outside the client area, which Invalidate would not reach; RDW_FRAME has the
  // non-client part drawn again as well.
  if (HandleAllocated()) RedrawWindow(Handle(), nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
}

// ---- The block.
const TRowList& TXPTreeList::SortedSelection() {
  // The one list sorted_ is refilled by every call, so a reference got earlier shows the new
  // content. Callers that go on using theirs rely on the selection staying the same meanwhile.
  sorted_.Clear();
  // A parent comes before its children and siblings keep their order, so the result follows the
  // tree and not the order in which rows were selected. Children of collapsed nodes are visited
  // too.
  std::function<void(TdxTreeListNode*)> walk = [&](TdxTreeListNode* n) {
    if (n->Selected()) sorted_.Add(n);
    for (int i = 0; i < n->Count(); ++i) walk(n->Items(i));
  };
  for (int i = 0; i < Count(); ++i) walk(Items(i));
  return sorted_;
}

// Either end at -1 means no block. Both ends are included, so positions 2 to 4 make three columns.
int TXPTreeList::GetBlockColumnCount() { return colFrom_ < 0 || colTo_ < 0 ? 0 : colTo_ - colFrom_ + 1; }

// Counts from the block's left edge: with positions 2 to 4, i = 1 gives the column at visible
// position 3, and i = 3 gives null.
TdxTreeListColumn* TXPTreeList::GetBlockColumn(int i) {
  const int position = colFrom_ + i;
  if (i < 0 || position < colFrom_ || position > colTo_) return nullptr;
  return VisibleColumns(position);
}

// Here r counts the selected rows in tree order and i the block's columns, so neither is an index
// into the whole list. Outside the block the text comes back empty.
void TXPTreeList::GetBlockCellText(int i, int r, std::string& text) {
  text.clear();
  const TRowList& rows = SortedSelection();
  TdxTreeListColumn* column = GetBlockColumn(i);
  // Cell texts are stored under the column's own index, which can differ from its visible position
  // once columns are moved or hidden.
  if (column && r >= 0 && r < rows.Count()) text = rows.Items(r)->Strings(column->Index());
}

// Uses the same counting as GetBlockCellText; a position outside the block writes nothing.
void TXPTreeList::SetBlockCellText(int i, int r, const std::string& text) {
  const TRowList& rows = SortedSelection();
  TdxTreeListColumn* column = GetBlockColumn(i);
  if (column && r >= 0 && r < rows.Count()) rows.Items(r)->SetStrings(column->Index(), text);
}

// Unlike the block methods, this takes the column's own index and the row's index in the list,
// whatever is selected.
void TXPTreeList::GetCellText(int columnIndex, int nodeIndex, std::string& text) {
  text.clear();
  if (Columns(columnIndex) && Items(nodeIndex)) text = Items(nodeIndex)->Strings(columnIndex);
}

void TXPTreeList::SetCellText(int columnIndex, int nodeIndex, const std::string& text) {
  if (Columns(columnIndex) && Items(nodeIndex)) Items(nodeIndex)->SetStrings(columnIndex, text);
}

// Reduces the selection to the focused row across all visible columns. Without a focused row the
// block stays as it is.
void TXPTreeList::ResetView() {
  TdxTreeListNode* node = FocusedNode();
  if (!node) return;
  // Both brackets hold back the notifications of the intermediate state with nothing selected, and
  // are closed in the reverse order.
  BeginUpdate();
  BeginSelection();
  ClearSelection();
  node->SetSelected(true);
  colFrom_ = 0;
  colTo_ = VisibleColumnCount() - 1;
  anchorColumn_ = 0;
  EndSelection();
  EndUpdate();
  Invalidate();
}

void TXPTreeList::SelectAll() {
  TdxTreeList::SelectAll();
  // The base selects the rows but knows nothing of the block, so the columns are widened here.
  colFrom_ = 0;
  colTo_ = VisibleColumnCount() - 1;
  anchorColumn_ = 0;
  Invalidate();
}

// ---- Focus changes.
void TXPTreeList::DoChangeColumn(TdxTreeListNode* node, TdxTreeListColumn* column) {
  // With Shift held the block runs from the anchor to the new column; without it, block and anchor
  // both collapse to that column. No column gives -1 and thus no block.
  const int p = column ? column->VisibleIndex() : -1;
  const int focusedRow = FocusedNode() ? FocusedNode()->Index() : -1;
  if (GetKeyState(VK_SHIFT) < 0 && p >= 0) {
    // Each row corner travels with its column corner. With the anchor at column 4 of row 2 and the
    // focus at column 1 of row 5, the block runs from column 1, row 5 to column 4, row 2, so
    // rowFrom_ may exceed rowTo_.
    if (anchorColumn_ < p) colFrom_ = anchorColumn_, colTo_ = p, rowFrom_ = anchorRow_, rowTo_ = focusedRow;
    else colFrom_ = p, colTo_ = anchorColumn_, rowFrom_ = focusedRow, rowTo_ = anchorRow_;
  } else colFrom_ = colTo_ = anchorColumn_ = p;
  Invalidate();
  TdxTreeList::DoChangeColumn(node, column);
}

void TXPTreeList::DoChangeNode(TdxTreeListNode* oldNode, TdxTreeListNode* node) {
  // During a drag DragStep has already set both corners, and the focus change it causes must not
  // overwrite them.
  if (!inDragStep_) {
    if (node) {
      const int r = node->Index();
      if (GetKeyState(VK_SHIFT) < 0) {
        // Shift moves the corner the focus sits on: the left one if the focused column is the
        // block's first, else the right one. The other corner stays put.
        if (FocusedColumnIndex() == colFrom_) rowFrom_ = r;
        else rowTo_ = r;
      } else anchorRow_ = rowFrom_ = rowTo_ = r;
    } else rowFrom_ = rowTo_ = anchorRow_ = -1;
    Invalidate();
  }
  TdxTreeList::DoChangeNode(oldNode, node);
}

void TXPTreeList::DoDeleteNode(TdxTreeListNode* node) {
  // The drag cannot go on from a row that is gone: the mouse is let go with it.
  if (node == dragAnchorNode_) EndDrag();
  TdxTreeList::DoDeleteNode(node);
}

void TXPTreeList::RemoveColumn(TdxTreeListColumn* column) {
  // Visible positions shift when a column goes, so the stored ones would point at other columns;
  // the block is dropped.
  TdxTreeList::RemoveColumn(column);
  colFrom_ = colTo_ = anchorColumn_ = -1;
}

// ---- Mouse drags.
void TXPTreeList::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  const TdxTreeListHitInfo hit = GetHitInfo({x, y});
  const bool onRow = hit.Node && hit.Column && (hit.Area == htCell || hit.Area == htIndent);
  const int p = onRow ? hit.Column->VisibleIndex() : -1;
  // The block stays for a context menu.
  if (button == mbRight && onRow && hit.Node->Selected() && p >= colFrom_ && p <= colTo_) return;
  bool started = false;
  // Shift, Ctrl and double clicks are left to the base. A plain left press on a cell makes that
  // cell the fixed corner of a drag.
  if (button == mbLeft && onRow && !(shift & (ssShift | ssCtrl | ssDouble))) {
    dragging_ = true;
    dragAnchorNode_ = hit.Node;
    dragAnchorColumn_ = p;
    SetSelectionAnchor(hit.Node);
    // The capture keeps moves and the release coming once the pointer leaves the control, which
    // the automatic scrolling depends on.
    SetCapture(Handle());
    started = true;
  }
  TdxTreeList::MouseDown(button, shift, x, y);
  if (started) CancelPendingCollapse();
}

void TXPTreeList::MouseMove(TShiftState shift, int x, int y) {
  // While dragging, the base does not see the moves at all; the block and the scrolling are
  // handled here.
  if (!dragging_) return TdxTreeList::MouseMove(shift, x, y);
  DragStep(x, y);
  AutoScrollCheck();
}

void TXPTreeList::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && dragging_) {
    StopAutoScroll();
    ReleaseCapture();
    // Takes the release point into the block before multiCell_ is read, as the last move may have
    // been elsewhere.
    DragStep(x, y);
    dragging_ = false;
    dragAnchorNode_ = nullptr;
    if (multiCell_) {
      // Past the base, which would collapse the selection to the released row.
      if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
      return;
    }
  }
  // A drag that stayed within one cell ends as an ordinary click.
  TdxTreeList::MouseUp(button, shift, x, y);
}

// Rebuilds the selection and the block from the fixed corner to the cell under the point. As
// nothing is accumulated, moving back towards the start shrinks the block again. A point that hits
// no cell leaves selection and corners unchanged.
void TXPTreeList::DragStep(int x, int y) {
  multiCell_ = false;
  if (!dragAnchorNode_) return;
  const TdxTreeListHitInfo hit = GetHitInfo({x, y});
  if (!hit.Node || !hit.Column || (hit.Area != htCell && hit.Area != htIndent)) return;
  const int p = hit.Column->VisibleIndex(), hitRow = hit.Node->Index(), anchorRow = dragAnchorNode_->Index();
  extending_ = true;
  const bool multi = Options() & aoMultiSelect;
  // The bracket spans the whole step, the focus change included, and must be closed by the
  // EndSelection below.
  if (multi) BeginSelection();
  // The pointer may be above or below the starting row: start 7 and hit 4 select rows 4 to 7, and
  // the loop deselects the others.
  const int low = std::min(anchorRow, hitRow), high = std::max(anchorRow, hitRow);
  for (int i = 0; i < Count(); ++i) {
    const bool want = i >= low && i <= high;
    Items(i)->SetSelected(want);
    if (Items(i)->Selected() != want) Items(i)->SetSelected(want);
  }
  // Without multiple selection the loop leaves no certain outcome for a range, so the row under
  // the pointer is selected last.
  if (!multi) hit.Node->SetSelected(true);
  // Starting at column 3 of row 5 and pointing at column 1 of row 7 gives column 1, row 7 as the
  // first corner and column 3, row 5 as the last. The row follows its column, as in
  // DoChangeColumn.
  if (p < dragAnchorColumn_) colFrom_ = p, rowFrom_ = hitRow, colTo_ = dragAnchorColumn_, rowTo_ = anchorRow;
  else colFrom_ = dragAnchorColumn_, rowFrom_ = anchorRow, colTo_ = p, rowTo_ = hitRow;
  if (colFrom_ > colTo_) std::swap(colFrom_, colTo_);
  // A later column change with Shift then extends the block from where the drag began.
  anchorColumn_ = dragAnchorColumn_;
  multiCell_ = !(colFrom_ == colTo_ && rowFrom_ == rowTo_);
  Invalidate();
  // Moving the focus runs DoChangeNode; this flag keeps it from resetting the row corners just
  // set.
  inDragStep_ = true;
  SetFocusedNode(hit.Node);
  inDragStep_ = false;
  if (multi) EndSelection();
  extending_ = false;
}

// Scrolls one line if the pointer is outside the control and sets the timer for the next. The
// position is asked from the system because the timer calls this too, with no mouse message at
// hand.
void TXPTreeList::AutoScrollCheck() {
  POINT cursor{};
  GetCursorPos(&cursor);
  const TPoint origin = ClientToScreen({0, 0});
  const int left = int(origin.x), top = int(origin.y), right = left + Width(), bottom = top + Height();
  UINT msg = 0;
  WPARAM code = 0;
  int distance = 0;
  // The sides are tested before top and bottom, so beyond a corner the list scrolls sideways.
  if (cursor.x < left) msg = WM_HSCROLL, code = SB_LINELEFT, distance = left - int(cursor.x);
  else if (cursor.x > right) msg = WM_HSCROLL, code = SB_LINERIGHT, distance = int(cursor.x) - right;
  else if (cursor.y < top) msg = WM_VSCROLL, code = SB_LINEUP, distance = top - int(cursor.y);
  else if (cursor.y > bottom) msg = WM_VSCROLL, code = SB_LINEDOWN, distance = int(cursor.y) - bottom;
  if (!msg) return StopAutoScroll();
  Perform(msg, code, 0);
  // Faster the farther out: 5 ms less per pixel, down to nothing.
  const int d = std::min(200, 5 * distance);
  // Ten pixels out give 150 ms; from 40 pixels on the wait asked for is 0, which the system raises
  // to its own minimum. Setting a timer under the same id replaces the running one, so repeated
  // moves do not add timers.
  timer_ = SetTimer(Handle(), kAutoScrollTimer, UINT(200 - d), nullptr) ? kAutoScrollTimer : 0;
}

void TXPTreeList::StopAutoScroll() {
  if (timer_ && HandleAllocated()) KillTimer(Handle(), timer_);
  // Cleared even without a window, since its timers went away along with it.
  timer_ = 0;
}

// Breaks a drag off from outside the mouse handling. The flags are reset before the capture is
// released, so that code run by the release finds no drag in progress.
void TXPTreeList::EndDrag() {
  const bool wasDragging = dragging_;
  dragging_ = false;
  dragAnchorNode_ = nullptr;
  dragAnchorColumn_ = -1;
  StopAutoScroll();
  // The capture may have passed to another window meanwhile, and that one must keep it.
  if (wasDragging && HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
}

// ---- Messages and keys.
void TXPTreeList::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_ERASEBKGND:
      // The result 1 tells the system that the background is dealt with, so it is not erased. A
      // transparent list first draws its parent's background into the given DC, except in the
      // designer.
      if (DrawTransparent() && !(ComponentState() & csDesigning)) DrawParentBackground(this, HDC(m.WParam), nullptr);
      m.Result = 1;
      return;
    case WM_TIMER:
      TdxTreeList::Dispatch(m);
      if (m.WParam == kAutoScrollTimer) {
        // The system timer repeats by itself. It is stopped and set again by the check, so each
        // tick can have a wait fitting the pointer's distance, and none follows once the drag is
        // over.
        StopAutoScroll();
        if (dragging_) AutoScrollCheck();
      }
      return;
    default: TdxTreeList::Dispatch(m);
  }
}

bool TXPTreeList::CanProcessKey(WORD key, TShiftState shift) {
  // With no cell editor open the clipboard keys are declined here; while one is open the base
  // decides about them as about other keys.
  if (XPTreeListClipboardKey(key, shift) && !Editing()) return false;
  return TdxTreeList::CanProcessKey(key, shift);
}

void TXPTreeList::KeyPress(char& key) {
  // Ctrl+C, Ctrl+V and Ctrl+X arrive as the characters 3, 22 and 24, the letter's code less 64.
  // Set to zero, they do not reach the base as typed text.
  if ((key == 3 || key == 22 || key == 24) && !Editing()) key = 0;
  TdxTreeList::KeyPress(key);
}

// ---- Edit tracking.
std::string TXPTreeList::FocusedCellText() {
  TdxTreeListColumn* column = FocusedColumn();
  return column && FocusedNode() ? FocusedNode()->Strings(column->Index()) : std::string();
}

bool TXPTreeList::DoEditing(TdxTreeListNode* node) {
  const bool allow = TdxTreeList::DoEditing(node);
  // Remembers the cell's text from before the edit; DoEdited compares with it.
  textBeforeEdit_ = FocusedCellText();
  return allow;
}

void TXPTreeList::BeginSortLock() {
  // Calls nest, and the outermost one alone acts. It notes whether refreshing of the sort was on,
  // so that the end does not switch on something that was off.
  if (++sortLock_ != 1) return;
  BeginUpdate();
  sortRefreshWasOn_ = OptionsEx() & aoAutoSortRefresh;
  SetOptionsEx(OptionsEx() & ~aoAutoSortRefresh);
}

void TXPTreeList::EndSortLock() {
  if (--sortLock_ != 0) return;
  // The option is put back before EndUpdate, so it is in force again when the pending update is
  // carried out.
  if (sortRefreshWasOn_) SetOptionsEx(OptionsEx() | aoAutoSortRefresh);
  EndUpdate();
}

void TXPTreeList::DoEdited(TdxTreeListNode* node) {
  BeginSortLock();
  EndSortLock();
  TdxTreeList::DoEdited(node);
  // Read after the base has finished. The event is raised if the text differs from the one before,
  // so an edit that leaves the same text stays silent.
  textAfterEdit_ = FocusedCellText();
  if (textAfterEdit_ != textBeforeEdit_ && OnEditedAndChanged) OnEditedAndChanged(this, node);
  textBeforeEdit_.clear();
  textAfterEdit_.clear();
}

// ---- Block copy.
int TXPTreeList::GetBandRowColumnCount(int band, int row) {
  // During a block copy the drawing code must see the block's columns alone. This count and
  // GetBandRowColumn answer for that and must be switched together.
  if (!blockCopy_) return TdxTreeList::GetBandRowColumnCount(band, row);
  int count = 0;
  for (int n = 0; n < TdxTreeList::GetBandRowColumnCount(band, row); ++n) {
    const int position = TdxTreeList::GetBandRowColumn(band, row, n)->VisibleIndex();
    if (position >= colFrom_ && position <= colTo_) ++count;
  }
  return count;
}

TdxTreeListColumn* TXPTreeList::GetBandRowColumn(int band, int row, int n) {
  if (!blockCopy_) return TdxTreeList::GetBandRowColumn(band, row, n);
  // The n-th counted column is found from the block's left edge: with the block starting at
  // position 2, n = 1 gives position 3.
  return VisibleColumns(colFrom_ + n);
}

bool TXPTreeList::CopyToClipboard(bool selectedOnly) {
  // The block concerns the selection; a copy of the whole list is the base's work.
  if (!selectedOnly) return TdxTreeList::CopyToClipboard(false);
  const TRowList& rows = SortedSelection();
  std::vector<std::string> lines;
  for (int r = 0; r < rows.Count(); ++r) {
    TdxTreeListNode* node = rows.Items(r);
    std::string line;
    // A row with children contributes the text of its column 0 and a tab, whatever columns the
    // block covers.
    if (node->HasChildren()) line = node->Strings(0) + "\t";
    else {
      const int count = GetBlockColumnCount();
      for (int i = 0; i < count; ++i) {
        TdxTreeListColumn* column = GetBlockColumn(i);
        if (!column || !column->Visible()) continue;
        std::string text;
        GetBlockCellText(i, r, text);
        line += text;
        // Tabs stand between cells, with none after the last: three columns give two tabs.
        if (i != count - 1) line += "\t";
      }
    }
    lines.push_back(line);
  }
  // The lines are complete before the clipboard is opened, so an empty selection leaves its
  // content untouched and it is held open for less time.
  if (lines.empty() || !OpenClipboard(Handle())) return false;
  const int savedTop = TopIndex(), savedLeft = LeftCoord();
  bool ok = false;
  try {
    EmptyClipboard();
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    // The clipboard needs a movable block, and CF_TEXT ends with a zero byte, hence the one byte
    // more.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (char* p = static_cast<char*>(GlobalLock(block))) {
      std::memcpy(p, text.c_str(), text.size() + 1);
      GlobalUnlock(block);
      // Once this succeeds the system owns the block, so it must not be freed here.
      ok = SetClipboardData(CF_TEXT, block) != nullptr;
    }
    // The rows drawn with the block's columns only: a picture of what was copied.
    blockCopy_ = true;
    std::vector<TdxTreeListNode*> picture;
    for (int r = 0; r < rows.Count(); ++r) picture.push_back(rows.Items(r));
    PlaceRowsPicture(picture);
  } catch (...) {
    // The same restoring as on the normal path, then the exception goes on. A clipboard left open
    // would be closed to other programs, and blockCopy_ left set would keep the display on the
    // block's columns.
    blockCopy_ = false;
    SetTopIndex(savedTop);
    SetLeftCoord(savedLeft);
    Invalidate();
    CloseClipboard();
    throw;
  }
  blockCopy_ = false;
  SetTopIndex(savedTop);
  SetLeftCoord(savedLeft);
  Invalidate();
  CloseClipboard();
  return ok && IsClipboardFormatAvailable(CF_TEXT);
}

// ---- Drawing.
bool TXPTreeList::InBlockRun(int position, int row) const {
  // Reading order: by row, then by column, from the earlier corner to the later.
  std::pair<int, int> a{rowFrom_, colFrom_}, b{rowTo_, colTo_};
  // The corners may be stored in either order, so they are sorted by row and then by column.
  if (b < a) std::swap(a, b);
  const std::pair<int, int> cell{row, position};
  // With corners at row 2, column 3 and row 4, column 1, the run takes row 2 from column 3 on, all
  // of row 3, and row 4 up to column 1.
  return cell >= a && cell <= b;
}

// Chooses ground and text colour by the drawing style and then hands both to the base, which may
// still change them.
void TXPTreeList::PrepareCellColors(TCanvas* canvas, TdxTreeListNode* node, TdxTreeListColumn* column, bool selected,
                                    TColor& color, TColor& textColor) {
  const int position = column->VisibleIndex();
  const bool inBlock = position >= colFrom_ && position <= colTo_ && colFrom_ >= 0;
  if (drawStyle_ != sdsDefault) color = clWindow;
  // Goes by the row's displayed position, so the stripes keep alternating when nodes are opened or
  // closed. Position 1, the second row, is the first to be tinted.
  if (showOddRowColor_ && node->DisplayIndex() % 2 == 1) color = oddRowColor_;
  // The picture made for the clipboard shows the copied cells without the marking of the block.
  if (!blockCopy_) switch (drawStyle_) {
      case sdsCellsOnly:
        textColor = clWindowText;
        if (selected && inBlock) textColor = clHighlightText, color = clHighlight;
        break;
      case sdsRowColumn: {
        textColor = clWindowText;
        // A rectangular block takes the same columns in every selected row; otherwise the cells
        // form a run like selected text, from one corner to the other.
        const bool blockCell = rectangular_ ? selected && inBlock : selected && InBlockRun(position, node->Index());
        if (blockCell) textColor = clHighlightText, color = clHotLight;
        else if (selected || inBlock) color = kXPTreeListBlockShade;
        break;
      }
      // The cells stay plain because PaintSpreadsheetFrame marks the block over them afterwards.
      case sdsSpreadsheet: textColor = clWindowText; break;
      case sdsDefault: break;
    }
  TdxTreeList::PrepareCellColors(canvas, node, column, selected, color, textColor);
}

void TXPTreeList::DrawBorder(TCanvas* canvas, const TRect& bounds) {
  if (LookAndFeel() != lfUltraFlat) return TdxTreeList::DrawBorder(canvas, bounds);
  // FrameRect draws with the brush and not the pen, so the border colour goes there.
  canvas->Brush()->SetColor(borderColor_);
  canvas->FrameRect(bounds);
}

void TXPTreeList::DrawScrollBarPart(TCanvas* canvas, bool vertical, TdxScrollBarPart part, const TRect& r, int state) {
  // The part is passed on by its number, so both enumerations must agree; if one is reordered the
  // build stops here.
  static_assert(int(sbpFirstArrow) == spFirstArrow && int(sbpTrackBefore) == spTrackBefore &&
                int(sbpThumb) == spThumb && int(sbpTrackAfter) == spTrackAfter && int(sbpSecondArrow) == spSecondArrow);
  DrawXPScrollBarPart(canvas->Handle(), Handle(), vertical, TXPScrollPart(part), r, state);
}

void TXPTreeList::Paint() {
  TdxTreeList::Paint();
  // Drawn after the base, since the frame and its tint lie on top of finished cells.
  if (drawStyle_ == sdsSpreadsheet) PaintSpreadsheetFrame();
}

// Frames the area from the first to the last selected row and across the block's columns. The
// edges are measured on cells in view; an edge scrolled away is put outside the data area, where
// the clip hides it.
void TXPTreeList::PaintSpreadsheetFrame() {
  const TRowList& rows = SortedSelection();
  if (!rows.Count() || GetBlockColumnCount() <= 0) return;
  const TRect data = DataRect();
  const auto& all = ShownNodes();
  std::vector<TdxTreeListNode*> shownRows;
  // Gathers the rows from the top one down to the lower edge, a partly visible last row included.
  for (int i = TopIndex(), top = int(data.top); i < int(all.size()) && top < data.bottom; ++i, top += RowHeight())
    shownRows.push_back(all[size_t(i)]);
  std::vector<TdxTreeListColumn*> shownColumns;
  for (int i = 0; i < VisibleColumnCount(); ++i) {
    const int l = int(data.left) + ColumnLeft(i) - LeftCoord(), r = int(data.left) + ColumnLeft(i + 1) - LeftCoord();
    // A column counts as shown if any part of it lies in the data area.
    if (r > data.left && l < data.right) shownColumns.push_back(VisibleColumns(i));
  }
  if (shownRows.empty() || shownColumns.empty()) return;
  TdxTreeListNode *first = rows.Items(0), *last = rows.Items(rows.Count() - 1);
  const int firstIndex = first->DisplayIndex(), lastIndex = last->DisplayIndex();
  // A negative display index means the row has no place among the displayed ones, so there is
  // nothing to measure the frame by.
  if (firstIndex < 0 || lastIndex < 0) return;
  const int firstShown = shownRows.front()->DisplayIndex(), lastShown = shownRows.back()->DisplayIndex();
  const int firstColumn = shownColumns.front()->VisibleIndex(), lastColumn = shownColumns.back()->VisibleIndex();
  if (firstIndex > lastShown || lastIndex < firstShown || colFrom_ > lastColumn || colTo_ < firstColumn) return;
  // Row edges are measured in a column that is in view, and column edges in such a row; the middle
  // ones serve for both.
  TdxTreeListNode* middleRow = shownRows[shownRows.size() / 2];
  TdxTreeListColumn* middleColumn = shownColumns[shownColumns.size() / 2];
  const auto rowShown = [&](int index) { return index >= firstShown && index <= lastShown; };
  const auto columnShown = [&](int position) { return position >= firstColumn && position <= lastColumn; };
  TRect frame;
  // Three pixels beyond the area is enough to hide a bar two pixels thick: with the data starting
  // at 20 the bar covers 17 and 18.
  frame.top = rowShown(firstIndex) ? CellRect(first, middleColumn).top : data.top - 3;
  frame.bottom = rowShown(lastIndex) ? CellRect(last, middleColumn).bottom : data.bottom + 3;
  frame.left = columnShown(colFrom_) ? CellRect(middleRow, VisibleColumns(colFrom_)).left : data.left - 3;
  frame.right = columnShown(colTo_) ? CellRect(middleRow, VisibleColumns(colTo_)).right : data.right + 3;
  TCanvas* c = Canvas();
  const HDC dc = c->Handle();
  HRGN saved = 0;
  // Keeps the frame off headers and scroll bars. The earlier region goes into saved and is
  // restored at the end.
  SaveAndClipRegion(dc, data, saved, false);
  c->Brush()->SetColor(cl3DDkShadow);
  c->FillRect(TRect{frame.left, frame.top, frame.right, frame.top + 2});
  c->FillRect(TRect{frame.left, frame.bottom - 2, frame.right, frame.bottom});
  c->FillRect(TRect{frame.left, frame.top, frame.left + 2, frame.bottom});
  c->FillRect(TRect{frame.right - 2, frame.top, frame.right, frame.bottom});
  // The block's tint: its cells masked with the highlight blended into the ground.
  const TColor tint = BlendColors(clHighlight, Color());
  // The pen's mask (R2_MASKPEN) over the inside: pattern AND destination.
  constexpr DWORD kPatternAndDestination = 0x00A000C9;
  c->Brush()->SetColor(tint);
  // PatBlt paints with the brush selected in the DC, so setting the canvas's colour alone would
  // not be enough.
  SelectObject(dc, c->Brush()->Handle());
  // Combining by AND turns a white ground into the tint and leaves black text black. The inset of
  // 2 on every side, 4 in the sizes, spares the bars.
  PatBlt(dc, frame.left + 2, frame.top + 2, frame.right - frame.left - 4, frame.bottom - frame.top - 4,
         kPatternAndDestination);
  RestoreClipRegion(dc, saved);
}

// ---- Forms and scripts.
namespace {
// The cast is unchecked and relies on the property table being applied to instances of
// TXPTreeList, as its IsInstanceOf argument says.
TXPTreeList* AsXPTreeList(TPersistent* p) { return static_cast<TXPTreeList*>(p); }
std::string XPTreeListBool(bool v) { return v ? "True" : "False"; }
}  // namespace

// These spellings are what form definitions contain, so renaming one would make existing forms
// unreadable for this property.
constexpr TPublishedIdent kXPTreeListDrawStyles[] = {{"sdsDefault", sdsDefault},
                                                     {"sdsCellsOnly", sdsCellsOnly},
                                                     {"sdsRowColumn", sdsRowColumn},
                                                     {"sdsSpreadsheet", sdsSpreadsheet}};
constexpr TPublishedIdent kXPTreeListLooks[] = {
    {"lfStandard", lfStandard}, {"lfFlat", lfFlat}, {"lfUltraFlat", lfUltraFlat}};
constexpr TPublishedIdent kXPTreeListBorders[] = {{"bsNone", bsNone}, {"bsSingle", bsSingle}};
// The members of a set property, whose values are single bits and are combined when the set is
// read.
constexpr TPublishedIdent kXPTreeListOptions[] = {{"aoColumnSizing", int(aoColumnSizing)},
                                                  {"aoColumnMoving", int(aoColumnMoving)},
                                                  {"aoEditing", int(aoEditing)},
                                                  {"aoTabThrough", int(aoTabThrough)},
                                                  {"aoRowSelect", int(aoRowSelect)},
                                                  {"aoMultiSelect", int(aoMultiSelect)},
                                                  {"aoImmediateEditor", int(aoImmediateEditor)},
                                                  {"aoAutoWidth", int(aoAutoWidth)},
                                                  {"aoAutoSort", int(aoAutoSort)}};

void RegisterXPTreeListFormClasses() {
  // Further calls return at once, so the class and its tables are not registered twice.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TXPTreeList", [](TComponent* owner) -> TComponent* { return new TXPTreeList(owner); });
  using P = TPersistent*;
  using R = TReader&;
  using T = TXPTreeList;
  using A = TStoredRule;
  // The options and the columns, in their order; each column's caption and width.
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TdxTreeList>,
      {SetField<kXPTreeListOptions, &TdxTreeList::Options, &TdxTreeList::SetOptions>("Options")},
      {{"Columns", nullptr, nullptr, [](P p) -> P { return static_cast<TdxTreeList*>(p)->CreateColumn(); }}}));
  // Serves the column objects that the Columns collection above creates, so a form can give them a
  // caption and a width.
  RegisterPropertyTable(
      PublishedFieldTable(IsInstanceOf<TdxTreeListColumn>,
                          {StringField<&TdxTreeListColumn::Caption, &TdxTreeListColumn::SetCaption>("Caption"),
                           IntField<&TdxTreeListColumn::Width, &TdxTreeListColumn::SetWidth>("Width")}));
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TXPTreeList>,
      {IdentField<kXPTreeListDrawStyles, &T::SelectionDrawStyle, &T::SetSelectionDrawStyle>("SelectionDrawStyle")
           .Default("sdsRowColumn")
           .Stored(A::srAlways),
       BoolField<&T::RectangularSelection, &T::SetRectangularSelection>("RectangularSelection").Default("True"),
       ColorField<&T::OddRowColor, &T::SetOddRowColor>("OddRowColor").Default("$00FAFAFA"),
       BoolField<&T::ShowOddRowColor, &T::SetShowOddRowColor>("ShowOddRowColor").Default("False"),
       ColorField<&T::BorderColor, &T::SetBorderColor>("BorderColor").Default("clWindowFrame"),
       BoolField<&T::DrawTransparent, &T::SetDrawTransparent>("DrawTransparent").Default("False"),
       IdentField<kXPTreeListBorders, &T::BorderStyle, &T::SetBorderStyle>("BorderStyle")
           .Default("bsNone")
           .Stored(A::srAlways),
       IdentField<kXPTreeListLooks, &T::LookAndFeel, &T::SetLookAndFeel>("LookAndFeel")
           .Default("lfFlat")
           .Stored(A::srAlways),
       BoolField<&T::ShowGrid, &T::SetShowGrid>("ShowGrid").Default("True").Stored(A::srAlways),
       BoolField<&T::ShowRoot, &T::SetShowRoot>("ShowRoot").Default("False").Stored(A::srAlways),
       BoolField<&T::ShowLines, &T::SetShowLines>("ShowLines").Default("False").Stored(A::srAlways)},
      {{"OnEditedAndChanged",
        [](P p, R r) { AsXPTreeList(p)->OnEditedAndChanged = r.ReadMethod<TXPTreeListEditedAndChanged>(); }},
       {"OnCanChangeCellContents",
        [](P p, R r) { AsXPTreeList(p)->OnCanChangeCellContents = r.ReadMethod<TXPTreeListCanChangeCellContents>(); }},
       {"OnCanDeleteSelection",
        [](P p, R r) { AsXPTreeList(p)->OnCanDeleteSelection = r.ReadMethod<TXPTreeListCanDeleteSelection>(); }}},
      {// What a script reads of the block, the selection and the focused cell.
       {"Block",
        [](P p) {
          TXPTreeList* g = AsXPTreeList(p);
          // Gives visible positions such as "2..4", or "-1..-1" when there is no block.
          return std::to_string(g->ColFrom()) + ".." + std::to_string(g->ColTo());
        }},
       {"SelectedRows",
        [](P p) {
          const TRowList& rows = AsXPTreeList(p)->SortedSelection();
          std::string text;
          for (int i = 0; i < rows.Count(); ++i) {
            // The comma goes before each row but the first, so no selection gives an empty text
            // and three rows give a text like "0,2,5".
            if (i) text += ',';
            text += std::to_string(rows.Items(i)->Index());
          }
          return text;
        }},
       {"TopIndex", [](P p) { return std::to_string(AsXPTreeList(p)->TopIndex()); }},
       {"RowHeight", [](P p) { return std::to_string(AsXPTreeList(p)->RowHeight()); }},
       {"Editing", [](P p) { return XPTreeListBool(AsXPTreeList(p)->Editing()); }},
       {"FocusedCell",
        [](P p) {
          TXPTreeList* g = AsXPTreeList(p);
          // Row first, then column; without a focused row the first number is -1.
          return std::to_string(g->FocusedNode() ? g->FocusedNode()->Index() : -1) + "," +
                 std::to_string(g->FocusedColumnIndex());
        }},
       // Every row's visible cells, "," between the cells and ";" between the rows.
       {"RowTexts",
        [](P p) {
          TXPTreeList* g = AsXPTreeList(p);
          std::string text;
          for (int r = 0; r < g->Count(); ++r) {
            if (r) text += ';';
            // Columns appear in their visible order, while the text is fetched by the column's own
            // index. Two rows of two cells read "a,b;c,d".
            for (int c = 0; c < g->VisibleColumnCount(); ++c)
              text += (c ? "," : "") + g->Items(r)->Strings(g->VisibleColumns(c)->Index());
          }
          return text;
        }},
       {"FocusedText", [](P p) {
          TXPTreeList* g = AsXPTreeList(p);
          // Empty if either the row or the column of the focus is missing.
          return g->FocusedNode() && g->FocusedColumn() ? g->FocusedNode()->Strings(g->FocusedColumn()->Index())
                                                        : std::string();
        }}}));
}
