#pragma once
// The library's single-line edit: a custom window keeping its text as
// UTF-16 and drawing frame, text, selection and caret itself at each look.
// Keys, mouse, clipboard, a one-step undo, password masking, character case
// and number entry with a radix; transparent over its parent on request.
#include <cstdint>
#include <memory>
#include <string>
#include "Buttons.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "XPControls.h"
#include "XPExtCtrls.h"
#include "XPTypes.h"

class TCustomXPEdit : public TXPCustomControl {
public:
  explicit TCustomXPEdit(TComponent* owner);
  ~TCustomXPEdit() override;

  // Text in the ANSI code page (UTF-8 here); the wide text is the edit's own.
  std::string GetText() const override;
  void SetText(const std::string& value) override;
  std::u16string GetTextW() const;
  void SetTextW(const std::u16string& value);
  const std::u16string& StoredText() const { return text_; }
  const std::u16string& DisplayText() const { return display_; }

  int SelStart() const { return std::min(anchor_, selEnd_); }
  int SelLength() const { return std::abs(selEnd_ - anchor_); }
  void SetSelStart(int p);
  void SetSelLength(int n);
  int CaretPos() const { return caret_; }
  int SelAnchor() const { return anchor_; }
  int ScrollPos() const { return scroll_; }
  int VisibleCount() const { return visibleCount_; }

  void CopyToClipboard();
  void CutToClipboard();
  void DeleteSelection();
  void Undo();
  bool CanUndo() const { return modified_ && !readOnly_; }
  void ClearUndo();
  virtual void Clear();
  virtual void PasteFromClipboard();
  virtual void SelectAll();

  long double GetNumberValue() const;
  void SetNumberValue(long double value);

  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool v) { autoSelect_ = v; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase v);
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v);
  bool HotTrack() const { return hotTrack_; }
  void SetHotTrack(bool v);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int v) { maxLength_ = std::max(0, v); }
  TPrecision NumberPrecision() const { return precision_; }
  void SetNumberPrecision(TPrecision v);
  TRadix NumberRadix() const { return radix_; }
  void SetNumberRadix(TRadix v);
  TNumberTypeEx NumberType() const { return numberType_; }
  void SetNumberType(TNumberTypeEx v);
  char16_t PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char16_t v);
  bool OEMConvert() const { return oemConvert_; }
  void SetOEMConvert(bool v);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v);
  bool Transparent() const { return transparent_; }
  bool Hover() const { return hover_; }
  bool MouseSelecting() const { return mouseSelecting_; }

  bool GetModified() override { return text_ != saved_; }
  void ClearModified() override { saved_ = text_; }
  TNotifyEvent OnChange;

  // Inside the window's border at look 0.
  TRect ClientRect() const override;
  void Dispatch(TMessage& m) override;
  void Invalidate() override;
  TPopupMenu* GetPopupMenu() override;

  // Positions from an x in client coordinates, and the word scans.
  int CharIndexAt(int x);
  int WordLeftPos() const;
  int WordRightPos() const;
  void SelectWordAt(int p);
  TRect TextRect() {
    TRect r;
    GetTextRect(r);
    return r;
  }
  int OuterWidth() const { return outer_; }
  int InnerWidth() const { return inner_; }

  // Virtual operations, in the system's slot order.
  virtual void SetTransparent(bool value);
  virtual void MoveCaret(int p);

