#pragma once
// The library's own list box: every row painted at the look level, items in
// its own string list whose strings each own a record (check state and
// selection), one or several columns, two child scroll bars, single,
// multiple and extended selection, three-state check boxes, drag selection
// with automatic scrolling, the wheel and incremental search by typing.
#include <string>
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "XPControls.h"
#include "XPScrolls.h"

enum TXPScrollStyle { pssNone, pssHorizontal, pssVertical, pssBoth, pssAuto, pssAutoHorizontal, pssAutoVertical };
using TXPListBoxStyle = TListBoxStyle;

class TXPListBoxStrings;
class TCustomXPListBox;

// What the list keeps for each string. Destroying a record frees its
// StdObject; the list clears that first, so the caller's objects stay alive.
class TXPListItem : public TPersistent {
public:
  explicit TXPListItem(TXPListBoxStrings* owner) : owner_(owner) {}
  ~TXPListItem() override;
  TObject* StdObject = nullptr;
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState v) { state_ = v; }
  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool v) { state_ = v ? cbChecked : cbUnchecked; }
  bool Selected() const { return selected_; }
  // A change tells the owning list (its OnChange).
  void SetSelected(bool v);

private:
  TXPListBoxStrings* owner_;
  TCheckBoxState state_ = cbUnchecked;
  bool selected_ = false;
};

// The Items list: each slot's object is its record, Objects[] the record's
// StdObject. Outside BeginUpdate/EndUpdate each change reaches the list box.
class TXPListBoxStrings : public TStringList {
public:
  explicit TXPListBoxStrings(TCustomXPListBox* listBox);
  ~TXPListBoxStrings() override;
  // The record of a slot; null for an index out of range.
  TXPListItem* Item(int i) const;
  bool Updating() const { return updating_; }
  int AddObject(const std::string& s, TObject* object) override;
  void Clear() override;
  void Delete(int i) override;
  void Exchange(int a, int b) override;
  void Insert(int i, const std::string& s) override;
  // The moved string keeps its record (check state and selection).
  void Move(int from, int to) override;

protected:
  friend class TXPListItem;
  friend class TCustomXPListBox;
  TObject* GetObject(int i) const override;
  // A sorted list refuses, as the string list does.
  void Put(int i, const std::string& s) override;
  void PutObject(int i, TObject* object) override;
  void InsertItem(int i, const std::string& s, TObject* object) override;
  void SetUpdateState(bool updating) override;
  int CompareStrings(const std::string& a, const std::string& b) const override;

private:
  // The list box to tell, or null while updating or while it goes.
  TCustomXPListBox* Notified() const { return updating_ ? nullptr : listBox_; }
  TCustomXPListBox* listBox_;
  bool updating_ = false;
};

// A scroll bar class of a list box: makes a bar owned by the list box.
using TXPScrollBarClass = TCustomXPScrollBar* (*)(TComponent* owner);

class TCustomXPListBox : public TXPCustomControl {
public:
  explicit TCustomXPListBox(TComponent* owner);
  ~TCustomXPListBox() override;

  TXPListBoxStrings* Items() const { return items_; }
  // The strings of another list replace the items.
  void SetItems(TStrings* v);
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int v);
  int HorizontalOffset() const { return horzOffset_; }
  void SetHorizontalOffset(int v);
  int Count() const { return items_->Count(); }

  bool GetSelected(int i) const;
  void SetSelected(int i, bool v);
  bool GetChecked(int i) const { return GetState(i) == cbChecked; }
  void SetChecked(int i, bool v) { SetState(i, v ? cbChecked : cbUnchecked); }
  TCheckBoxState GetState(int i) const;
  void SetState(int i, TCheckBoxState v);
  void ClearSelection();
  void SelectOnlyCurrent();
  int FindItemByPrefix(const std::string& prefix, bool shorten, int startAfter) const;
  int ItemAtPos(TPoint p, bool unbounded) const;
  TRect GetItemRect(int i) const;
  TRect GetCheckRect(int i) const;
  int GetRowHeight(int) const { return rowHeight_; }
  void RecalcItemHeight();
  void UpdateScrollBars();
  // Makes the next SetItemIndex neither click nor scroll.
  void SetSilentSelection() { silent_ = true; }

  // Layout as it stands.
  int PageRows() const { return pageRows_; }
  int RowsPerColumn() const { return rowsPerColumn_; }
  int ItemsWidth() const { return itemsWidth_; }
  int ItemsHeight() const { return itemsHeight_; }
  int ContentWidth() const { return contentWidth_; }
  int ColumnWidth() const;
  int HotIndex() const { return hotIndex_; }
  int PressedCheckIndex() const { return pressedCheck_; }
  TCustomXPScrollBar* VerticalBar() const { return vertBar_; }
  TCustomXPScrollBar* HorizontalBar() const { return horzBar_; }
  TWinControl* BottomStrip() const { return strip_; }
  TWinControl* CornerBox() const { return corner_; }
  TColor BorderColor = TColor(0xB99D7F);

  bool AllowGrayed = false;
  bool AutoComplete = true;
  unsigned AutoCompleteDelay = 500;
  bool ExtendedSelect = true;
  bool AlphaNumericSorting() const { return alphaNumericSorting_; }
  void SetAlphaNumericSorting(bool v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  unsigned Columns() const { return columns_; }
  void SetColumns(unsigned v);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int v);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v);
  TXPScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TXPScrollStyle v);
  bool Sorted() const { return items_->Sorted; }
  void SetSorted(bool v);
  TXPListBoxStyle Style() const { return style_; }
  void SetStyle(TXPListBoxStyle v);
  bool UseCheckBoxes() const { return useCheckBoxes_; }
  void SetUseCheckBoxes(bool v);

  TNotifyEvent OnClickCheck, OnSelectionChanged;
  TDrawItemEvent OnDrawItem;

  // The selected item's string; a text not in the list clears the selection.
  std::string GetText() const override;
  void SetText(const std::string& v) override;
  TRect ClientRect() const override;
  void Dispatch(TMessage& m) override;
  // A press on a list that drags by itself selects first; the drag waits
  // for the pointer to move with the button down.
  void WndProc(TMessage& m) override;

  // Virtual operations, in the system's slot order.
  virtual void DoClickCheck();
  // The class of both scroll bars. The constructor can only make the bars of
  // this class's own; a subclass's class replaces them before the window is made.
  virtual TXPScrollBarClass GetScrollBarClass();
  virtual int GetCheckWidth();
  virtual void AdjustNonClientRect(TMessage& m);
  virtual bool PaintBorder();
  virtual void UpdateContentWidth();
  virtual void AdjustItemHeight(int& height) { (void)height; }
  virtual void PaintBackground();
  virtual void DrawCheckBox(int i);
  virtual void DrawStandardItem(int i);
  virtual void DrawOwnerItem(int i);
  virtual void GetItemsRect(TRect& r) { r = ClientRect(); }
  virtual void GetCheckSize(const TRect& r, int themedState, SIZE& size);
  virtual int GetItemTextWidth(int i);
  virtual int GetFontHeight();
  virtual void SelectionChanged();

