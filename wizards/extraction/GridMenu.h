#pragma once
// The measured-data grids' shortcut menu, its seven entries in order:
// "Import Data...", "Copy Selected", "Copy All", "Paste", "Clear Fields",
// "Delete Row(s)" and "Insert Row(s)". Import and Clear run the dialog's own
// commands; the other five act on the grid the dialog names as current, and
// do nothing when it names none. A dialog whose form definition holds the
// menu binds its entries to its own handlers, which call the grid actions
// below; TGridMenu builds the same menu in code.
#include <functional>
#include "Menus.h"

class TXPTreeList;

// The five entries' actions on a grid; each does nothing for a null one.
void CopySelectedGridRows(TXPTreeList* grid);
void CopyAllGridRows(TXPTreeList* grid);
// The rows replaced by the clipboard's; they stay when it holds no text.
void PasteGridRows(TXPTreeList* grid);
void DeleteSelectedGridRows(TXPTreeList* grid);
void InsertGridRowsAtSelection(TXPTreeList* grid);

class TGridMenu : public TPopupMenu {
public:
  explicit TGridMenu(TComponent* owner);
  // The grid the entries act on (the current page's), or null.
  std::function<TXPTreeList*()> CurrentGrid;
  TNotifyEvent OnImport, OnClear;

  void CopySelectedClick(TObject*) { CopySelectedGridRows(Grid()); }
  void CopyAllClick(TObject*) { CopyAllGridRows(Grid()); }
  void PasteClick(TObject*) { PasteGridRows(Grid()); }
  void DeleteClick(TObject*) { DeleteSelectedGridRows(Grid()); }
  void InsertClick(TObject*) { InsertGridRowsAtSelection(Grid()); }

private:
  TXPTreeList* Grid() const { return CurrentGrid ? CurrentGrid() : nullptr; }
};
