/*
 * Reads a whole delimited file into memory, then cuts it into lines and fields that become grid
 * rows. Everything that can refuse the file comes before the first change to the grid, which is
 * how a failed import keeps the old rows.
 */
#include "ImportTextFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "StringGridProcedures.h"
#include "SysUtils.h"
#include "XPTreeList.h"

namespace {
bool ImportTextFileBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }
}  // namespace

bool ImportTextFileToGrid(char separator, TXPTreeList& grid, const std::string& fileName, std::string& message,
                          TImportMode mode) {
  std::error_code error;
  std::ifstream file(fileName, std::ios::binary);
  // A folder opens as a stream but reads nothing.
  if (!file || std::filesystem::is_directory(fileName, error)) {
    message = "Cannot open file " + fileName + ".";
    return false;
  }
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) {
    message = "Cannot open file " + fileName + ".";
    return false;
  }
  grid.BeginUpdate();
  if (mode == TImportMode::imReplace) ClearGrid(grid);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // CR LF counts as one line end and is skipped as two characters; a lone CR or LF as one.
    start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    if (ImportTextFileBlank(line)) continue;
    // The loop below takes a field at each separator, so "1,2" becomes "1,2," to yield its last
    // field; a line already ending in one gets no extra empty field.
    if (line.back() != separator) line += separator;
    TdxTreeListNode* row = grid.Add();
    int position = 0;
    for (size_t from = 0, at; (at = line.find(separator, from)) != std::string::npos; from = at + 1, ++position)
      if (position < grid.VisibleColumnCount())
        row->SetStrings(grid.VisibleColumns(position)->Index(), Trim(line.substr(from, at - from)));
  }
  grid.EndUpdate();
  return true;
}