protected:
  // The look level the frame, height and text area follow; the grid's
  // editors keep the classic one at every look.
  virtual int EditLookLevel() const { return GetXPLookLevel(); }
  // The menu a right click shows when the edit has none of its own.
  virtual TPopupMenu* DefaultContextMenu();
  void SetFrameWidths(int outer, int inner) { outer_ = outer, inner_ = inner; }
  // The inner spacing between the text and a child at x (an up-down, a
  // button), in the window colour or the disabled one.
  void PaintSpacingLeftOf(int x);
  virtual void CreateEditCaret();
  virtual void DestroyEditCaret();
  virtual void HotTrackChanged(bool hot);
  virtual void GetButtonRect(TRect& r) { r = TRect{0, 0, 0, 0}; }
  virtual void InsertText(const std::u16string& text);
  virtual void CancelMouseSelection() { mouseSelecting_ = false; }
  virtual void GetTextRect(TRect& r);
  virtual void DrawEditText(const TRect& r, TColor backColor, TColor borderColor, TColor selTextColor,
                            TColor selBackColor, TColor textColor);
  virtual bool IsEditControl() { return true; }
  virtual int GetThemeState();
  virtual void UpdateCursor();
  virtual int GetTextHeight();
  virtual void NumberTypeChanged() {}
  // The width the whole text needs.
  virtual int GetContentWidth();

  // The character handling of KeyPress.
  void ProcessChar(char& key);
  virtual void Change();
  void Loaded() override;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Paint() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void DblClick() override;
  // While above 0: Change raises nothing, respectively KeyPress leaves
  // characters alone (the combo box's own processing).
  int changeLock_ = 0, keyLock_ = 0;

private:
  void AssignTextW(const std::u16string& s);
  std::u16string ToStored(const std::u16string& s) const;
  std::u16string FromStored(const std::u16string& s) const;
  void RebuildDisplay();
  void SetCaretIndex(int p);
  void SetScrollPos(int s);
  void ScrollToCaret();
  int ScrollPosForCaret(int p);
  void UpdateCaret();
  void CollapseAt(int p);
  void DeleteBefore(int n);
  void DeleteAfter(int n);
  int Clamp(int p) const { return std::clamp(p, 0, int(text_.size())); }
  HDC MeasureDC();
  int RunWidth(int from, int count);
  // From start, how many characters fit in width: whole when partly is false.
  int CountFitting(int start, int width, bool partly);
  void FontChanged();
  bool IsNumberChar(char16_t c) const;
  bool Loading() const { return ComponentState() & (csLoading | csReading); }

  std::u16string text_, display_, undo_, saved_;
  int caret_ = 0, anchor_ = 0, selEnd_ = 0, scroll_ = 0, visibleCount_ = 0, fullyVisibleCount_ = 0;
  int textHeight_ = 0, outer_ = 1, inner_ = 2;
  bool mouseSelecting_ = false, hover_ = false, undoArmed_ = true, modified_ = false, internalEdit_ = false;
  bool autoSelect_ = true, autoSize_ = true, hideSelection_ = true, hotTrack_ = false, readOnly_ = false,
       transparent_ = false, oemConvert_ = false;
  TBorderStyle borderStyle_ = bsSingle;
  TEditCharCase charCase_ = ecNormal;
  int maxLength_ = 0;
  TPrecision precision_ = 3;
  TRadix radix_ = rdxDecimal;
  TNumberTypeEx numberType_ = ntNone;
  char16_t passwordChar_ = 0;
  // A UTF-8 character typed byte by byte, until it is whole.
  std::string pendingUtf8_;
  // An input-method result: its length in bytes still to be typed, and its text.
  void ReadImeResult();
  int imeBytes_ = 0;
  std::u16string imeResult_;
};

class TXPEdit : public TCustomXPEdit {
public:
  explicit TXPEdit(TComponent* owner) : TCustomXPEdit(owner) {}
};

// An edit with an up-down at its right edge.
class TBaseXPSpinEdit : public TCustomXPEdit {
public:
  explicit TBaseXPSpinEdit(TComponent* owner);
  TXPUpDown* UpDown() const { return upDown_; }
  bool EditorEnabled() const { return editorEnabled_; }
  void SetEditorEnabled(bool v) { editorEnabled_ = v; }
  void SetTransparent(bool value) override;
  void Dispatch(TMessage& m) override;

  virtual void CheckValue() = 0;
  virtual void UpClick() = 0;
  virtual void DownClick() = 0;
  virtual bool IsValidChar(char key);

protected:
  void Paint() override;
  void GetButtonRect(TRect& r) override;
  void GetTextRect(TRect& r) override;
  int GetContentWidth() override;
  void AdjustClientRect(TRect& r) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void UpdateUpDownVisibility();

private:
  TXPUpDown* upDown_;  // owned as a component
  bool editorEnabled_ = true;
};

