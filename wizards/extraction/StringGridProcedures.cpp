#include "StringGridProcedures.h"

#include <algorithm>
#include <tuple>

#include "SysUtils.h"

namespace {

const std::string kEmptyCell;

// Walks the filled cells from columns firstColumn on; each must convert and
// pass the test, which answers the failure text or "".
template <typename Test>
bool CheckCells(std::string& message, TDataGrid& grid, int firstColumn, Test test) {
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
  const auto& cells = Rows.at(size_t(row));
  return size_t(column) < cells.size() ? cells[size_t(column)] : kEmptyCell;
}

void ClearGrid(TDataGrid& grid) {
  grid.Rows.clear();
  grid.FocusedRow = grid.SelectedFirst = grid.SelectedLast = -1;
}

void AddEmptyRows(TDataGrid& grid, int count) {
  for (int i = 0; i < count; ++i) grid.Rows.emplace_back(size_t(grid.ColumnCount()));
}

void SelectGridRows(TDataGrid& grid, int first, int last) {
  grid.SelectedFirst = first;
  grid.SelectedLast = last;
  grid.FocusedRow = last;
}

void DropIncompleteRows(TDataGrid& grid) {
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
    return std::make_tuple(number ? 0 : 1, number ? value : 0.0, text);
  };
  std::stable_sort(grid.Rows.begin(), grid.Rows.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
  DropIncompleteRows(grid);
}

bool CheckGridDuplicates(std::string& message, TDataGrid& grid) {
  for (int r = 1; r < grid.RowCount(); ++r) {
    const std::string& a = grid.Cell(r - 1, 0);
    const std::string& b = grid.Cell(r, 0);
    if (a.empty() || b.empty()) continue;
    double x, y;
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
