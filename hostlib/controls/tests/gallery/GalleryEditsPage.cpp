// The edits page: a plain edit to type into, a read-only and a disabled one
// (holding a selection, shown inverted), a password edit, a hexadecimal
// number edit, a spin edit from 1 to 3 and a transparent edit over a wavy
// panel.
#include "GalleryPages.h"
#include "XPEdits2.h"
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

  auto* spin = new TXPSpinEdit(owner);
  spin->SetName("Spin");
  spin->SetParent(sheet);
  spin->SetBounds(170, 80, 80, 21);
  spin->MinValue = 1;
  spin->MaxValue = 3;
  spin->SetValue(3);

  auto* panel = new TXPExtPanel(owner);
  panel->SetName("Waves");
  panel->SetParent(sheet);
  panel->SetBounds(170, 10, 150, 60);
  panel->SetKind(epkWavy);
  TXPEdit* clear = PlaceEdit(owner, panel, "Clear", 5, 20, "over the waves");
  clear->SetTransparent(true);
}
