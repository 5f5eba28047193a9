#pragma once
// The grid's combo box: the library's combo on the grid's button edit, so
// that a drop-down or pick column edits its cells with a list. It differs
// from the library's combo where a cell editor must: the list opens at the
// editor's foot whatever the look, a little wider than the editor, the typed
// search starts afresh after half a second, the buttons are flat classic
// triangles, the hint is left alone, and its open list is its own.
#include <string>
#include "XPCombo.h"
#include "XPDXEdit.h"

class TXPDXCustomComboBox;

class TXPDXPopupListBox : public TXPPopupListOn<TXPListBox, TXPDXCustomComboBox> {
public:
  explicit TXPDXPopupListBox(TComponent* owner) : TXPPopupListOn(owner) {}
};

class TXPDXCustomComboBox : public TXPComboOn<TXPDXCustomButtonEdit, TXPDXPopupListBox> {
public:
  explicit TXPDXCustomComboBox(TComponent* owner);
  ~TXPDXCustomComboBox() override { CloseBeforeDestroy(); }
  TBitmap* GetButtonGlyph() override { return GetComboArrowGlyph(); }
  void DrawButtonFace(TXPEditButton* button) override;
  // The face carries the arrow; no glyph bitmap goes on it.
  void DrawButtonGlyph(TXPEditButton* button, const TRect& r) override {
    (void)button;
    (void)r;
  }
  // The cell's value: the list's selection follows it.
  void SetEditingText(const std::u16string& text) override;
  // The column's items, sorting, case sensitivity and style.
  void SetDropDownList(const TdxDropDownListData& data) override;

protected:
  friend class TXPPopupListOn<TXPListBox, TXPDXCustomComboBox>;
  TPoint DropOrigin() override;
  int DropWidth() override;
  int DropHeight() override;
  bool SuspendsHint() const override { return false; }
  bool FilterExpired(DWORD elapsed) const override { return elapsed > 499; }
  bool AltArrowsReachEdit() const override { return false; }
  int DropButtonWidth() override;
  // The grid's keys come first in every style.
  void KeyDown(WORD& key, TShiftState shift) override;
};

class TXPDXCombobox : public TXPDXCustomComboBox {
public:
  explicit TXPDXCombobox(TComponent* owner) : TXPDXCustomComboBox(owner) {}
};

// Unit start-up and shutdown: the grid's drop-down editor.
void InitXPDXCombo();
void FreeXPDXCombo();
