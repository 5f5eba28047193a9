#pragma once
// The grid's in-place editors: the themed edit's engine on the grid's
// editor base, so that a cell is edited with the keys, selection,
// clipboard, undo and input method of every edit of the library. Their
// frame, height and button stay at the classic look; the grid sets them by
// code. A cell drawn while no editor is active goes through them too.
#include <string>
#include "InplaceEdit.h"
#include "TreeList.h"
#include "XPEdits2.h"

// The family's context menu: a second one with the edits' items.
TPopupMenu* XPDXEditContextMenu();
// What the family shares, on either edit engine (the plain edit, the button edit).
void XPDXDrawInactiveCell(TCanvas* canvas, TdxEditViewData& view);

template <class TEngine>
class TXPDXEditOn : public TEngine, public TdxInplaceEdit {
public:
  // Further arguments go to the engine's constructor.
  template <class... TArgs>
  explicit TXPDXEditOn(TComponent* owner, TArgs... args) : TEngine(owner, args...) {
    this->SetBorderStyle(bsNone);
    this->SetTransparent(false);
    this->SetFrameWidths(0, 1);
    this->ClearUndo();
  }
  TWinControl* EditControl() override { return this; }
  // Whether the user changed the text since the editor took the cell's value.
  bool GetEditModified() override { return modified_; }
  void SetEditModified(bool value) override { modified_ = value; }
  std::u16string GetEditingText() override { return this->GetTextW(); }
  void SetEditingText(const std::u16string& text) override {
    ++this->changeLock_;
    this->SetTextW(text);
    --this->changeLock_;
    this->ClearUndo();
    modified_ = false;
  }
  bool EditsTextItself() override { return true; }
  void SelectAllText() override { this->SelectAll(); }
  void DrawInactiveCell(TCanvas* canvas, TdxEditViewData& view) override { XPDXDrawInactiveCell(canvas, view); }
  void Dispatch(TMessage& m) override {
    switch (m.Msg) {
      // Nothing is erased: Paint covers the window.
      case WM_ERASEBKGND: m.Result = 1; return;
      case CM_WANTSPECIALKEY:
        TEngine::Dispatch(m);
        // The grid's keys reach the editor before the form's dialog keys.
        if (Grid() && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE || m.WParam == VK_UP || m.WParam == VK_DOWN))
          m.Result = 1;
        return;
      case WM_KILLFOCUS:
        TEngine::Dispatch(m);
        // Focus gone to another control of the program: the edit is posted,
        // as when the grid's own keys end it. A popup menu of the editor
        // takes the focus too, and leaves the edit open.
        if (TWinControl* next = FindControl(HWND(m.WParam));
            next && Grid() && next != static_cast<TWinControl*>(Grid()) && Grid()->InplaceEditor() == this)
          Grid()->HideEditor(true);
        return;
      default: TEngine::Dispatch(m);
    }
  }

protected:
  int EditLookLevel() const override { return 0; }
  // A single border is a window border, sunk in as well with Ctl3D.
  void CreateParams(TCreateParams& params) override {
    TEngine::CreateParams(params);
    if (this->BorderStyle() == bsSingle && !this->Transparent()) params.Style |= WS_BORDER;
  }
  TPopupMenu* DefaultContextMenu() override { return XPDXEditContextMenu(); }
  void Change() override {
    if ((this->ComponentState() & csLoading) || this->changeLock_ > 0) return;
    SetEditModified(true);
    if (this->OnChange) this->OnChange(this);
  }
  void Loaded() override {
    TEngine::Loaded();
    this->ClearUndo();
    SetEditModified(false);
  }
  void KeyDown(WORD& key, TShiftState shift) override {
    if (GridKeyDown(key, shift)) return;
    TEngine::KeyDown(key, shift);
  }
  void KeyPress(char& key) override {
    if (GridKeyPress(key)) return;
    TEngine::KeyPress(key);
  }
  void DblClick() override {
    GridDblClick();
    TEngine::DblClick();
  }

private:
  bool modified_ = false;
};

class TCustomXPDXEdit : public TXPDXEditOn<TCustomXPEdit> {
public:
  explicit TCustomXPDXEdit(TComponent* owner) : TXPDXEditOn<TCustomXPEdit>(owner) {}
};

class TXPDXEdit : public TCustomXPDXEdit {
public:
  explicit TXPDXEdit(TComponent* owner) : TCustomXPDXEdit(owner) {}
};

// The grid's spin edit, for the spin columns: the library's spin edit on the
// grid's editor base, its bounds set by the column each time it shows.
class TXPDXSpinEdit : public TXPDXEditOn<TCustomXPSpinEdit> {
public:
  explicit TXPDXSpinEdit(TComponent* owner) : TXPDXEditOn<TCustomXPSpinEdit>(owner) {}
  void SetSpinBounds(int minValue, int maxValue) override {
    MinValue = minValue;
    MaxValue = maxValue;
  }
};

// The button of the family's button edits.
class TXPDXEditButton : public TXPEditButton {
public:
  explicit TXPDXEditButton(TComponent* owner) : TXPEditButton(owner) {}
};

// A grid edit with one button, drawn in the classic form at every look.
class TXPDXCustomButtonEdit : public TXPDXEditOn<TXPCustomButtonEdit> {
public:
  explicit TXPDXCustomButtonEdit(TComponent* owner);
  // Clicks the button whether it is shown or not.
  void ClickButton() override;
  void DrawButtonFace(TXPEditButton* button) override;
  void DrawButtonGlyph(TXPEditButton* button, const TRect& r) override;
  TBitmap* GetButtonGlyph() override { return GetEllipsisGlyph(); }
};

// Unit start-up and shutdown: the family's menu, and the grid's text and spin editors.
void InitXPDXEdit();
void FreeXPDXEdit();
