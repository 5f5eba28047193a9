#pragma once
// The measured-data pages' two buttons (and the grid menu's entries of the
// same names) as both extraction wizards run them, with the page's own part
// handed in: what else the page empties.
#include <functional>
#include <string>

class TControl;
class TXPTreeList;

// The rows a data grid starts with and gets back after "Clear Fields".
constexpr int kDataGridBlankRows = 17;

// "Clear Fields": asks "Are you sure you want to clear the fields?"; on Yes
// the grid's rows are replaced by blankRows empty ones and cleared() empties
// the page's boxes, series and data. The grid takes the focus either way.
// True when cleared.
bool ClearFieldsCommand(TXPTreeList& grid, int blankRows, const std::function<void()>& cleared);

// "Import Data": the open dialog for a comma-separated file; for a chosen
// file the grid takes the focus and, with the frame disabled and the
// hourglass showing, the grid's rows are replaced by the file's (fields
// split at ",") and emptied() clears what was drawn from the old rows. A
// file that cannot be read is reported with an error box; the rows and the
// page then stay as they were. True when imported.
bool ImportDataCommand(TXPTreeList& grid, TControl* frame, const std::function<void()>& emptied);
// The same for a file already chosen.
bool ImportDataFile(TXPTreeList& grid, TControl* frame, const std::string& fileName,
                    const std::function<void()>& emptied);
