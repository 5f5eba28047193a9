// The edits page: a plain edit to type into, a read-only and a disabled one
// (holding a selection, shown inverted), a password edit, a hexadecimal
// number edit, spin edits from 1 to 3 and to 99, a transparent edit over a wavy
// panel, and a file-name and a directory edit (several folders) that browse.
#include "GalleryPages.h"
#include "XPEdits2.h"
#include "XPExtEdits.h"
#include "XPPanels.h"

namespace {
TXPEdit* PlaceEdit(TComponent* owner, TWinControl* parent, const char* name, int left, int top, const char* text) {
  auto* e = new TXPEdit(owner);
  e->SetName(name);
  e->SetParent(parent);
  e->SetBounds(left, top, 140, 21);
  e->SetText(text);
  return e;
}
// The up-down is named, so that a script can press its halves (Arrows[Up]).
TXPSpinEdit* PlaceSpin(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width) {
  auto* spin = new TXPSpinEdit(owner);
  spin->SetName(name);
  spin->SetParent(parent);
  spin->SetBounds(left, top, width, 21);
  spin->UpDown()->SetName("Arrows");
  return spin;
}
}  // namespace

void BuildEditsPage(TTabSheet* sheet) {
  TComponent* owner = sheet->Owner();
  PlaceEdit(owner, sheet, "Edit", 10, 10, "");
  PlaceEdit(owner, sheet, "ReadOnly", 10, 40, "read only")->SetReadOnly(true);
  TXPEdit* disabled = PlaceEdit(owner, sheet, "DisabledEdit", 10, 70, "disabled text");
  disabled->SetHideSelection(false);
  disabled->SetSelStart(9);
  disabled->SetSelLength(4);
  disabled->SetEnabled(false);
  PlaceEdit(owner, sheet, "Password", 10, 100, "secret")->SetPasswordChar(u'*');
  TXPEdit* hex = PlaceEdit(owner, sheet, "Hex", 10, 130, "");
  hex->SetNumberType(ntUnsignedInt);
  hex->SetNumberRadix(rdxHexadecimal);
  hex->SetText("");  // the mode wrote "0"; text set by the program is taken as it is

  auto* spin = PlaceSpin(owner, sheet, "Spin", 170, 80, 80);
  spin->MinValue = 1;
  spin->MaxValue = 3;
  spin->SetValue(3);
  // Room to count the steps of a held up-down.
  auto* counter = PlaceSpin(owner, sheet, "Counter", 260, 80, 60);
  counter->MaxValue = 99;
  counter->SetValue(10);

  auto* file = new TXPFileNameEdit(owner);
  file->SetName("FileName");
  file->SetParent(sheet);
  file->SetBounds(170, 110, 150, 21);
  file->Options &= ~ofFileMustExist;  // a new deck may be named
  file->Filter = "Decks (*.nsx)|*.nsx";
  auto* folders = new TXPDirectoryEdit(owner);
  folders->SetName("Folders");
  folders->SetParent(sheet);
  folders->SetBounds(170, 140, 150, 21);
  folders->MultipleDirs = true;
  folders->SetText("/a;/b");
  folders->Button()->SetName("Button");

  auto* panel = new TXPExtPanel(owner);
  panel->SetName("Waves");
  panel->SetParent(sheet);
  panel->SetBounds(170, 10, 150, 60);
  panel->SetKind(epkWavy);
  TXPEdit* clear = PlaceEdit(owner, panel, "Clear", 5, 20, "over the waves");
  clear->SetTransparent(true);
}
