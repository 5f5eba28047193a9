/*
 * Runs the clear and import sequences of a measured-data page, with the page's own cleanup handed
 * in as a callback. The callback runs after the grid has changed, so a "No", a cancelled dialog or
 * a failed import leaves the page's drawings alone.
 */
#include "DataGridCommands.h"

#include <string>

#include "ExtractionBusy.h"
#include "FileOpenSave.h"
#include "ImportTextFile.h"
#include "MessageBoxes.h"
#include "StringGridProcedures.h"
#include "XPTreeList.h"

namespace {
void FocusGrid(TXPTreeList& grid) {
  if (grid.CanFocus()) grid.SetFocus();
}
}  // namespace

bool ClearFieldsCommand(TXPTreeList& grid, int blankRows, const std::function<void()>& cleared) {
  const bool yes = ConfirmYesNo("Are you sure you want to clear the fields?");
  if (yes) {
    ClearGrid(grid);
    AddEmptyRows(grid, blankRows);
    if (cleared) cleared();
  }
  FocusGrid(grid);
  return yes;
}

bool ImportDataCommand(TXPTreeList& grid, TControl* frame, const std::function<void()>& emptied) {
  std::string fileName;
  return RunOpenCsvDialog(fileName) && ImportDataFile(grid, frame, fileName, emptied);
}

bool ImportDataFile(TXPTreeList& grid, TControl* frame, const std::string& fileName,
                    const std::function<void()>& emptied) {
  FocusGrid(grid);
  std::string message;
  bool imported = false;
  {
    // The guard's scope ends before the error box, so the frame is enabled and the cursor restored
    // when the box shows and the grid is focused.
    TExtractionBusy busy(nullptr, frame);
    imported = ImportTextFileToGrid(',', grid, fileName, message, TImportMode::imReplace);
    if (imported && emptied) emptied();
  }
  if (!imported) ShowErrorBox(message);
  FocusGrid(grid);
  return imported;
}
