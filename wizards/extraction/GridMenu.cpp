/*
 * Passes the menu's actions on to the grid or the shared grid procedures after a null test, so a
 * dialog without a current grid may call them.
 */
#include "GridMenu.h"

#include "StringGridProcedures.h"
#include "XPTreeList.h"

void CopySelectedGridRows(TXPTreeList* grid) {
  if (grid) grid->CopyToClipboard(true);
}

void CopyAllGridRows(TXPTreeList* grid) {
  if (grid) grid->CopyToClipboard(false);
}

void PasteGridRows(TXPTreeList* grid) {
  if (grid) ReplaceGridFromClipboard(*grid);
}

void DeleteSelectedGridRows(TXPTreeList* grid) {
  if (grid) DeleteGridRows(*grid);
}

void InsertGridRowsAtSelection(TXPTreeList* grid) {
  if (grid) InsertGridRows(*grid);
}
