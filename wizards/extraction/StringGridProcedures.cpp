/*
 * Cleans, sorts and checks tables of text cells held in a TDataGrid, and edits the tree list that
 * shows such a table on screen. LoadThroughDataGrid joins the two: it copies the list into a
 * TDataGrid, lets a loader work on the copy and writes the result back. The checks stop at the
 * first failure, fill in the message and mark the rows in the copy's selection fields, which
 * WriteDataGrid turns into a selection on screen. Columns are counted by visible position
 * throughout, and GridColumnAt translates a position into the index the nodes need.
 */
#include "StringGridProcedures.h"

#include <algorithm>
#include <tuple>

#include "Clipbrd.h"
#include "SysUtils.h"
#include "WinUser.h"
#include "XPTreeList.h"

namespace {

// Cell returns a reference, so the empty text it answers for a lacking cell must outlive the call.
const std::string kEmptyCell;

// Walks the filled cells from columns firstColumn on; each must convert and
// pass the test, which answers the failure text or "".
template <typename Test>
bool CheckCells(std::string& message, TDataGrid& grid, int firstColumn, Test test) {
  // Goes row by row, so the failure reported is the topmost, and within its row the leftmost.
  // Empty cells pass; a filled cell that passes leaves the message empty.
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int c = firstColumn; c < grid.ColumnCount(); ++c) {
      const std::string& cell = grid.Cell(r, c);
      if (cell.empty()) continue;
      double value;
      if (!TryStrToFloat(cell, value)) {
        message = "'" + cell + "' is not a valid floating point value";
      } else {
        message = test(value, "'" + grid.Captions[size_t(c)] + "'");
        if (message.empty()) continue;
      }
      SelectGridRows(grid, r, r);
      return false;
    }
  return true;
}

}  // namespace

const std::string& TDataGrid::Cell(int row, int column) const {
  // A row out of range throws from at(), while a column beyond a short row's end reads as empty.
  const auto& cells = Rows.at(size_t(row));
  return size_t(column) < cells.size() ? cells[size_t(column)] : kEmptyCell;
}

void ClearGrid(TDataGrid& grid) {
  grid.Rows.clear();
  grid.FocusedRow = grid.SelectedFirst = grid.SelectedLast = -1;
}

void AddEmptyRows(TDataGrid& grid, int count) {
  // The width comes from the captions, so they must be set before rows are added.
  for (int i = 0; i < count; ++i) grid.Rows.emplace_back(size_t(grid.ColumnCount()));
}

void SelectGridRows(TDataGrid& grid, int first, int last) {
  grid.SelectedFirst = first;
  grid.SelectedLast = last;
  grid.FocusedRow = last;
}

void DropIncompleteRows(TDataGrid& grid) {
  // A row shorter than the captions counts as incomplete too. The focus and selection indices are
  // not adjusted to the rows that go.
  std::erase_if(grid.Rows, [&](const std::vector<std::string>& row) {
    for (int c = 0; c < grid.ColumnCount(); ++c)
      if (size_t(c) >= row.size() || row[size_t(c)].empty()) return true;
    return false;
  });
}