protected:
  friend class TXPListBoxStrings;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Paint() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  // The drag takes the mouse: the drag selection stops.
  void DoStartDrag(TDragObject*& dragObject) override;
  void DrawItem(int i);
  void RepaintItem(int i);
  void RepaintCheck(int i);
  void RepaintFrom(int i);
  // After an item was added outside an update (the combo's list puts the
  // selected text into its combo).
  virtual void ItemAdded() {}
  // While above 0, SetItemIndex does not click.
  int notifyLock_ = 0;

private:
  void MakeVerticalBar();
  void MakeHorizontalBar();
  bool MultiColumn() const { return columns_ != 0; }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  TPoint ItemOrigin(int i) const;
  bool OnCheckCell(TPoint p) const;
  int ItemColumns() const;
  void UpdatePageRows();
  void UpdateItemsWidth();
  void UpdateItemsHeight();
  void UpdateVerticalBar();
  void UpdateHorizontalBar();
  void UpdateScrollPositions();
  void ClampItemIndexQuietly();
  void SelectRange(int from, int to, bool value);
  void InvertRange(int from, int to);
  void DragStep(int i);
  void ButtonDown(TPoint p, TShiftState shift);
  void PointerMoved(TPoint p);
  void ButtonUp(TPoint p);
  void Wheel(TMessage& m);
  void SetHot(int i);
  TCheckBoxState CycledState(TCheckBoxState s) const;
  // The look colours.
  TColor WindowColor() const;
  TColor SelectionColor() const;
  TColor SelectionTextColor() const;
  TColor ShadowColor() const;
  TColor LightColor() const;

  TXPListBoxStrings* items_;  // owned
  TCustomXPScrollBar *vertBar_ = nullptr, *horzBar_ = nullptr;
  TXPScrollBarClass barClass_ = nullptr;
  TXPCustomControl *strip_, *corner_;
  TTimer* autoScroll_;
  int itemIndex_ = -1, topIndex_ = 0, pageRows_ = 0, rowsPerColumn_ = 1, rowHeight_ = 1;
  int hotIndex_ = -1, lastMouse_ = -1, pressedCheck_ = -1;
  std::string search_;
  DWORD lastKeyTime_ = 0;
  int horzOffset_ = 0, contentWidth_ = 0, anchor_ = 0, last_ = 0;
  bool dragState_ = false, silent_ = false, mouseDown_ = false;
  int itemsWidth_ = 0, itemsHeight_ = 0;
  bool alphaNumericSorting_ = true, multiSelect_ = false, useCheckBoxes_ = false;
  TBorderStyle borderStyle_ = bsSingle;
  unsigned columns_ = 0;
  int itemHeight_ = 16;
  TXPScrollStyle scrollBars_ = pssAuto;
  TXPListBoxStyle style_ = lbStandard;
};

class TXPListBox : public TCustomXPListBox {
public:
  explicit TXPListBox(TComponent* owner) : TCustomXPListBox(owner) {}
};

// The list box's class and what forms and scripts read of it (its rows are
// script items, by text or number).
void RegisterXPListsFormClasses();
