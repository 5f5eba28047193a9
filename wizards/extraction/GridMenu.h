#pragma once
// The measured-data grids' shortcut menu, its seven entries in order:
// "Import Data...", "Copy Selected", "Copy All", "Paste", "Clear Fields",
// "Delete Row(s)" and "Insert Row(s)". The dialogs' form definitions hold
// it and bind its entries to the dialog's handlers by name: Import and
// Clear run the dialog's own commands; the other five call the actions
// below on the grid the dialog names as current.

class TXPTreeList;

// The five entries' actions on a grid; each does nothing for a null one.
void CopySelectedGridRows(TXPTreeList* grid);
void CopyAllGridRows(TXPTreeList* grid);
// The rows replaced by the clipboard's; they stay when it holds no text.
void PasteGridRows(TXPTreeList* grid);
void DeleteSelectedGridRows(TXPTreeList* grid);
void InsertGridRowsAtSelection(TXPTreeList* grid);