void SortGridAndDropIncomplete(TDataGrid& grid) {
  // Numbers first, by value (1E-5 before 1E-4); other texts after them.
  auto key = [](const std::vector<std::string>& row) {
    double value = 0;
    std::string text = row.empty() ? "" : row[0];
    bool number = TryStrToFloat(text, value);
    // The text breaks ties between equal values, such as 1 and 1.0, and alone orders the cells
    // that are not numbers, whose value is set to 0.
    return std::make_tuple(number ? 0 : 1, number ? value : 0.0, text);
  };
  std::stable_sort(grid.Rows.begin(), grid.Rows.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
  DropIncompleteRows(grid);
}

bool CheckGridDuplicates(std::string& message, TDataGrid& grid) {
  // Only neighbours are compared, so equal values must already stand together, as
  // SortGridAndDropIncomplete leaves them: 1, 2, 1 would pass.
  for (int r = 1; r < grid.RowCount(); ++r) {
    const std::string& a = grid.Cell(r - 1, 0);
    const std::string& b = grid.Cell(r, 0);
    if (a.empty() || b.empty()) continue;
    double x, y;
    // Different spellings of one value count as the same: 1E3 equals 1000.
    bool same = a == b || (TryStrToFloat(a, x) && TryStrToFloat(b, y) && x == y);
    if (!same) continue;
    message = "Two values in the column '" + (grid.Captions.empty() ? "" : grid.Captions[0]) + "'" +
              " are the same. Delete one of these rows and try again.";
    SelectGridRows(grid, r - 1, r);
    return false;
  }
  return true;
}

bool CheckGridNegative(std::string& message, TDataGrid& grid) {
  return CheckCells(message, grid, 0, [](double v, const std::string& caption) -> std::string {
    if (v < 0) return "Negative value in column " + caption + ". All values should be greater than zero.";
    return "";
  });
}

bool CheckGridPositive(std::string& message, TDataGrid& grid, int firstColumn) {
  return CheckCells(message, grid, firstColumn, [](double v, const std::string& caption) -> std::string {
    if (v < 0) return "Negative value in column " + caption + ". All values should be greater than zero.";
    if (v == 0) return "Zero value in column " + caption + ". All values should be greater than zero.";
    return "";
  });
}

// ---- On the tree list.
namespace {
// The creation index of the column at a visible position.
int GridColumnAt(TXPTreeList& grid, int position) { return grid.VisibleColumns(position)->Index(); }

// Splits text into lines at CR LF, CR or LF; a break at the very end makes
// no further line.
std::vector<std::string> GridTextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // CR LF is skipped as one break, so that it does not yield an extra empty line; two breaks in
    // a row do yield one, which becomes an empty row when pasted.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}
}  // namespace

void ClearGrid(TXPTreeList& grid) {
  grid.BeginUpdate();
  grid.ClearSelection();
  grid.ClearNodes();
  grid.EndUpdate();
}

void AddEmptyRows(TXPTreeList& grid, int count) {
  grid.BeginUpdate();
  for (int i = 0; i < count; ++i) grid.Add();
  grid.EndUpdate();
}

void SelectGridRows(TXPTreeList& grid, int first, int last) {
  // The range is cut to the rows present. In an empty list last becomes -1, the loop does not run
  // and only the old selection is cleared.
  first = std::max(first, 0);
  last = std::min(last, grid.Count() - 1);
  grid.BeginUpdate();
  grid.BeginSelection();
  grid.ClearSelection();
  for (int r = first; r <= last; ++r) {
    grid.SetFocusedNode(grid.Items(r));
    // The first row makes the block span every column; the rest join it.
    if (r == first) grid.ResetView();
    else grid.Items(r)->SetSelected(true);
  }
  grid.EndSelection();
  grid.EndUpdate();
}

namespace {
// An empty text counts as none, so that ReplaceGridFromClipboard does not clear the rows with
// nothing to put in their place.
bool GridClipboardHasText() { return Clipboard().HasFormat(CF_TEXT) && !Clipboard().AsText().empty(); }
}  // namespace

bool PasteClipboardToGrid(TXPTreeList& grid) {
  return PasteClipboardToGrid(grid, std::max(grid.FocusedColumnIndex(), 0));
}

bool PasteClipboardToGrid(TXPTreeList& grid, int firstColumn) {
  if (!GridClipboardHasText()) return false;
  const std::string text = Clipboard().AsText();
  grid.BeginUpdate();
  for (const std::string& line : GridTextLines(text)) {
    TdxTreeListNode* row = grid.Add();
    int position = firstColumn;
    size_t start = 0;
    for (;;) {
      // Two tabs in a row enclose an empty field, which still uses up its column. Without a
      // further tab the length is npos, and substr takes the rest of the line.
      const size_t tab = line.find('\t', start);
      if (position < grid.VisibleColumnCount())
        row->SetStrings(GridColumnAt(grid, position), line.substr(start, tab == std::string::npos ? tab : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
      ++position;
    }
  }
  grid.EndUpdate();
  return true;
}

bool ReplaceGridFromClipboard(TXPTreeList& grid) {
  if (!GridClipboardHasText()) return false;
  // This pair spans both the clearing and the pasting, each of which opens an update pair of its
  // own. The clipboard is tested before it, while the old rows are still there.
  grid.BeginUpdate();
  ClearGrid(grid);
  // With no rows left a later start could only make incomplete rows.
  PasteClipboardToGrid(grid, 0);
  grid.EndUpdate();
  return true;
}

void GridKeyDown(WORD& key, TShiftState shift, TXPTreeList& grid) {
  // The count is tested first, as an empty list has no last row to ask for. The key is left
  // unchanged for the grid to handle afterwards.
  if (key == VK_DOWN && grid.Count() > 0 && grid.FocusedNode() == grid.Items(grid.Count() - 1)) AddEmptyRows(grid, 1);
  else if ((key == 'V' || key == 'v') && (shift & ssCtrl) && grid.Focused()) ReplaceGridFromClipboard(grid);
}

void InsertGridRows(TXPTreeList& grid) {
  int first = -1, last = -1;
  for (int i = 0; i < grid.SelectedCount(); ++i) {
    // The selected nodes are not taken to be in row order, hence the minimum and maximum.
    const int r = grid.SelectedNodes(i)->Index();
    first = first < 0 ? r : std::min(first, r);
    last = std::max(last, r);
  }
  if (first < 0) first = last = grid.FocusedNode() ? grid.FocusedNode()->Index() : grid.Count();
  grid.BeginUpdate();
  TdxTreeListNode* before = grid.Items(first);
  // Each new row goes before the same node, which moves down, so the new rows end up at first to
  // last. With rows 2 to 4 selected, three rows are added and the old row 2 becomes row 5.
  for (int i = first; i <= last; ++i) grid.Insert(before);
  grid.ClearSelection();
  SelectGridRows(grid, first, first);
  grid.EndUpdate();
}

void DeleteGridRows(TXPTreeList& grid) {
  // The nodes are gathered before the first deletion, since deleting a selected node changes the
  // list that SelectedNodes indexes.
  std::vector<TdxTreeListNode*> rows;
  for (int i = 0; i < grid.SelectedCount(); ++i) rows.push_back(grid.SelectedNodes(i));
  grid.BeginUpdate();
  for (TdxTreeListNode* row : rows) grid.DeleteNode(row);
  grid.EndUpdate();
}

void ReadDataGrid(TXPTreeList& list, TDataGrid& grid) {
  grid.Captions.clear();
  grid.Rows.clear();
  // Column p of the copy is the column at visible position p; hidden columns are not copied.
  for (int p = 0; p < list.VisibleColumnCount(); ++p) grid.Captions.push_back(list.VisibleColumns(p)->Caption());
  for (int r = 0; r < list.Count(); ++r) {
    std::vector<std::string> cells;
    for (int p = 0; p < list.VisibleColumnCount(); ++p) cells.push_back(list.Items(r)->Strings(GridColumnAt(list, p)));
    grid.Rows.push_back(std::move(cells));
  }
  grid.FocusedRow = list.FocusedNode() ? list.FocusedNode()->Index() : -1;
  grid.SelectedFirst = grid.SelectedLast = -1;
  for (int i = 0; i < list.SelectedCount(); ++i) {
    const int r = list.SelectedNodes(i)->Index();
    grid.SelectedFirst = grid.SelectedFirst < 0 ? r : std::min(grid.SelectedFirst, r);
    grid.SelectedLast = std::max(grid.SelectedLast, r);
  }
}

void WriteDataGrid(const TDataGrid& grid, TXPTreeList& list) {
  list.BeginUpdate();
  // Rows are added or removed at the end until the counts agree; the remaining nodes are kept and
  // their visible cells overwritten. Cells that a short row lacks are written as empty, which
  // clears the old text.
  list.ClearSelection();
  while (list.Count() > grid.RowCount()) list.DeleteNode(list.Items(list.Count() - 1));
  while (list.Count() < grid.RowCount()) list.Add();
  for (int r = 0; r < grid.RowCount(); ++r)
    for (int p = 0; p < list.VisibleColumnCount(); ++p)
      list.Items(r)->SetStrings(GridColumnAt(list, p), grid.Cell(r, p));
  // Marked rows take precedence over the focus. If the loader dropped rows and the selection now
  // starts past the end, the focus is restored instead, moved up to the last row where it lies
  // beyond it.
  if (grid.SelectedFirst >= 0 && grid.SelectedFirst < list.Count())
    SelectGridRows(list, grid.SelectedFirst, std::max(grid.SelectedFirst, grid.SelectedLast));
  else list.SetFocusedNode(grid.FocusedRow >= 0 ? list.Items(std::min(grid.FocusedRow, list.Count() - 1)) : nullptr);
  list.EndUpdate();
}

bool LoadThroughDataGrid(TXPTreeList& list, const std::function<bool(TDataGrid&)>& loader) {
  TDataGrid grid;
  ReadDataGrid(list, grid);
  const bool ok = loader(grid);
  // The copy is written back after a failure too, as that is how the rows a check marked become
  // visible. A loader that throws leaves the list as it was.
  WriteDataGrid(grid, list);
  return ok;
}
