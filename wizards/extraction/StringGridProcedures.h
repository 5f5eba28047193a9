#pragma once
// The measured-data grids as the extractors read them: rows of text cells
// under captioned columns, with the clean-up and the value checks.
#include <functional>
#include <string>
#include <vector>
#include "Controls.h"

class TXPTreeList;

struct TDataGrid {
  std::vector<std::string> Captions;
  std::vector<std::vector<std::string>> Rows;  // a short row reads as empty cells
  int FocusedRow = -1;
  int SelectedFirst = -1;  // rows marked by the last failed check
  int SelectedLast = -1;

  int ColumnCount() const { return int(Captions.size()); }
  int RowCount() const { return int(Rows.size()); }
  const std::string& Cell(int row, int column) const;
};

void ClearGrid(TDataGrid& grid);
void AddEmptyRows(TDataGrid& grid, int count);
void SelectGridRows(TDataGrid& grid, int first, int last);
// Removes every row with an empty cell.
void DropIncompleteRows(TDataGrid& grid);
// Sorts by column 0, by value where the cells hold numbers, then drops the
// incomplete rows.
void SortGridAndDropIncomplete(TDataGrid& grid);
// False (with the message, the two rows selected) when neighbouring rows hold
// the same column-0 value.
bool CheckGridDuplicates(std::string& message, TDataGrid& grid);
// False when a filled cell is not a number or lies below 0.
bool CheckGridNegative(std::string& message, TDataGrid& grid);
// False when a filled cell from firstColumn on is not a number or not above 0.
bool CheckGridPositive(std::string& message, TDataGrid& grid, int firstColumn = 0);

// ---- The same grids as the dialogs show them, on the library's tree list.
// Rows are its top-level nodes; a row's cells are its visible columns.
void ClearGrid(TXPTreeList& grid);
void AddEmptyRows(TXPTreeList& grid, int count);
// Selects the rows first..last across every column, last focused.
void SelectGridRows(TXPTreeList& grid, int first, int last);
// Appends a row per line of the clipboard's text (lines end at CR LF, CR or
// LF; a last line without a break counts), its tab-separated fields from the
// focused column on; fields beyond the last column are dropped. False, and
// the grid unchanged, when the clipboard holds no text or an empty one.
bool PasteClipboardToGrid(TXPTreeList& grid);
// The same from the column at visible position firstColumn.
bool PasteClipboardToGrid(TXPTreeList& grid, int firstColumn);
// The rows replaced by the clipboard's, as Ctrl+V and the menu's Paste do,
// from the first column whichever is focused; the rows stay when the
// clipboard holds no text.
bool ReplaceGridFromClipboard(TXPTreeList& grid);
// The grids' keys: Down on the last row appends a row (the grid then moves
// into it); Ctrl+V replaces the rows by the clipboard's.
void GridKeyDown(WORD& key, TShiftState shift, TXPTreeList& grid);
// Inserts as many empty rows as are selected before the first selected row
// (no selection: one row at the focused row, else at the end), then focuses
// and selects the first new row.
void InsertGridRows(TXPTreeList& grid);
// Deletes the selected rows.
void DeleteGridRows(TXPTreeList& grid);

// ---- The link: a loader works on a copy of the grid's captions, cells,
// focus and selection, and what it leaves (rows sorted, dropped or added,
// rows marked) goes back to the grid. A selection goes over as the range
// from its first to its last row.
void ReadDataGrid(TXPTreeList& list, TDataGrid& grid);
void WriteDataGrid(const TDataGrid& grid, TXPTreeList& list);
// Runs the loader on the grid's copy, writes the copy back, answers the loader's answer.
bool LoadThroughDataGrid(TXPTreeList& list, const std::function<bool(TDataGrid&)>& loader);
