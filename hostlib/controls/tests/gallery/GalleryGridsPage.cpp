// The grids page, laid out as the 420 x 300 form of the grid: a measured-
// data table drawn row-and-column, and the same table as a spreadsheet with
// alternating rows. Ctrl+C copies a grid's block, as a form does it, and
// the line below tells how many lines went to the clipboard. The first
// table's notes are picked from a list.
#include <string>
#include "DropDownColumns.h"
#include "GalleryPages.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinClipboard.h"
#include "XPDXCombo.h"
#include "XPTreeList.h"

namespace {
const char* const kGalleryGridCaptions[] = {"Point", "Voltage", "Current"};

// picks: the notes column is a pick column whose editor the script finds by name.
TXPTreeList* PlaceGalleryGrid(TComponent* owner, TWinControl* parent, const char* name, int top, bool picks) {
  auto* grid = new TXPTreeList(owner);
  grid->SetName(name);
  grid->SetParent(parent);
  grid->SetBounds(10, top, 400, 135);
  for (const char* caption : kGalleryGridCaptions) grid->CreateColumn()->SetCaption(caption);
  if (picks) {
    auto* notes = grid->CreateColumnOf<TdxTreeListPickColumn>();
    notes->SetCaption("Note");
    notes->Items = {"", "checked", "doubtful", "rejected"};
    notes->DropDownListStyle = true;
    notes->DropDownRows = 4;
    notes->EditorFactory = [](TdxTreeList* owningGrid) -> TdxInplaceEdit* {
      auto* editor = new TXPDXCombobox(owningGrid);
      editor->SetName("NotePick");
      return editor;
    };
  } else {
    grid->CreateColumn()->SetCaption("Note");
  }
  for (int i = 0; i < 8; ++i) {
    TdxTreeListNode* n = grid->Add();
    n->SetStrings(0, IntToStr(i + 1));
    n->SetStrings(1, FormatFloat("0.00", 0.25 * i));
    n->SetStrings(2, FormatFloat("0.000", 0.001 * i * i));
    n->SetStrings(3, i % 3 ? "" : "checked");
  }
  return grid;
}

int GalleryClipboardLines() {
  if (!OpenClipboard(0)) return 0;
  const char* text = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
  int lines = 0;
  for (const char* p = text; p && *p; ++p) lines += *p == '\n';
  CloseClipboard();
  return lines;
}
}  // namespace

void BuildGridsPage(TTabSheet* sheet) {
  TComponent* owner = sheet->Owner();
  TXPTreeList* grid = PlaceGalleryGrid(owner, sheet, "Grid", 10, true);
  TXPTreeList* spreadsheet = PlaceGalleryGrid(owner, sheet, "Sheet", 150, false);  // six whole rows each
  spreadsheet->SetSelectionDrawStyle(sdsSpreadsheet);
  spreadsheet->SetShowOddRowColor(true);
  auto* copied = new TLabel(owner);
  copied->SetName("GridCopy");
  copied->SetParent(sheet);
  copied->SetBounds(10, 287, 300, 13);
  copied->SetCaption("Ctrl+C copies the block");
  for (TXPTreeList* g : {grid, spreadsheet})
    g->OnKeyDown = [g, copied](TObject*, WORD& key, TShiftState shift) {
      if (key != 'C' || !(shift & ssCtrl)) return;
      g->CopyToClipboard(true);
      copied->SetCaption("Copied " + IntToStr(GalleryClipboardLines()) + " lines");
    };
}
