#pragma once
// The measured-data grids as the extractors read them: rows of text cells
// under captioned columns, with the clean-up and the value checks.
#include <string>
#include <vector>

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
