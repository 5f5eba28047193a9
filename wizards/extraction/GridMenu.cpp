#include "GridMenu.h"

#include "StringGridProcedures.h"
#include "XPTreeList.h"

TGridMenu::TGridMenu(TComponent* owner) : TPopupMenu(owner) {
  const struct {
    const char* caption;
    TNotifyEvent click;
  } entries[] = {
      {"Import Data...",
       [this](TObject* s) {
         if (OnImport) OnImport(s);
       }},
      {"Copy Selected", [this](TObject* s) { CopySelectedClick(s); }},
      {"Copy All", [this](TObject* s) { CopyAllClick(s); }},
      {"Paste", [this](TObject* s) { PasteClick(s); }},
      {"Clear Fields",
       [this](TObject* s) {
         if (OnClear) OnClear(s);
       }},
      {"Delete Row(s)", [this](TObject* s) { DeleteClick(s); }},
      {"Insert Row(s)", [this](TObject* s) { InsertClick(s); }},
  };
  for (const auto& e : entries) Items()->Add(NewItem(this, e.caption, e.click));
}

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
