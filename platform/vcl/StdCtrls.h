#pragma once
// The standard controls, each drawn by the layer in the classic look: label,
// edit, memo, button, check box, radio button, list box, combo box, group box.
#include <functional>
#include "Controls.h"

enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TOwnerDrawStateBits : unsigned { odSelected = 1, odDisabled = 4, odChecked = 8, odFocused = 16, odHotLight = 64 };
using TOwnerDrawState = unsigned;
using TDrawItemEvent = std::function<void(TWinControl*, int index, TRect rect, TOwnerDrawState)>;

// Whether key is the '&' accelerator of caption (ignoring case; "&&" is a plain '&').
bool IsAccel(char key, const std::string& caption);

class TCustomLabel : public TGraphicControl {
public:
  explicit TCustomLabel(TComponent* owner);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout v);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool Transparent() const { return !(ControlStyle & csOpaque); }
  void SetTransparent(bool v);
  bool ShowAccelChar = true;
  // The control Alt+accelerator focuses.
  TWinControl* FocusControl = nullptr;
  // With AutoSize the caption's box sets the size, kept at the aligned side.
  void SetBounds(int left, int top, int width, int height) override;
  void Dispatch(TMessage& m) override;

protected:
  // Read from a form, it takes the size of the caption and font it was read with.
  void Loaded() override;
  void Paint() override;
  UINT DrawFlags() const;
  void AdjustBounds();

private:
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool autoSize_ = true, wordWrap_ = false;
};
class TLabel : public TCustomLabel {
public:
  using TCustomLabel::TCustomLabel;
};

class TCustomEdit : public TCustomControl {
public:
  explicit TCustomEdit(TComponent* owner);
  int SelStart() const { return selStart_; }
  void SetSelStart(int v);
  int SelLength() const { return selLength_; }
  void SetSelLength(int v);
  std::string SelText() const;
  void SetSelText(const std::string& v);
  void SelectAll();
  void Clear() { SetText(""); }
  // The clipboard commands, as the system's edit takes them (Ctrl+C/X/V/Z,
  // Ctrl+Insert, Shift+Insert, Shift+Delete, WM_COPY ... WM_UNDO and its
  // right-click menu): a read-only edit copies but never changes, a password
  // edit never copies; one level of undo, which an undo itself undoes.
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void ClearSelection();
  bool CanUndo() const { return canUndo_ && !ReadOnly; }
  void Undo();
  void ClearUndo() { canUndo_ = false; }
  int MaxLength = 0;  // 0: no limit
  bool ReadOnly = false, AutoSelect = true, Modified = false;
  char PasswordChar = 0;
  TBorderStyle BorderStyle = bsSingle;
  TNotifyEvent OnChange;
  void Dispatch(TMessage& m) override;

protected:
  void Paint() override;
  virtual void Change();
  virtual bool MultiLine() const { return false; }
  // Where the text is drawn, and the first line shown at its top.
  virtual TRect TextArea();
  virtual int FirstLine() const { return 0; }
  // The distance between two lines' tops, in pixels.
  virtual int LineHeight();
  // The lines of the text inside the text area, over the painted background.
  virtual void PaintLines();
  // The selected part of a line starting at that character and drawn at y, in the highlight colours.
  void PaintSelection(const std::string& line, int lineStart, int y);
  int CharAt(int x, int y);
  void PlaceCaret();
  TPoint CaretPoint(int position);
  // Where the caret stands: the end of the selection the keys move.
  int CaretIndex() const { return selStart_ + (selStart_ < anchor_ ? 0 : selLength_); }
  // Pixels of the lines scrolled out at the left.
  virtual int ScrollX() const { return 0; }
  // The caret moved by the keyboard or the text changed under it.
  virtual void ScrollToCaret() {}

private:
  void Key(WORD key);
  void Type(char c);
  // A person's change of the selected text, kept for Undo (a run of typed
  // characters is one change).
  void Replace(const std::string& text, bool typed);
  void SelectWordAt(int position);
  void ShowStandardMenu(TPoint screen);
  void LineStep(int lines, bool shift);
  int anchor_ = 0;
  int selStart_ = 0, selLength_ = 0;
  std::string undoText_;
  int undoSelStart_ = 0, undoSelLength_ = 0;
  bool canUndo_ = false, typing_ = false, replacing_ = false;
};
class TEdit : public TCustomEdit {
public:
  using TCustomEdit::TCustomEdit;
};

