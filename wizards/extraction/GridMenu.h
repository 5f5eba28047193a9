#pragma once
// The measured-data grids' shortcut menu, its seven entries in order:
// "Import Data...", "Copy Selected", "Copy All", "Paste", "Clear Fields",
// "Delete Row(s)" and "Insert Row(s)". Import and Clear run the dialog's own
// commands; the other five act on the grid the dialog names as current, and
// do nothing when it names none.
#include <functional>
#include "Menus.h"

class TXPTreeList;

class TGridMenu : public TPopupMenu {
public:
  explicit TGridMenu(TComponent* owner);
  // The grid the entries act on (the current page's), or null.
  std::function<TXPTreeList*()> CurrentGrid;
  TNotifyEvent OnImport, OnClear;

  void CopySelectedClick(TObject* sender);
  void CopyAllClick(TObject* sender);
  // The rows replaced by the clipboard's; they stay when it holds no text.
  void PasteClick(TObject* sender);
  void DeleteClick(TObject* sender);
  void InsertClick(TObject* sender);

private:
  TXPTreeList* Grid() const { return CurrentGrid ? CurrentGrid() : nullptr; }
};
