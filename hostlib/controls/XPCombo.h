#pragma once
// The library's combo box: the button edit with a drop-down list that floats
// on the desktop and never takes the focus. While the list is open the combo
// keeps the keyboard focus and passes its key messages to the list, and a
// thread mouse hook closes the list on a press anywhere else.
//
// The behaviour is written once on the edit it extends, so that the grid's
// combo (on the grid's button edit) shares it; the few places where the two
// differ are the virtual steps marked below.
#include <functional>
#include <string>
#include "StdCtrls.h"
#include "XPEdits2.h"
#include "XPLists.h"

using TXPComboBoxStyle = TComboBoxStyle;

// The drop-down list on TListBase, serving a combo of type TCombo. Each kind
// of combo has its own open popup and mouse hook.
template <class TListBase, class TCombo>
class TXPPopupListOn : public TListBase {
public:
  explicit TXPPopupListOn(TComponent* owner);
  ~TXPPopupListOn() override;
  // Cast at each use, not at construction, when the combo is not yet of its
  // own type.
  TCombo* Combo() const { return static_cast<TCombo*>(comboOwner_); }
  // Screen coordinates of the top-left corner.
  void ShowPopup(int x, int y);
  void CloseUp(bool accept);
  bool Hooked() const { return hooked_; }
  void Dispatch(TMessage& m) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void Click() override;
  void ItemAdded() override;

private:
  friend TCombo;
  template <class, class>
  friend class TXPComboOn;
  struct TPopupState {
    TXPPopupListOn* open = nullptr;
    HHOOK mouseHook = 0;
  };
  static TPopupState& Popup();
  static LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam);
  // The application window's messages while open: deactivation closes.
  bool MainWindowHook(TMessage& m);
  void HookControlWndProc();
  void UnhookControlWndProc();
  // The combo window's messages while it is subclassed.
  void ComboMessage(TMessage& m);
  void CallComboProc(TMessage& m);
  bool OverItems(TPoint p) const;
  TComponent* comboOwner_;
  // The combo window is subclassed with instance_, a procedure bound to this
  // list; savedProc_ is the one it had.
  WNDPROC instance_ = nullptr, savedProc_ = nullptr;
  HWND hookedWindow_ = 0;
  bool hooked_ = false, appHooked_ = false, savedShowHint_ = false, savedParentShowHint_ = true;
};

// The combo's behaviour on the button edit TEdit, with its popup list TList.
template <class TEdit, class TList>
class TXPComboOn : public TEdit {
public:
  // makeButton2: the second button, of the family's own kind.
  TXPComboOn(TComponent* owner, TXPEditButton* (*makeButton2)(TComponent* edit));

  TList* PopupList() const { return list_; }
  TXPListBoxStrings* Items() const { return list_->Items(); }
  int ItemIndex() const { return list_->ItemIndex(); }
  void SetItemIndex(int v);
  bool Sorted() const { return list_->Sorted(); }
  void SetSorted(bool v) { list_->SetSorted(v); }
  TXPComboBoxStyle Style() const { return style_; }
  void SetStyle(TXPComboBoxStyle v);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int v) { dropDownCount_ = std::max(1, v); }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool v);
  bool DroppedDown() const { return droppedDown_; }
  void SetDroppedDown(bool v);
  bool ClosedByComboClick() const { return closedByComboClick_; }
  bool AutoDropWidth = true, AutoComplete = true, AutoDropDown = false;
  const std::string& Filter() const { return filter_; }
  // Completes the text from the first item starting with s; false when none does.
  bool SelectItem(const std::string& s);
  bool ListStyle() const { return style_ == csDropDownList || style_ == csOwnerDrawFixed; }

  // The second button, at the right of the drop-down one.
  TXPEditButton* Button2() const { return button2_; }
  bool ShowButton2() const { return showButton2_; }
  void SetShowButton2(bool v);
  void ClickButton() override;
  void UpdateButtonVisibility() override;

  TNotifyEvent OnDropDown, OnCloseUp, OnSelect, OnButton2Click;
  void SetText(const std::string& value) override;
  void Clear() override;
  void PasteFromClipboard() override;
  void SelectAll() override;
  void MoveCaret(int p) override;
  void ButtonClick() override;
  void Dispatch(TMessage& m) override;

  // Virtual operations, in the system's slot order.
  virtual void DoButton2Click() {}

