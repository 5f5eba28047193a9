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

void TGridMenu::CopySelectedClick(TObject*) {
  if (TXPTreeList* grid = Grid()) grid->CopyToClipboard(true);
}

void TGridMenu::CopyAllClick(TObject*) {
  if (TXPTreeList* grid = Grid()) grid->CopyToClipboard(false);
}

void TGridMenu::PasteClick(TObject*) {
  if (TXPTreeList* grid = Grid()) ReplaceGridFromClipboard(*grid);
}

void TGridMenu::DeleteClick(TObject*) {
  if (TXPTreeList* grid = Grid()) DeleteGridRows(*grid);
}

void TGridMenu::InsertClick(TObject*) {
  if (TXPTreeList* grid = Grid()) InsertGridRows(*grid);
}