// Several lines; Text joins them with CR LF. With a vertical scroll bar the
// lines past the bottom are reached with the bar's arrows, its track and the
// mouse wheel; the horizontal bar takes its room and shows the whole width.
class TMemo : public TCustomEdit {
public:
  explicit TMemo(TComponent* owner);
  TStringList* Lines() { return &lines_; }
  std::string GetText() const override;
  void SetText(const std::string& v) override;
  bool WantReturns = true, WantTabs = false, WordWrap = true;
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle v);
  // The first line shown, kept between 0 and the last line that still fills the box.
  int TopLine() const { return topLine_; }
  void SetTopLine(int v);
  int VisibleLineCount();
  void Dispatch(TMessage& m) override;

protected:
  bool MultiLine() const override { return true; }
  void Paint() override;
  TRect TextArea() override;
  int FirstLine() const override { return topLine_; }

  bool HasVertical() const { return scrollBars_ == ssVertical || scrollBars_ == ssBoth; }
  // The horizontal bar, where it shows, and the part of the lines' width it
  // shows (the whole width here); a click on it.
  virtual bool HasHorizontal() { return scrollBars_ == ssHorizontal || scrollBars_ == ssBoth; }
  virtual void HorizontalRange(int& first, int& shown, int& total) { first = 0, shown = total = 1; }
  virtual void HorizontalBarClick(int x) { (void)x; }

private:
  void PaintScrollBars();
  void ScrollBarClick(int x, int y);
  TStringList lines_;
  TScrollStyle scrollBars_ = ssNone;
  int topLine_ = 0;
};

class TButton : public TCustomControl {
public:
  explicit TButton(TComponent* owner);
  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel = false;
  int ModalResult = 0;
  void Click() override;
  void Dispatch(TMessage& m) override;

protected:
  void Paint() override;

private:
  bool default_ = false, active_ = false, pressed_ = false;
};

class TCustomCheckBox : public TCustomControl {
public:
  explicit TCustomCheckBox(TComponent* owner);
  TCheckBoxState State() const { return state_; }
  virtual void SetState(TCheckBoxState v);
  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  bool AllowGrayed = false;
  TAlignment Alignment = taRightJustify;  // the caption's side of the box
  void Dispatch(TMessage& m) override;

protected:
  virtual void Toggle();
  void Paint() override;
  virtual bool Radio() const { return false; }
  TCheckBoxState state_ = cbUnchecked;
};
class TCheckBox : public TCustomCheckBox {
public:
  using TCustomCheckBox::TCustomCheckBox;
};
// Checking one unchecks the other radio buttons of its parent.
class TRadioButton : public TCustomCheckBox {
public:
  using TCustomCheckBox::TCustomCheckBox;
  void SetState(TCheckBoxState v) override;

protected:
  void Toggle() override { SetChecked(true); }
  bool Radio() const override { return true; }
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed };

class TCustomListBox : public TCustomControl {
public:
  explicit TCustomListBox(TComponent* owner);
  TStringList* Items() { return &items_; }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  int ItemHeight = 13;
  int TopIndex = 0;
  TListBoxStyle Style = lbStandard;
  TDrawItemEvent OnDrawItem;
  int ItemAtPos(TPoint p, bool existing) const;
  void Dispatch(TMessage& m) override;

protected:
  void Paint() override;
  virtual void DrawItem(int index, TRect r, TOwnerDrawState state);
  // The user picked an item: the selection moves and OnClick runs.
  void Pick(int index);

private:
  TStringList items_;
  int itemIndex_ = -1;
};
class TListBox : public TCustomListBox {
public:
  using TCustomListBox::TCustomListBox;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// An edit (or a static text in the list styles) with a list that drops
// down under it: Alt+Down or a click on the button shows it.
class TCustomComboBox : public TCustomEdit {
public:
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;
  TStringList* Items() { return &items_; }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  TComboBoxStyle Style = csDropDown;
  int DropDownCount = 8, ItemHeight = 13;
  bool DroppedDown() const { return list_ != nullptr; }
  void SetDroppedDown(bool v);
  // The list while it is dropped down, else nullptr.
  TCustomListBox* DropList() const;
  TNotifyEvent OnSelect, OnDropDown, OnCloseUp;
  TDrawItemEvent OnDrawItem;
  void Dispatch(TMessage& m) override;

protected:
  void PaintWindow(HDC dc) override;
  void Select(int index);

private:
  class TDropList;
  TStringList items_;
  int itemIndex_ = -1;
  TDropList* list_ = nullptr;
};
class TComboBox : public TCustomComboBox {
public:
  using TCustomComboBox::TCustomComboBox;
};

class TCustomGroupBox : public TCustomControl {
public:
  explicit TCustomGroupBox(TComponent* owner);

protected:
  void AdjustClientRect(TRect& r) override;
  void Paint() override;
};
class TGroupBox : public TCustomGroupBox {
public:
  using TCustomGroupBox::TCustomGroupBox;
};