protected:
  friend TList;
  template <class, class>
  friend class TXPPopupListOn;
  // Closing runs the steps below, so the combo of the final type closes its
  // list in its own destructor.
  void CloseBeforeDestroy();
  virtual void DoDropDown();
  virtual void DoCloseUp();
  virtual void DoSelect();
  // Where the two combos differ: the list's top-left corner on the screen,
  // its size, whether the hint rests while it is open, when the typed
  // filter starts afresh, whether Alt with an arrow reaches the edit's key
  // handling in the editable style, and the width of the buttons.
  virtual TPoint DropOrigin() = 0;
  virtual int DropWidth() = 0;
  virtual int DropHeight() = 0;
  virtual bool SuspendsHint() const = 0;
  virtual bool FilterExpired(DWORD elapsed) const = 0;
  virtual bool AltArrowsReachEdit() const = 0;
  virtual int DropButtonWidth() = 0;
  void Click() override;
  void DblClick() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void CreateEditCaret() override;
  void DestroyEditCaret() override;
  void HotTrackChanged(bool hot) override;
  void UpdateCursor() override;
  void DrawEditText(const TRect& r, TColor backColor, TColor borderColor, TColor selTextColor, TColor selBackColor,
                    TColor textColor) override;
  void CreateWnd() override;
  void GetButtonRect(TRect& r) override;
  void GetTextRect(TRect& r) override;
  int GetContentWidth() override;

private:
  // What the drop-down button and a list-style click do.
  void DropDownRequest();
  void Wheel(TMessage& m);
  TList* list_;             // owned as a component
  TXPEditButton* button2_;  // owned as a component
  bool showButton2_ = false;
  TXPComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8, textSyncLock_ = 0;
  bool caseSensitive_ = true, droppedDown_ = false, closedByComboClick_ = false, suppressNextDrop_ = false;
  std::string filter_;
  DWORD lastKeyTime_ = 0;
};

class TXPCustomComboBox;

class TXPPopupListBox : public TXPPopupListOn<TCustomXPListBox, TXPCustomComboBox> {
public:
  explicit TXPPopupListBox(TComponent* owner) : TXPPopupListOn(owner) {}
};

class TXPCustomComboBox : public TXPComboOn<TXPCustomButtonEdit, TXPPopupListBox> {
public:
  explicit TXPCustomComboBox(TComponent* owner);
  ~TXPCustomComboBox() override { CloseBeforeDestroy(); }
  unsigned AutoCompleteDelay = 500;
  TBitmap* GetButtonGlyph() override { return glyphOf_ == Button2() ? GetEllipsisGlyph() : GetComboArrowGlyph(); }
  void DrawButtonFace(TXPEditButton* button) override;
  void DrawButtonGlyph(TXPEditButton* button, const TRect& r) override;
  // Transparent: the buttons' visibility is brought up to date first.
  void Invalidate() override;
  void Dispatch(TMessage& m) override;
  virtual int GetItemWidth(int i);

protected:
  friend class TXPPopupListOn<TCustomXPListBox, TXPCustomComboBox>;
  TPoint DropOrigin() override;
  int DropWidth() override;
  int DropHeight() override;
  bool SuspendsHint() const override { return true; }
  bool FilterExpired(DWORD elapsed) const override { return elapsed >= AutoCompleteDelay; }
  bool AltArrowsReachEdit() const override { return true; }
  int DropButtonWidth() override;

private:
  TXPEditButton* glyphOf_ = nullptr;  // the button whose glyph is being drawn
};

class TXPComboBox : public TXPCustomComboBox {
public:
  explicit TXPComboBox(TComponent* owner) : TXPCustomComboBox(owner) {}
};

// The combo's class and what forms and scripts read of it.
void RegisterXPComboFormClasses();
