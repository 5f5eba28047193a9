#pragma once
// The library's combo box: the button edit with a drop-down list that floats
// on the desktop and never takes the focus. While the list is open the combo
// keeps the keyboard focus and passes its key messages to the list, and a
// thread mouse hook closes the list on a press anywhere else.
#include <functional>
#include <string>
#include "StdCtrls.h"
#include "XPEdits2.h"
#include "XPLists.h"

using TXPComboBoxStyle = TComboBoxStyle;

class TXPCustomComboBox;

class TXPPopupListBox : public TCustomXPListBox {
public:
  explicit TXPPopupListBox(TComponent* owner);
  ~TXPPopupListBox() override;
  TXPCustomComboBox* Combo() const { return combo_; }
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
  friend class TXPCustomComboBox;
  static LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam);
  void HookControlWndProc();
  void UnhookControlWndProc();
  // The combo's messages while it is hooked.
  void ComboMessage(TMessage& m);
  void CallComboProc(TMessage& m);
  bool OverItems(TPoint p) const;
  TXPCustomComboBox* combo_;
  std::function<void(TMessage&)> savedProc_;
  bool hooked_ = false, savedShowHint_ = false, savedParentShowHint_ = true;
};

class TXPCustomComboBox : public TXPCustomButtonEdit {
public:
  explicit TXPCustomComboBox(TComponent* owner);
  ~TXPCustomComboBox() override;

  TXPPopupListBox* PopupList() const { return list_; }
  TXPListBoxStrings* Items() const { return list_->Items(); }
  int ItemIndex() const { return list_->ItemIndex(); }
  void SetItemIndex(int v);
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
  unsigned AutoCompleteDelay = 500;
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
  TBitmap* GetButtonGlyph() override { return glyphOf_ == button2_ ? GetEllipsisGlyph() : GetComboArrowGlyph(); }
  void DrawButtonFace(TXPEditButton* button) override;
  void DrawButtonGlyph(TXPEditButton* button, const TRect& r) override;
  void Dispatch(TMessage& m) override;

  // Virtual operations, in the system's slot order.
  virtual void DoButton2Click() {}
  virtual int GetItemWidth(int i);

protected:
  friend class TXPPopupListBox;
  virtual void DoDropDown();
  virtual void DoCloseUp();
  virtual void DoSelect();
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
  TXPPopupListBox* list_;             // owned as a component
  TXPEditButton* button2_;            // owned as a component
  TXPEditButton* glyphOf_ = nullptr;  // the button whose glyph is being drawn
  bool showButton2_ = false;
  TXPComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8, textSyncLock_ = 0;
  bool caseSensitive_ = true, droppedDown_ = false, closedByComboClick_ = false, suppressNextDrop_ = false;
  std::string filter_;
  DWORD lastKeyTime_ = 0;
};

class TXPComboBox : public TXPCustomComboBox {
public:
  explicit TXPComboBox(TComponent* owner) : TXPCustomComboBox(owner) {}
};

// The combo's class and what forms and scripts read of it.
void RegisterXPComboFormClasses();