class TCustomXPSpinEdit : public TBaseXPSpinEdit {
public:
  // The text "0" is set here, where checking a value has its meaning.
  explicit TCustomXPSpinEdit(TComponent* owner) : TBaseXPSpinEdit(owner) { SetText("0"); }
  int MinValue = 0, MaxValue = 0, Increment = 1;
  // The text as a number, MinValue when it is none; not clamped.
  int Value() const;
  // Written clamped; beyond the integer range it saturates.
  void SetValue(int64_t value);
  int64_t ClampValue(int64_t value) const;
  void CheckValue() override;
  void UpClick() override;
  void DownClick() override;
};

class TXPSpinEdit : public TCustomXPSpinEdit {
public:
  explicit TXPSpinEdit(TComponent* owner) : TCustomXPSpinEdit(owner) {}
};

class TXPCustomButtonEdit;

// The button at a button edit's right edge; the edit paints it.
class TXPEditButton : public TSpeedButton {
public:
  explicit TXPEditButton(TComponent* owner);
  bool Hover() const { return hover_; }
  // 4 disabled, 3 down, 2 hovered, else 1: the face cell and theme state.
  int GetButtonStateIndex() const;
  void Dispatch(TMessage& m) override;

protected:
  void Paint() override;

private:
  bool hover_ = false;
};

// An edit with one button at its right edge, its face and glyph painted at each look.
class TXPCustomButtonEdit : public TCustomXPEdit {
public:
  explicit TXPCustomButtonEdit(TComponent* owner);
  TXPEditButton* Button() const { return button_; }
  bool ShowButton() const { return showButton_; }
  void SetShowButton(bool v);
  TNotifyEvent OnButtonClick;
  void SetTransparent(bool value) override;
  void Dispatch(TMessage& m) override;

  // Virtual operations, in the system's slot order.
  virtual void DrawButtonFace(TXPEditButton* button);
  virtual void DrawButtonGlyph(TXPEditButton* button, const TRect& r);
  virtual bool CanShowButton(TXPEditButton* button, bool show);
  virtual void ButtonClick() {}
  // Clicks the button as the user would, when it is shown.
  virtual void ClickButton();
  virtual TBitmap* GetButtonGlyph() = 0;
  virtual void UpdateButtonVisibility();

protected:
  // A family of its own may give the edit its own kind of button.
  TXPCustomButtonEdit(TComponent* owner, TXPEditButton* (*makeButton)(TComponent* edit));
  void Paint() override;
  void GetButtonRect(TRect& r) override;
  void GetTextRect(TRect& r) override;
  int GetContentWidth() override;
  void AdjustClientRect(TRect& r) override;
  void KeyDown(WORD& key, TShiftState shift) override;

private:
  void ButtonClicked();
  TXPEditButton* button_;  // owned as a component
  bool showButton_ = true;
};

// Replaces the arrow a theme draws on a drop-down button by the gradient of
// the face around it: each row's runs of pixels unlike their left neighbour.
void EraseThemeArrow(TCanvas* canvas, const TRect& r);

// The shared glyph strips (enabled frame left, disabled right; the
// bottom-left pixel is the transparent colour) and the look-1 button faces.
TBitmap* GetComboButtonFaces();
TBitmap* GetComboArrowGlyph();
TBitmap* GetEllipsisGlyph();
TBitmap* GetDirectoryGlyph();
TBitmap* GetFileNameGlyph();

// The shared context menu, made with the first edit; null before.
TPopupMenu* XPEditContextMenu();
// A new menu with the edits' context items, for a family that keeps its own.
std::unique_ptr<TPopupMenu> NewXPEditContextMenu();
// Made at the first construction of an edit.
void InitXPEditResources();
// Unit start-up and shutdown (LibraryUnits): the start-up makes the
// resources' holder, so that it outlives the shutdown.
void PrepareXPEditResources();
// The edit's class and published properties, for forms.
void RegisterXPEditsFormClasses();
void FreeXPEditResources();
