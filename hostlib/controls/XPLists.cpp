/*
 * Draws and runs a list box with selection, check boxes, columns and its own scroll bars. Each
 * line's object slot holds a record with the selection, the check state and the caller's object;
 * the string list changes lines and records, then has the box measure, scroll and repaint. Layout
 * starts from rowHeight_ and the client size, which give the page rows, the bars and the item
 * rectangles used for painting and hit tests. Mouse and keys move the current item through
 * SetItemIndex and mark ranges from anchor_, with last_ holding the previous end.
 */
#include "XPLists.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include "FormStreams.h"
#include "PublishedFields.h"
#include "RT_Hooks.h"
#include "ScriptQueries.h"
#include "SmoothText.h"
#include "StringHelpers.h"
#include "SysUtils.h"
#include "Themes.h"
#include "WinClock.h"
#include "WinInput.h"
#include "WinMetrics.h"
#include "WinPaint.h"
#include "WinWindows.h"
#include "WinXPButtons.h"

namespace {
constexpr int kListCheckCell = 13;
// The theme's check-box part of the button class.
constexpr int kListCheckBoxPart = 3;
constexpr int kListWheelDelta = 120;

// The signed macros matter: with the mouse captured, or on a screen left of the main one,
// coordinates can be negative.
TPoint XPListsPointOf(LPARAM l) { return {GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }
bool XPListsIn(const TRect& r, TPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The square under the vertical bar and the strip holding the horizontal
// bar: the face colour where no bar covers them.
class TXPListFiller : public TXPCustomControl {
public:
  explicit TXPListFiller(TComponent* owner) : TXPCustomControl(owner) {
    ControlStyle = (ControlStyle | csOpaque | csNoDesignVisible) & ~unsigned(csAcceptsControls | csSetCaption);
  }

protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(GetXPLookLevel() == 1 ? XPColors().XPFaceColor : clBtnFace);
    Canvas()->FillRect(ClientRect());
  }
};
}  // namespace

// ---- Records.
TXPListItem::~TXPListItem() { delete StdObject; }

void TXPListItem::SetSelected(bool v) {
  if (v == selected_) return;
  selected_ = v;
  if (owner_) owner_->Changed();
}

// ---- The Items list.
TXPListBoxStrings::TXPListBoxStrings(TCustomXPListBox* listBox) : listBox_(listBox) {
  Duplicates = TDuplicates::dupAccept;
  Sorted = false;
}

TXPListBoxStrings::~TXPListBoxStrings() {
  // Cut off from the box first, so that nothing done while the records go can call back into it.
  OnChange = nullptr;
  listBox_ = nullptr;
  for (int i = 0; i < Count(); ++i)
    if (TXPListItem* item = Item(i)) {
      // The record's destructor deletes StdObject, so it is cleared first and the caller's object
      // outlives the list.
      item->StdObject = nullptr;
      delete item;
    }
}

TXPListItem* TXPListBoxStrings::Item(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  // Asks the base class by name, because GetObject of this class answers the caller's object and
  // not the record. The cast holds as long as only TXPListItem records are put into the base's
  // slots.
  return static_cast<TXPListItem*>(TStringList::GetObject(i));
}

TObject* TXPListBoxStrings::GetObject(int i) const {
  TXPListItem* item = Item(i);
  return item ? item->StdObject : nullptr;
}

void TXPListBoxStrings::PutObject(int i, TObject* object) {
  if (i < 0 || i >= Count()) return;
  TXPListItem* item = Item(i);
  // A line without a record gets one here, so the caller's object has a place and the line can
  // keep a state from now on.
  if (!item) {
    item = new TXPListItem(this);
    TStringList::PutObject(i, item);
  }
  item->StdObject = object;
}

void TXPListBoxStrings::Put(int i, const std::string& s) {
  if (Sorted) throw EStringListError("Operation not allowed on sorted list");
  TStringList::Put(i, s);
  if (TCustomXPListBox* box = Notified()) {
    box->RepaintItem(i);
    box->UpdateContentWidth();
  }
}

void TXPListBoxStrings::InsertItem(int i, const std::string& s, TObject* object) {
  TCustomXPListBox* box = Notified();
  // The current item is remembered by its text and looked up again afterwards, so it follows its
  // line: with "a", "c" and "c" current, inserting "b" at 1 moves the index from 1 to 2. The index
  // is written directly, so SetItemIndex raises no Click.
  const std::string current = box && box->Valid(box->itemIndex_) ? Strings(box->itemIndex_) : std::string();
  auto item = std::make_unique<TXPListItem>(this);
  item->StdObject = object;
  i = std::clamp(i, 0, Count());
  TStringList::InsertItem(i, s, item.release());
  if (!(box = Notified())) return;
  box->UpdateScrollBars();
  box->RepaintFrom(i);
  if (box->itemIndex_ >= 0) box->itemIndex_ = IndexOf(current);
}

void TXPListBoxStrings::Insert(int i, const std::string& s) {
  TStringList::Insert(i, s);
  if (TCustomXPListBox* box = Notified()) {
    box->UpdateScrollBars();
    box->RepaintFrom(i);
  }
}

int TXPListBoxStrings::AddObject(const std::string& s, TObject* object) {
  const int at = TStringList::AddObject(s, object);
  if (TCustomXPListBox* box = Notified(); box && box->itemIndex_ < 0) {
    // With nothing current, item 0 becomes current, but the lock keeps this from reaching the
    // user's code as a Click.
    ++box->notifyLock_;
    box->SetItemIndex(0);
    --box->notifyLock_;
  }
  if (TCustomXPListBox* box = Notified()) box->ItemAdded();
  return at;
}

void TXPListBoxStrings::Clear() {
  // The records are collected before the base forgets them and deleted after that, so the list
  // does not hold pointers to deleted records.
  std::vector<TXPListItem*> records;
  for (int i = 0; i < Count(); ++i) records.push_back(Item(i));
  TStringList::Clear();
  for (TXPListItem* item : records)
    if (item) {
      item->StdObject = nullptr;
      delete item;
    }
  TCustomXPListBox* box = Notified();
  if (!box) return;
  box->itemIndex_ = -1;
  box->topIndex_ = 0;
  // Indexes into the old lines would otherwise point at lines that are gone or are added later.
  box->hotIndex_ = box->lastMouse_ = box->pressedCheck_ = -1;
  box->UpdateScrollBars();
  box->Invalidate();
}

void TXPListBoxStrings::Delete(int i) {
  TXPListItem* item = Item(i);
  if (!item && (i < 0 || i >= Count())) return;
  TStringList::Delete(i);
  if (item) {
    item->StdObject = nullptr;
    delete item;
  }
  TCustomXPListBox* box = Notified();
  if (!box) return;
  // Sets the same value again so that the shorter list clamps it: 20 lines on a page of 6 allow a
  // top of 14, 19 lines only 13.
  box->SetTopIndex(box->topIndex_);
  box->ClampItemIndexQuietly();
  box->UpdateScrollBars();
  box->RepaintFrom(i);
}

void TXPListBoxStrings::Exchange(int a, int b) {
  TStringList::Exchange(a, b);
  if (TCustomXPListBox* box = Notified()) {
    box->RepaintItem(a);
    box->RepaintItem(b);
  }
}

void TXPListBoxStrings::Move(int from, int to) {
  if (from == to || from < 0 || from >= Count() || to < 0 || to >= Count()) return;
  const std::string text = Strings(from);
  // The base's object is the record, which travels with the text, so selection, check state and
  // the caller's object move along. Delete and InsertItem are called on the base for the same
  // reason: our own versions would destroy the record and make a new one.
  TObject* record = TStringList::GetObject(from);
  BeginUpdate();
  // to counts in the list without the moved line: A, B, C with 0 to 2 becomes B, C and then B, C,
  // A.
  TStringList::Delete(from);
  TStringList::InsertItem(to, text, record);
  EndUpdate();
  if (TCustomXPListBox* box = Notified()) box->RepaintFrom(std::min(from, to));
}

void TXPListBoxStrings::SetUpdateState(bool updating) {
  updating_ = updating;
  if (updating || !listBox_) return;
  TCustomXPListBox* box = listBox_;
  if (Count() == 0) box->hotIndex_ = box->lastMouse_ = box->pressedCheck_ = -1;
  box->SetTopIndex(box->topIndex_);
  // After a bulk change the box catches up: the indexes are clamped, and a list without a current
  // item gets item 0. The lock keeps Click from firing, and an empty list stays at -1.
  ++box->notifyLock_;
  if (box->itemIndex_ < 0) box->SetItemIndex(0);
  box->ClampItemIndexQuietly();
  --box->notifyLock_;
  box->UpdateScrollBars();
  box->Invalidate();
}

int TXPListBoxStrings::CompareStrings(const std::string& a, const std::string& b) const {
  // Sorting and searching a sorted list both rest on this order, so whoever changes
  // alphaNumericSorting_ must sort again, as SetAlphaNumericSorting does.
  if (listBox_ && listBox_->alphaNumericSorting_) return NaturalCompare(a, b, false);
  return TStringList::CompareStrings(a, b);
}

// ---- The list box.
TCustomXPListBox::TCustomXPListBox(TComponent* owner) : TXPCustomControl(owner), items_(new TXPListBoxStrings(this)) {
  ControlStyle |= csClickEvents | csDoubleClicks | csOpaque;
  ControlStyle &= ~unsigned(csSetCaption);
  DoubleBuffered = true;
  SetBounds(Left(), Top(), 121, 97);
  SetTabStop(true);
  SetParentColor(false);
  items_->OnChange = [this](TObject*) { SelectionChanged(); };
  CreateButtonImages();

  const int bar = XPColors().XPScrollButtonSize;
  barClass_ = GetScrollBarClass();
  MakeVerticalBar();
  // The strip must exist before MakeHorizontalBar, which puts the bar into it beside corner_: the
  // corner is aligned right and the bar takes what is left.
  strip_ = new TXPListFiller(this);
  strip_->SetVisible(false);
  strip_->SetBounds(0, 0, 40, bar);
  strip_->SetAlign(alBottom);
  strip_->SetParent(this);
  corner_ = new TXPListFiller(this);
  corner_->SetVisible(false);
  corner_->SetBounds(0, 0, bar, bar);
  corner_->SetAlign(alRight);
  corner_->SetParent(strip_);
  MakeHorizontalBar();

  autoScroll_ = new TTimer(this);
  autoScroll_->SetEnabled(false);
  autoScroll_->SetOnTimer([this](TObject*) {
    POINT cursor{};
    GetCursorPos(&cursor);
    // A mouse held still outside the box sends no moves, so the timer repeats the drag step. The
    // unbounded hit test lets the index run on past the last row shown, which makes SetItemIndex
    // scroll.
    DragStep(ItemAtPos(ScreenToClient(TPoint{cursor.x, cursor.y}), true));
  });
}

TXPScrollBarClass TCustomXPListBox::GetScrollBarClass() {
  return [](TComponent* owner) { return new TCustomXPScrollBar(owner); };
}

void TCustomXPListBox::MakeVerticalBar() {
  delete vertBar_;
  vertBar_ = barClass_(this);
  vertBar_->SetEmbedded(true);
  vertBar_->SetTabStop(false);
  vertBar_->SetVisible(false);
  vertBar_->SetVertical(true);
  vertBar_->SetBounds(0, 0, XPColors().XPScrollButtonSize, 40);
  vertBar_->SetAlign(alRight);
  vertBar_->SmallChange = 1;
  vertBar_->SetParent(this);
  vertBar_->OnChange = [this](TObject*) {
    if (!MultiColumn()) SetTopIndex(vertBar_->Position());
  };
}

void TCustomXPListBox::MakeHorizontalBar() {
  delete horzBar_;
  horzBar_ = barClass_(this);
  horzBar_->SetEmbedded(true);
  horzBar_->SetTabStop(false);
  horzBar_->SetBounds(0, 0, 40, XPColors().XPScrollButtonSize);
  horzBar_->SetAlign(alClient);
  horzBar_->SmallChange = 4;
  horzBar_->LargeChange = 40;
  horzBar_->SetParent(strip_);
  horzBar_->OnChange = [this](TObject*) {
    // Position means a column in a multi-column list and pixels otherwise. With 10 rows per
    // column, position 3 puts item 30 at the top.
    if (MultiColumn()) SetTopIndex(horzBar_->Position() * std::max(1, rowsPerColumn_));
    else SetHorizontalOffset(horzBar_->Position());
  };
}

TCustomXPListBox::~TCustomXPListBox() {
  // The records go with the list; the children are freed as components.
  delete items_;
  items_ = nullptr;
}

// ---- Look colours.
TColor TCustomXPListBox::WindowColor() const { return GetXPLookLevel() == 1 ? TColor(0xFFFFFF) : clWindow; }
TColor TCustomXPListBox::SelectionColor() const { return GetXPLookLevel() == 1 ? TColor(0xC56A31) : clHighlight; }
TColor TCustomXPListBox::SelectionTextColor() const {
  return GetXPLookLevel() == 1 ? TColor(0xFFFFFF) : clHighlightText;
}
TColor TCustomXPListBox::ShadowColor() const { return GetXPLookLevel() == 1 ? TColor(0xBFC3C4) : clBtnShadow; }
TColor TCustomXPListBox::LightColor() const { return GetXPLookLevel() == 1 ? TColor(0xEDF1F1) : clBtnHighlight; }

// ---- Window and frame.
void TCustomXPListBox::CreateParams(TCreateParams& params) {
  TXPCustomControl::CreateParams(params);
  if (borderStyle_ == bsSingle) {
    if (GetXPLookLevel() == 0) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
  params.Style |= WS_CLIPCHILDREN;
}

void TCustomXPListBox::CreateWnd() {
  if (TXPScrollBarClass barClass = GetScrollBarClass(); barClass != barClass_) {
    barClass_ = barClass;
    MakeVerticalBar();
    MakeHorizontalBar();
    UpdateScrollBars();
  }
  // A changed bar class is dealt with before the window is made; row height and bar ranges come
  // after, as the font can be measured and the bars updated only with a handle.
  TXPCustomControl::CreateWnd();
  RecalcItemHeight();
  UpdateScrollBars();
}

TRect TCustomXPListBox::ClientRect() const {
  if (HandleAllocated()) {
    RECT r;
    GetClientRect(const_cast<TCustomXPListBox*>(this)->Handle(), &r);
    return r;
  }
  // Before the window: what its frame will take.
  int inset = 0;
  // One pixel is taken by AdjustNonClientRect and one more by WS_BORDER: a width of 121 with a
  // single border leaves 117.
  if (GetXPLookLevel() != 0) inset = 1 + (borderStyle_ == bsSingle ? 1 : 0);
  else if (borderStyle_ == bsSingle) inset = GetSystemMetrics(SM_CXEDGE);
  return Rect(0, 0, std::max(0, Width() - 2 * inset), std::max(0, Height() - 2 * inset));
}

void TCustomXPListBox::AdjustNonClientRect(TMessage& m) {
  if (GetXPLookLevel() != 0 && m.LParam) {
    // LParam points to NCCALCSIZE_PARAMS or to a bare RECT, and both begin with the window
    // rectangle. The pixel taken on each side gives PaintBorder its room; the limits keep a tiny
    // window from getting an inverted rectangle.
    RECT& r = *reinterpret_cast<RECT*>(m.LParam);  // rgrc[0] either way
    r = {r.left + 1, r.top + 1, std::max(r.left + 1, r.right - 1), std::max(r.top + 1, r.bottom - 1)};
  }
  TXPCustomControl::Dispatch(m);
}

bool TCustomXPListBox::PaintBorder() {
  if (GetXPLookLevel() == 0) return false;
  TColor outer = BorderColor, inner = WindowColor();
  if (GetXPLookLevel() == 2) GetThemeEditColors(Enabled(), false, inner, outer);
  HWND h = Handle();
  HDC dc = GetWindowDC(h);
  if (!dc) return true;
  RECT w;
  GetWindowRect(h, &w);
  // The window DC has its origin at the window's corner, so the screen rectangle is reduced to a
  // size. The two passes draw one-pixel rings, the border colour outside and the inner colour
  // within.
  RECT r{0, 0, w.right - w.left, w.bottom - w.top};
  for (TColor c : {outer, inner}) {
    HBRUSH brush = CreateSolidBrush(ColorToRGB(c));
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
    r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  ReleaseDC(h, dc);
  return true;
}

// ---- Properties.
void TCustomXPListBox::SetItems(TStrings* v) {
  items_->Assign(v);
  UpdateScrollBars();
}

void TCustomXPListBox::SetAlphaNumericSorting(bool v) {
  if (v == alphaNumericSorting_) return;
  alphaNumericSorting_ = v;
  if (Sorted()) {
    // SetSorted ignores an unchanged value, so switching off and on is what makes the lines sort
    // by the new order.
    SetSorted(false);
    SetSorted(true);
  }
  Invalidate();
}

void TCustomXPListBox::SetBorderStyle(TBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  // The border is a window style set in CreateParams, so an existing window has to be made again.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomXPListBox::SetColumns(unsigned v) {
  if (v == columns_) return;
  columns_ = v;
  if (v != 0) horzOffset_ = 0;
  RecalcItemHeight();
  UpdateScrollBars();
  Invalidate();
}

void TCustomXPListBox::SetItemHeight(int v) {
  if (v == itemHeight_) return;
  itemHeight_ = v;
  RecalcItemHeight();
  Invalidate();
}

void TCustomXPListBox::SetMultiSelect(bool v) {
  if (v == multiSelect_) return;
  multiSelect_ = v;
  if (!v) SelectOnlyCurrent();
}

void TCustomXPListBox::SetScrollBars(TXPScrollStyle v) {
  if (v == scrollBars_) return;
  scrollBars_ = v;
  UpdateVerticalBar();
  UpdateHorizontalBar();
  if (MultiColumn()) Invalidate();
}

void TCustomXPListBox::SetSorted(bool v) {
  if (v == items_->Sorted) return;
  items_->Sorted = v;
  if (v) items_->Sort();
  Invalidate();
}

void TCustomXPListBox::SetStyle(TXPListBoxStyle v) {
  if (v == style_) return;
  style_ = v;
  RecalcItemHeight();
  Invalidate();
}

void TCustomXPListBox::SetUseCheckBoxes(bool v) {
  if (v == useCheckBoxes_) return;
  useCheckBoxes_ = v;
  RecalcItemHeight();
  UpdateScrollBars();
  Invalidate();
}

// ---- Item state.
bool TCustomXPListBox::GetSelected(int i) const {
  const TXPListItem* item = items_->Item(i);
  return item && item->Selected();
}

void TCustomXPListBox::SetSelected(int i, bool v) {
  TXPListItem* item = items_->Item(i);
  if (!item || item->Selected() == v) return;
  item->SetSelected(v);
  if (multiSelect_) RepaintItem(i);
}

TCheckBoxState TCustomXPListBox::GetState(int i) const {
  const TXPListItem* item = items_->Item(i);
  return item ? item->State() : cbUnchecked;
}

void TCustomXPListBox::SetState(int i, TCheckBoxState v) {
  TXPListItem* item = items_->Item(i);
  if (!item || item->State() == v) return;
  item->SetState(v);
  RepaintCheck(i);
  if (useCheckBoxes_) DoClickCheck();
}

void TCustomXPListBox::DoClickCheck() {
  if (OnClickCheck) OnClickCheck(this);
}

void TCustomXPListBox::SelectionChanged() {
  if (OnSelectionChanged) OnSelectionChanged(this);
}

void TCustomXPListBox::ClearSelection() {
  if (!multiSelect_) return SetItemIndex(-1);
  for (int i = 0; i < Count(); ++i) SetSelected(i, false);
}

void TCustomXPListBox::SelectOnlyCurrent() {
  for (int i = 0; i < Count(); ++i) items_->Item(i)->SetSelected(i == itemIndex_);
  Invalidate();
}

void TCustomXPListBox::SelectRange(int from, int to, bool value) {
  // Takes the ends in either order and includes both; indexes outside the list fall out in
  // SetSelected.
  for (int i = std::min(from, to); i <= std::max(from, to); ++i) SetSelected(i, value);
}

void TCustomXPListBox::InvertRange(int from, int to) {
  for (int i = std::min(from, to); i <= std::max(from, to); ++i) SetSelected(i, !GetSelected(i));
}

TCheckBoxState TCustomXPListBox::CycledState(TCheckBoxState s) const {
  // With AllowGrayed the round is unchecked, grayed, checked, unchecked. Without it a box that is
  // grayed goes to checked and clicks do not bring the grayed state back.
  switch (s) {
    case cbChecked: return cbUnchecked;
    case cbGrayed: return cbChecked;
    default: return AllowGrayed ? cbGrayed : cbChecked;
  }
}

// ---- Layout.
int TCustomXPListBox::GetFontHeight() {
  HDC dc = Canvas()->Handle();
  SelectObject(dc, Canvas()->Font()->Handle());
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  return int(metrics.tmHeight);
}

void TCustomXPListBox::GetCheckSize(const TRect& r, int themedState, SIZE& size) {
  size = {kListCheckCell, kListCheckCell};
  if (GetXPLookLevel() != 2) return;
  const TRect bounds = r;
  ThemeServices().GetPartSize(
      TThemeServices::GetElementDetails(TThemedElement::teButton, kListCheckBoxPart, themedState), TS_TRUE, size,
      &bounds);
}

int TCustomXPListBox::GetCheckWidth() {
  if (!useCheckBoxes_) return 0;
  SIZE size{};
  GetCheckSize(Rect(0, 0, kListCheckCell, kListCheckCell), 1, size);
  // Two pixels more than the box, which is drawn one pixel in: 13 gives a cell of 15.
  return int(size.cx) + 2;
}

void TCustomXPListBox::RecalcItemHeight() {
  // An owner-drawn list starts from itemHeight_, a check box 13 high asks for 16, and a standard
  // row is at least as high as the font. The font is measured only once there is a window, so
  // CreateWnd calls this again.
  int h = 1;
  if (style_ == lbOwnerDrawFixed) h = itemHeight_;
  else if (useCheckBoxes_) {
    if (GetXPLookLevel() != 0) {
      SIZE size{};
      GetCheckSize(Rect(0, 0, kListCheckCell, kListCheckCell), 1, size);
      h = int(size.cy) + 3;
    } else {
      TPoint size;
      GetCheckBoxSize(size);
      h = size.y;
    }
  }
  AdjustItemHeight(h);
  if (HandleAllocated()) {
    Canvas()->Font()->Assign(Font());
    if (style_ == lbStandard) h = std::max(h, GetFontHeight());
  }
  // At least 1, as the layout divides by it.
  rowHeight_ = std::max(1, h);
  if (HandleAllocated()) UpdatePageRows();
}

void TCustomXPListBox::UpdatePageRows() {
  // Only whole rows count: 97 pixels at 16 per row are 6. Three columns of 6 make a page of 18.
  // Outside multi-column mode rowsPerColumn_ is 0, so code that divides by it must guard against
  // that.
  const int rows = std::max(1, itemsHeight_ / rowHeight_);
  if (MultiColumn()) {
    rowsPerColumn_ = rows;
    pageRows_ = int(columns_) * rows;
  } else {
    rowsPerColumn_ = 0;
    pageRows_ = rows;
  }
  UpdateVerticalBar();
}

void TCustomXPListBox::UpdateItemsWidth() {
  itemsWidth_ = ClientRect().right - (vertBar_->Visible() ? vertBar_->Width() : 0);
}

void TCustomXPListBox::UpdateItemsHeight() {
  itemsHeight_ = ClientRect().bottom - (strip_->Visible() ? strip_->Height() : 0);
  UpdatePageRows();
}

int TCustomXPListBox::ColumnWidth() const {
  // Never 0: a list narrower than its column count still hit-tests.
  if (MultiColumn()) return std::max(1, itemsWidth_ / int(columns_));
  return std::max(contentWidth_, itemsWidth_);
}

int TCustomXPListBox::ItemColumns() const {
  const int r = std::max(1, rowsPerColumn_);
  // 13 items at 6 rows need (13 - 1) / 6 + 1 = 3 columns, the last one partly filled.
  return Count() > 0 ? (Count() - 1) / r + 1 : 0;
}

int TCustomXPListBox::GetItemTextWidth(int i) {
  const std::u16string text = Utf8ToWide(items_->Strings(i));
  RECT r{0, 0, 0, 0};
  HDC dc = Canvas()->Handle();
  SelectObject(dc, Canvas()->Font()->Handle());
  // DT_NOPREFIX measures an ampersand as a character, just as DrawStandardItem shows it.
  DrawTextW(dc, text.data(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return int(r.right - r.left);
}

void TCustomXPListBox::UpdateContentWidth() {
  if (!HandleAllocated()) return;
  if (MultiColumn()) contentWidth_ = ColumnWidth();
  else {
    Canvas()->Font()->Assign(Font());
    int widest = 0;
    for (int i = 0; i < Count(); ++i)
      if (!items_->Strings(i).empty()) widest = std::max(widest, GetItemTextWidth(i));
    // Adds 4 pixels around the widest text, which is drawn 2 in from the left, and the check cell.
    // The lines are measured anew on each call, so the cost grows with the list.
    contentWidth_ = widest + 4 + (useCheckBoxes_ ? GetCheckWidth() : 0);
  }
  UpdateHorizontalBar();
}

void TCustomXPListBox::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  // Width and height come first because the bars are chosen by comparing with them. Showing one
  // bar takes room from the other, so the two bar updates call back into the size updates; that
  // ends as soon as neither bar's visibility changes.
  UpdateItemsWidth();
  UpdateItemsHeight();
  UpdateContentWidth();
  UpdateVerticalBar();
}

void TCustomXPListBox::UpdateVerticalBar() {
  if (!HandleAllocated()) return;
  bool show = false;
  if (!MultiColumn()) switch (scrollBars_) {
      case pssVertical:
      case pssBoth: show = true; break;
      case pssAuto:
      case pssAutoVertical: show = Count() > pageRows_; break;
      default: break;
    }
  if (show != vertBar_->Visible()) {
    vertBar_->SetVisible(show);
    corner_->SetVisible(show);
    UpdateItemsWidth();
    UpdateContentWidth();
  }
  if (MultiColumn() || Count() == 0) return;
  const int page = std::min(Count() - 1, pageRows_);
  vertBar_->SetParams(topIndex_, 0, Count() - 1);
  vertBar_->SetPageSize(page);
  vertBar_->SetParams(topIndex_, 0, Count() - 1);
  // At least a row: with one row showing, page - 1 would stand still or go back.
  vertBar_->LargeChange = int16_t(std::max(1, page - 1));
}

void TCustomXPListBox::UpdateHorizontalBar() {
  if (!HandleAllocated()) return;
  const bool needed = MultiColumn() ? ItemColumns() > int(columns_) : contentWidth_ > itemsWidth_;
  bool show = false;
  switch (scrollBars_) {
    case pssHorizontal:
    case pssBoth: show = true; break;
    case pssAuto:
    case pssAutoHorizontal: show = needed; break;
    default: break;
  }
  if (show != horzBar_->Visible() || show != strip_->Visible()) {
    horzBar_->SetVisible(show);
    strip_->SetVisible(show);
    // Without the bar the user could not scroll back, so a hidden bar means no offset.
    if (!show) horzOffset_ = 0;
    UpdateItemsHeight();
  }
  if (MultiColumn()) {
    if (Count() == 0) return;
    const int columns = ItemColumns(), page = std::min(int(columns_), Count() - 1);
    horzBar_->SetParams(topIndex_ / std::max(1, rowsPerColumn_), 0, columns - 1);
    horzBar_->SetPageSize(page);
    horzBar_->SetParams(topIndex_ / std::max(1, rowsPerColumn_), 0, columns - 1);
    horzBar_->LargeChange = int16_t(std::max(1, page - 1));
    return;
  }
  if (contentWidth_ == 0) {
    horzBar_->SetPageSize(0);
    return;
  }
  horzBar_->SetParams(horzOffset_, 0, contentWidth_ - 1);
  horzBar_->SetPageSize(std::min(contentWidth_ - 1, itemsWidth_));
  horzBar_->SetParams(horzOffset_, 0, contentWidth_ - 1);
}

void TCustomXPListBox::UpdateScrollPositions() {
  if (!HandleAllocated() || Count() == 0) return;
  if (MultiColumn()) horzBar_->SetParams(topIndex_ / std::max(1, rowsPerColumn_), horzBar_->Min(), horzBar_->Max());
  else {
    vertBar_->SetParams(topIndex_, vertBar_->Min(), vertBar_->Max());
    horzBar_->SetParams(horzOffset_, horzBar_->Min(), horzBar_->Max());
  }
}

TPoint TCustomXPListBox::ItemOrigin(int i) const {
  // r counts from the top item. In columns of 6 rows, 50 wide and 16 per row, the item 14 after
  // the top is in column 2, row 2, at (100, 32).
  const int r = i - topIndex_, rows = std::max(1, rowsPerColumn_);
  if (MultiColumn()) return {ColumnWidth() * (r / rows), (r % rows) * rowHeight_};
  return {-horzOffset_, r * rowHeight_};
}

TRect TCustomXPListBox::GetItemRect(int i) const {
  if (!Valid(i)) return Rect(0, 0, 0, 0);
  const TPoint o = ItemOrigin(i);
  const int check = const_cast<TCustomXPListBox*>(this)->GetCheckWidth();
  return Rect(o.x + check, o.y, o.x + ColumnWidth(), o.y + rowHeight_);
}

TRect TCustomXPListBox::GetCheckRect(int i) const {
  if (!Valid(i)) return Rect(0, 0, 0, 0);
  const TPoint o = ItemOrigin(i);
  return Rect(o.x, o.y, o.x + const_cast<TCustomXPListBox*>(this)->GetCheckWidth(), o.y + rowHeight_);
}

int TCustomXPListBox::ItemAtPos(TPoint p, bool unbounded) const {
  if (MultiColumn()) {
    const int rows = std::max(1, rowsPerColumn_);
    if (p.y < 0) return topIndex_ - 1;
    if (!unbounded && p.y >= rows * rowHeight_) return topIndex_ + rows * int(columns_);
    // The reverse of ItemOrigin: (120, 40) with columns 50 wide, 6 rows and 16 per row is 2 * 6 +
    // 2 = 14 after the top. The answer can lie past the last item, so callers test it with Valid
    // or let SetItemIndex clamp it.
    return (p.x / ColumnWidth()) * rows + p.y / rowHeight_ + topIndex_;
  }
  if (!unbounded && p.y < 0) return topIndex_ - 1;
  // One row more than the page is accepted, for the row that shows only in part at the bottom.
  // Below that, or below the last line, the answer is -1.
  if (!unbounded && p.y >= std::min(Count() - topIndex_, pageRows_ + 1) * rowHeight_) return -1;
  return p.y / rowHeight_ + topIndex_;
}

bool TCustomXPListBox::OnCheckCell(TPoint p) const {
  if (!useCheckBoxes_) return false;
  const int check = const_cast<TCustomXPListBox*>(this)->GetCheckWidth();
  // Each column has its own check cell, so the remainder counts. A single list scrolled by 10
  // shows only 5 pixels of a 15 pixel cell.
  if (MultiColumn()) return p.x >= 0 && p.x % ColumnWidth() < check;
  return p.x < check - horzOffset_;
}

// ---- Selection and scrolling.
void TCustomXPListBox::SetItemIndex(int v) {
  // While the button is down a negative index means the first item, so the current item does not
  // vanish in mid-drag.
  if (v < 0) v = mouseDown_ ? 0 : -1;
  if (v >= Count()) v = Count() - 1;
  const int old = itemIndex_;
  if (v != old) {
    // Single selection follows the current item; in a multiple-selection list the callers mark the
    // lines themselves.
    if (!multiSelect_) {
      if (TXPListItem* item = items_->Item(old)) item->SetSelected(false);
      if (TXPListItem* item = items_->Item(v)) item->SetSelected(true);
    }
    itemIndex_ = v;
    if (v == -1) {
      RepaintItem(old);
      UpdateScrollPositions();
    } else if (v >= topIndex_ && v < topIndex_ + pageRows_) {
      RepaintItem(old);
      RepaintItem(v);
      UpdateScrollPositions();
    } else if (silent_) {
      // A press on the partly shown bottom row must not scroll the list under the mouse, so only
      // repainting is done.
      RepaintFrom(old < 0 ? v : std::min(old, v));
    } else if (v < topIndex_ || MultiColumn()) {
      SetTopIndex(v);
    } else {
      // Scrolls just enough to make the item the last full row: item 20 on a page of 6 gives a top
      // of 15.
      SetTopIndex(v - pageRows_ + 1);
    }
    if (v >= 0 && notifyLock_ == 0 && !silent_) Click();
  }
  // Good for one call only, even when the index did not change, so a caller sets it right before.
  silent_ = false;
}

void TCustomXPListBox::ClampItemIndexQuietly() {
  // Keeps its number: the next item (or the last) becomes current, unselected.
  itemIndex_ = std::min(itemIndex_, Count() - 1);
}

void TCustomXPListBox::SetTopIndex(int v) {
  if (MultiColumn()) {
    const int rows = rowsPerColumn_;
    // The top moves by whole columns. 13 items in columns of 6, with two columns on show, allow at
    // most 3 * 6 - 12 = 6, and a lower value is rounded down to the start of its column.
    const int most = std::max(0, ItemColumns() * std::max(1, rows) - pageRows_);
    v = std::min(v, most);
    if (rows > 0) v = v / rows * rows;
  } else {
    v = std::min(v, Count() - pageRows_);
  }
  v = std::max(v, 0);
  if (v == topIndex_) return;
  // Stored before the bars are told, so an OnChange of the bar that comes back here with the same
  // value finds it in place and returns.
  topIndex_ = v;
  UpdateScrollPositions();
  Invalidate();
}

void TCustomXPListBox::SetHorizontalOffset(int v) {
  v = MultiColumn() ? 0 : std::clamp(v, 0, std::max(0, contentWidth_ - itemsWidth_));
  if (v == horzOffset_) return;
  horzOffset_ = v;
  if (HandleAllocated()) horzBar_->SetParams(horzOffset_, horzBar_->Min(), horzBar_->Max());
  Invalidate();
}

int TCustomXPListBox::FindItemByPrefix(const std::string& prefix, bool shorten, int startAfter) const {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  auto starts = [&](const std::string& text, const std::string& p) {
    if (text.size() < p.size()) return false;
    for (size_t k = 0; k < p.size(); ++k)
      if (lower(text[k]) != lower(p[k])) return false;
    return true;
  };
  std::string p = prefix;
  const int n = Count();
  // Keeps both loops within the list; -1 starts at the first item, and an empty list leaves
  // nothing to search.
  startAfter = std::clamp(startAfter, -1, n - 1);
  while (!p.empty()) {
    for (int i = startAfter + 1; i < n; ++i)
      if (starts(items_->Strings(i), p)) return i;
    // Wraps round and ends with the start item itself, so for the same prefix that one is found
    // only when no other matches.
    for (int i = 0; i <= startAfter; ++i)
      if (starts(items_->Strings(i), p)) return i;
    if (!shorten) return -1;
    // With shorten set, bytes are dropped from the end until something fits: "bx" finds "Banana"
    // through "b" when no text starts with "bx".
    p.pop_back();
  }
  return -1;
}

// ---- Repainting.
void TCustomXPListBox::RepaintItem(int i) {
  if (!HandleAllocated() || !Valid(i)) return;
  const RECT r = GetItemRect(i);
  InvalidateRect(Handle(), &r, false);
}

void TCustomXPListBox::RepaintCheck(int i) {
  if (!HandleAllocated() || !Valid(i)) return;
  const RECT r = GetCheckRect(i);
  InvalidateRect(Handle(), &r, false);
}

void TCustomXPListBox::RepaintFrom(int i) {
  if (!HandleAllocated()) return;
  if (!Valid(i)) return Invalidate();
  const TPoint o = ItemOrigin(i);
  // Later lines flow on through the columns, so a multi-column list repaints the whole item area;
  // a single list repaints from this row down.
  const RECT r{MultiColumn() ? 0 : o.x, MultiColumn() ? 0 : o.y, itemsWidth_, itemsHeight_};
  InvalidateRect(Handle(), &r, false);
}

// ---- Painting.
void TCustomXPListBox::Paint() {
  PaintBackground();
  TRect items;
  GetItemsRect(items);
  items.right = items.left + itemsWidth_;
  items.bottom = items.top + itemsHeight_;
  HRGN saved = 0;
  // Rows can be wider than the item area and the last one can reach below it, so the clipping
  // keeps them off the bars.
  SaveAndClipRegion(Canvas()->Handle(), items, saved, false);
  const int last = topIndex_ + std::min(Count() - topIndex_, pageRows_);
  // The loop includes last, one past the page, for the row cut off at the bottom; DrawItem draws
  // nothing when there is no such line.
  for (int i = topIndex_; i <= last; ++i) DrawItem(i);
  RestoreClipRegion(Canvas()->Handle(), saved);
}

void TCustomXPListBox::PaintBackground() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Enabled() ? WindowColor() : LightColor());
  const int shown = MultiColumn() ? std::max(1, rowsPerColumn_) : pageRows_;
  const int v = std::min(Count() - topIndex_, shown);
  const int lastOnPage = topIndex_ + pageRows_;
  // Fills only what the rows leave open: 3 lines of 16 pixels on a longer page leave the area from
  // y = 48 down.
  if (MultiColumn() || Count() <= lastOnPage) c->FillRect(Rect(0, v * rowHeight_, itemsWidth_, itemsHeight_));
  if (MultiColumn()) {
    // Under the last visible item in its column, and right of that column.
    const int lastVisible = std::min(Count(), lastOnPage) - 1;
    if (lastVisible >= topIndex_) {
      const TPoint o = ItemOrigin(lastVisible);
      const int cw = ColumnWidth();
      c->FillRect(Rect(o.x, o.y + rowHeight_, o.x + cw, v * rowHeight_));
      c->FillRect(Rect(o.x + cw, 0, itemsWidth_, v * rowHeight_));
    } else {
      c->FillRect(Rect(0, 0, itemsWidth_, itemsHeight_));
    }
  }
  // A focused list without a current item still shows a focus rectangle, on the first row.
  if (Focused() && itemIndex_ < 0) DrawItem(-1);
}

void TCustomXPListBox::DrawItem(int i) {
  if (Valid(i)) {
    // OnDrawItem is used only in a single-column owner-drawn list at run time; the designer gets
    // the standard look.
    if (MultiColumn() || style_ == lbStandard || (ComponentState() & csDesigning)) DrawStandardItem(i);
    else DrawOwnerItem(i);
    return;
  }
  if (i < 0 && topIndex_ == 0) {
    const TPoint o = ItemOrigin(0);
    const RECT r{o.x + GetCheckWidth(), o.y, o.x + ColumnWidth(), o.y + rowHeight_};
    DrawFocusRect(Canvas()->Handle(), &r);
  }
}

void TCustomXPListBox::DrawStandardItem(int i) {
  TCanvas* c = Canvas();
  if (useCheckBoxes_) DrawCheckBox(i);
  TRect r = GetItemRect(i);
  const bool selected = GetSelected(i);
  TColor back, fore;
  if (Enabled()) {
    back = selected ? SelectionColor() : WindowColor();
    fore = selected ? SelectionTextColor() : Font()->Color();
  } else {
    back = selected ? ShadowColor() : LightColor();
    fore = selected ? LightColor() : ShadowColor();
  }
  c->Brush()->SetColor(back);
  c->FillRect(r);
  TRect text = r;
  text.left += 2;
  if (MultiColumn()) text.right -= 2;
  c->Font()->Assign(Font());
  const BYTE flags = BYTE(kTextNoPrefix | (SmoothDraw() ? kTextSmooth : 0));
  DrawXPText(c, text, Utf8ToWide(items_->Strings(i)), kEllipsisNone, flags, kAlignMiddle, kAlignLeft, fore, Font());
  if (Focused() && i == itemIndex_) {
    RECT focus = r;
    // A row is as wide as the longest text, so the focus rectangle is limited to the width of the
    // item area.
    focus.right = std::min<LONG>(focus.right, focus.left + itemsWidth_);
    c->Brush()->SetColor(back);
    SetTextColor(c->Handle(), ColorToRGB(fore));
    DrawFocusRect(c->Handle(), &focus);
  }
}

void TCustomXPListBox::DrawOwnerItem(int i) {
  if (!OnDrawItem) return;
  TOwnerDrawState state = 0;
  if (GetSelected(i)) state |= odSelected;
  if (!Enabled()) state |= odDisabled;
  if (GetState(i) == cbChecked) state |= odChecked;
  if (i == itemIndex_) state |= odFocused;
  if (i == hotIndex_) state |= odHotLight;
  const TPoint o = ItemOrigin(i);
  OnDrawItem(this, i, Rect(o.x, o.y, o.x + ColumnWidth(), o.y + rowHeight_), state);
}

void TCustomXPListBox::DrawCheckBox(int i) {
  TCanvas* c = Canvas();
  HDC dc = c->Handle();
  // An owner-drawn list leaves its check cells to OnDrawItem.
  if (style_ == lbOwnerDrawFixed && !MultiColumn() && !(ComponentState() & csDesigning)) return;
  const TRect cell = GetCheckRect(i);
  c->Brush()->SetColor(Enabled() ? WindowColor() : LightColor());
  c->FillRect(cell);
  if (!Valid(i)) return;
  const TCheckBoxState state = GetState(i);
  // Disabled wins over pressed and pressed over hot. Together with 4 per check state this picks
  // the image: checked and hot is 1 + 4 = 5, the sixth cell from the top.
  const int look = !Enabled() ? 3 : i == pressedCheck_ ? 2 : i == hotIndex_ ? 1 : 0;
  const int offset = state == cbChecked ? 1 : state == cbGrayed ? 2 : 0;
  const int level = GetXPLookLevel();
  if (level == 0) {
    TPoint size;
    GetCheckBoxSize(size);
    const int y = cell.top + (rowHeight_ - size.y) / 2;
    RECT r{cell.left + 1, y, cell.left + 1 + size.x, y + size.y};
    UINT flags = DFCS_BUTTONCHECK | DFCS_ADJUSTRECT;
    if (!Enabled() || state == cbGrayed) flags |= DFCS_INACTIVE;
    if (i == hotIndex_) flags |= DFCS_HOT;
    if (i == pressedCheck_) flags |= DFCS_PUSHED;
    if (state != cbUnchecked) flags |= DFCS_CHECKED;
    DrawFrameControl(dc, &r, DFC_BUTTON, flags);
  } else if (level == 1) {
    const int row = look + 4 * offset;
    const int x = cell.left + 1, y = cell.top + (rowHeight_ - kListCheckCell) / 2;
    const int saved = SaveDC(dc);
    GetCheckBoxImage()->DrawPart(dc, Rect(0, row * kListCheckCell, kListCheckCell, (row + 1) * kListCheckCell),
                                 Rect(x, y, x + kListCheckCell, y + kListCheckCell));
    RestoreDC(dc, saved);
  } else {
    // Theme states count from 1, so a checked and hot box is state 6 here.
    const int themed = 1 + look + 4 * offset;
    SIZE size{};
    GetCheckSize(cell, themed, size);
    const int x = cell.left + 1, y = cell.top + (rowHeight_ - int(size.cy)) / 2;
    ThemeServices().DrawElement(dc,
                                TThemeServices::GetElementDetails(TThemedElement::teButton, kListCheckBoxPart, themed),
                                Rect(x, y, x + int(size.cx), y + int(size.cy)));
  }
}

// ---- Mouse.
void TCustomXPListBox::SetHot(int i) {
  if (i == hotIndex_) return;
  const int old = hotIndex_;
  hotIndex_ = i;
  RepaintCheck(old);
  RepaintCheck(i);
}

void TCustomXPListBox::ButtonDown(TPoint p, TShiftState shift) {
  mouseDown_ = true;
  if (CanFocus() && !Focused()) SetFocus();
  const int hit = ItemAtPos(p, false);
  if (!Valid(hit)) return;
  if (OnCheckCell(p)) {
    // A press on the check cell does not move the current item and only shows the box pressed; the
    // state changes in ButtonUp.
    pressedCheck_ = hit;
    RepaintCheck(hit);
    return;
  }
  const bool withShift = shift & ssShift, withCtrl = (shift & ssCtrl) && !withShift;
  // SetItemIndex uses this up at once: it neither scrolls nor raises Click while the button goes
  // down.
  silent_ = true;
  SetItemIndex(hit);
  // Shift in a multiple selection keeps the old anchor, from which the range then reaches to the
  // pressed item.
  if (!(multiSelect_ && withShift)) anchor_ = itemIndex_;
  last_ = itemIndex_;
  if (withCtrl || (multiSelect_ && !ExtendedSelect)) {
    // In a multiple selection the line is flipped, and dragState_ holds the result for the lines a
    // drag then passes.
    dragState_ = multiSelect_ ? !GetSelected(itemIndex_) : true;
    SetSelected(itemIndex_, dragState_);
  } else {
    SelectOnlyCurrent();
    dragState_ = true;
    if (withShift) SelectRange(anchor_, itemIndex_, true);
  }
}

void TCustomXPListBox::DragStep(int i) {
  lastMouse_ = i;
  if (i < 0) return;
  if (i != last_) {
    if (!multiSelect_) SelectOnlyCurrent();
    else if (ExtendedSelect) {
      // Flips the stretch passed since the last step and then marks from the anchor again, so a
      // drag that turns back releases lines: with anchor 2 and last 5, moving to 3 flips 3 to 5
      // off and marks 2 to 3.
      InvertRange(last_, i);
      SelectRange(anchor_, i, dragState_);
    }
    last_ = i;
  }
  SetItemIndex(i);
}

void TCustomXPListBox::PointerMoved(TPoint p) {
  const TRect client = ClientRect();
  SetHot(XPListsIn(client, p) ? ItemAtPos(p, false) : -1);
  if (!mouseDown_) return;
  // A drag is put off from the press to a move with the button down, as WndProc holds back the
  // automatic one.
  if (DragMode == dmAutomatic) BeginDrag(false);
  auto over = [&](TWinControl* bar) { return bar->Visible() && XPListsIn(bar->BoundsRect(), p); };
  if (over(vertBar_) || over(strip_)) return;
  // The distance outside the box sets the pace: 60 pixels below gives a step every 75 ms, more
  // than 100 one every 25.
  const int d = p.y < client.top ? client.top - p.y : p.y >= client.bottom ? p.y - client.bottom + 1 : 0;
  autoScroll_->SetInterval(d > 100 ? 25 : d > 50 ? 75 : 300);
  autoScroll_->SetEnabled(d > 0);
  DragStep(ItemAtPos(p, false));
}

void TCustomXPListBox::ButtonUp(TPoint p) {
  mouseDown_ = false;
  const int pressed = pressedCheck_;
  pressedCheck_ = -1;
  RepaintCheck(pressed);
  const int hit = ItemAtPos(p, false);
  if (Valid(hit) && OnCheckCell(p)) SetState(hit, CycledState(GetState(hit)));
  autoScroll_->SetEnabled(false);
}

void TCustomXPListBox::Wheel(TMessage& m) {
  m.Result = 1;
  // A full notch is 120, and smaller movements count as none. Turning forward is positive and
  // lowers the top index.
  const int notches = int(int16_t(HIWORD(m.WParam))) / kListWheelDelta;
  if (notches == 0) return;
  int lines = 3;
  if (LOWORD(m.WParam) == MK_CONTROL) lines = pageRows_ - 1;
  else if (MultiColumn()) lines = 1;
  else {
    UINT system = 3;
    if (SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &system, 0)) lines = int(system);
  }
  // One line becomes one whole column here, since the top moves by columns.
  if (MultiColumn()) lines *= std::max(1, rowsPerColumn_);
  SetTopIndex(topIndex_ - notches * lines);
  const TPoint p = ScreenToClient(XPListsPointOf(m.LParam));
  // The rows may have moved under a mouse that stood still, so the item below it is worked out
  // anew.
  lastMouse_ = ItemAtPos(p, false);
  SetHot(XPListsIn(ClientRect(), p) ? lastMouse_ : -1);
}

// ---- Keys.
void TCustomXPListBox::KeyDown(WORD& key, TShiftState shift) {
  TXPCustomControl::KeyDown(key, shift);
  if (key == 0) return;
  // Holds back the Click of SetItemIndex until the ranges below are marked; both ways out of the
  // method have to lower the lock again.
  if (multiSelect_) ++notifyLock_;
  const int rows = rowsPerColumn_;
  bool handled = true;
  switch (key) {
    case VK_SPACE:
      if (useCheckBoxes_) SetChecked(itemIndex_, !GetChecked(itemIndex_));
      if (!ExtendedSelect) SetSelected(itemIndex_, !GetSelected(itemIndex_));
      break;
    case VK_PRIOR: SetItemIndex(std::max(itemIndex_ - (pageRows_ - 1), 0)); break;
    case VK_NEXT: SetItemIndex(itemIndex_ + pageRows_ - 1); break;
    case VK_END: SetItemIndex(Count() - 1); break;
    case VK_HOME: SetItemIndex(0); break;
    // rows is 0 outside multi-column mode, so left and right keep the current item there.
    case VK_LEFT: SetItemIndex(std::max(itemIndex_ - rows, 0)); break;
    case VK_UP: SetItemIndex(std::max(itemIndex_ - 1, 0)); break;
    case VK_RIGHT: SetItemIndex(itemIndex_ + rows); break;
    case VK_DOWN: SetItemIndex(itemIndex_ + 1); break;
    default: handled = false; break;
  }
  if (!handled) {
    if (multiSelect_) --notifyLock_;
    return;
  }
  if (multiSelect_ && (shift & ssShift) && ExtendedSelect) {
    SelectRange(last_, itemIndex_, false);
    SelectRange(anchor_, itemIndex_, true);
  } else {
    if (ExtendedSelect) SelectOnlyCurrent();
    anchor_ = itemIndex_;
  }
  last_ = itemIndex_;
  if (multiSelect_) {
    --notifyLock_;
    if (itemIndex_ >= 0 && notifyLock_ == 0 && !silent_) Click();
  }
}

void TCustomXPListBox::KeyPress(char& key) {
  TXPCustomControl::KeyPress(key);
  if (!AutoComplete || key == 0) return;
  const DWORD now = GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps round to 0.
  if (now - lastKeyTime_ >= AutoCompleteDelay) search_.clear();
  lastKeyTime_ = now;
  if (key == '\b') {
    // A character of several bytes goes as a whole.
    while (!search_.empty() && (uint8_t(search_.back()) & 0xC0) == 0x80) search_.pop_back();
    if (!search_.empty()) search_.pop_back();
  } else {
    search_ += key;
  }
  // An emptied search goes to the first item. Otherwise the search starts after the current item,
  // so the same letter typed again after the delay moves on to the next match.
  if (search_.empty()) {
    SetItemIndex(0);
    Click();
  } else if (const int found = FindItemByPrefix(search_, true, itemIndex_); found >= 0) {
    if (multiSelect_) ClearSelection();
    SetItemIndex(found);
    anchor_ = itemIndex_;
    if (multiSelect_) SetSelected(itemIndex_, true);
    Click();
  }
  // A key used for the search goes no further; Backspace, Enter and Escape are left for others.
  if (key != '\b' && key != '\r' && key != 27) key = 0;
}

// ---- Text.
std::string TCustomXPListBox::GetText() const {
  return Valid(itemIndex_) ? items_->Strings(itemIndex_) : std::string();
}

void TCustomXPListBox::SetText(const std::string& v) { SetItemIndex(items_->IndexOf(v)); }

void TCustomXPListBox::DoStartDrag(TDragObject*& dragObject) {
  // A drag and drop takes the mouse over, so selecting by dragging and its timer end here.
  mouseDown_ = false;
  autoScroll_->SetEnabled(false);
  TXPCustomControl::DoStartDrag(dragObject);
}

// ---- Messages.
void TCustomXPListBox::WndProc(TMessage& m) {
  const bool press = m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONDBLCLK;
  if (!press || DragMode != dmAutomatic || (ComponentState() & csDesigning) || Dragging())
    return TXPCustomControl::WndProc(m);
  // The class library's handling without its drag at once: it still takes
  // the mouse and passes presses on child controls to them.
  DragMode = dmManual;
  try {
    TXPCustomControl::WndProc(m);
  } catch (...) {
    // DragMode must come back on an exception too, or later presses would no longer lead to a
    // drag.
    DragMode = dmAutomatic;
    throw;
  }
  DragMode = dmAutomatic;
}

void TCustomXPListBox::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      TXPCustomControl::Dispatch(m);
      ButtonDown(XPListsPointOf(m.LParam), TShiftState((m.WParam & MK_SHIFT ? unsigned(ssShift) : 0u) |
                                                       (m.WParam & MK_CONTROL ? unsigned(ssCtrl) : 0u)));
      return;
    case WM_MOUSEMOVE:
      TXPCustomControl::Dispatch(m);
      PointerMoved(XPListsPointOf(m.LParam));
      return;
    case WM_LBUTTONUP:
      // Runs before the base, so that the check state is settled when the base handles the
      // release; presses and moves go the other way round.
      ButtonUp(XPListsPointOf(m.LParam));
      TXPCustomControl::Dispatch(m);
      return;
    case CM_MOUSELEAVE:
      TXPCustomControl::Dispatch(m);
      SetHot(-1);
      lastMouse_ = -1;
      return;
    case WM_MOUSEWHEEL: return Wheel(m);
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_GETTEXTLENGTH: m.Result = LRESULT(GetText().size()); return;
    case WM_GETTEXT: {
      const std::string text = GetText();
      const size_t room = size_t(m.WParam);
      char* buffer = reinterpret_cast<char*>(m.LParam);
      if (!buffer || room == 0) {
        m.Result = 0;
        return;
      }
      // One byte is kept for the ending zero: "Apple" into a buffer of 4 gives "App" and the
      // answer 3.
      const size_t n = std::min(text.size(), room - 1);
      std::memcpy(buffer, text.data(), n);
      buffer[n] = 0;
      m.Result = LRESULT(n);
      return;
    }
    case WM_SETTEXT:
      // Makes the line with this text current instead of storing a text; when no line matches,
      // IndexOf answers -1.
      SetItemIndex(items_->IndexOf(m.LParam ? reinterpret_cast<const char*>(m.LParam) : ""));
      m.Result = 1;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TXPCustomControl::Dispatch(m);
      RepaintItem(itemIndex_);
      // Without a current item the focus rectangle is on the first row, which RepaintItem(-1)
      // would not touch.
      if (itemIndex_ < 0) Invalidate();
      if (HandleAllocated()) Update();
      return;
    case CM_ENABLEDCHANGED:
      TXPCustomControl::Dispatch(m);
      vertBar_->SetEnabled(Enabled());
      horzBar_->SetEnabled(Enabled());
      Invalidate();
      return;
    case CM_FONTCHANGED:
      TXPCustomControl::Dispatch(m);
      RecalcItemHeight();
      UpdateScrollBars();
      Invalidate();
      return;
    case WM_SIZE:
      TXPCustomControl::Dispatch(m);
      RecalcItemHeight();
      UpdateScrollBars();
      return;
    case WM_NCCALCSIZE: return AdjustNonClientRect(m);
    case WM_NCPAINT:
      if (PaintBorder()) {
        m.Result = 0;
        return;
      }
      break;
  }
  TXPCustomControl::Dispatch(m);
}

// ---- Forms and scripts.
namespace {
TCustomXPListBox* XPListsAs(TPersistent* p) { return dynamic_cast<TCustomXPListBox*>(p); }
bool XPListsFindRow(TControl* control, const std::string& item, RECT& rect, std::string& error) {
  auto* list = dynamic_cast<TCustomXPListBox*>(control);
  std::vector<std::string> texts;
  for (int i = 0; i < list->Count(); ++i) texts.push_back(list->Items()->Strings(i));
  // "box:ITEM" is the item's check cell.
  const bool box = item.rfind("box:", 0) == 0 && ScriptItemIndex(texts, item) < 0;
  // An item whose own text begins with "box:" was looked for first and wins over the prefix.
  const std::string name = box ? item.substr(4) : item;
  const int i = ScriptItemIndex(texts, name);
  if (i < 0) return error = "no item \"" + name + "\"", false;
  if (box && !list->UseCheckBoxes()) return error = "the list has no check boxes", false;
  const TRect row = box ? list->GetCheckRect(i) : list->GetItemRect(i);
  const TRect client = list->ClientRect();
  // The rectangles are in client coordinates. An item partly in view still counts; only one wholly
  // outside the item area is refused.
  if (i < list->TopIndex() || row.top >= list->ItemsHeight() || row.right <= 0 || row.left >= client.right)
    return error = "the item \"" + item + "\" is not on show", false;
  rect = row;
  return true;
}
}  // namespace

constexpr TPublishedIdent kXPListsBorderStyles[] = {{"bsNone", bsNone}, {"bsSingle", bsSingle}};
constexpr TPublishedIdent kXPListsScrollStyles[] = {{"pssNone", pssNone},
                                                    {"pssHorizontal", pssHorizontal},
                                                    {"pssVertical", pssVertical},
                                                    {"pssBoth", pssBoth},
                                                    {"pssAuto", pssAuto},
                                                    {"pssAutoHorizontal", pssAutoHorizontal},
                                                    {"pssAutoVertical", pssAutoVertical}};
constexpr TPublishedIdent kXPListsStyles[] = {{"lbStandard", lbStandard}, {"lbOwnerDrawFixed", lbOwnerDrawFixed}};

void RegisterXPListsFormClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentClass("TXPListBox", [](TComponent* owner) { return new TXPListBox(owner); });
  using L = TCustomXPListBox;
  using P = TPersistent*;
  // The first list holds the stored properties with their defaults, the second the Items object
  // and the event readers, and the third values that are only read, as text.
  RegisterPropertyTable(PublishedFieldTable(
      IsInstanceOf<TCustomXPListBox>,
      {BoolField<&L::AllowGrayed>("AllowGrayed").Default("False"),
       BoolField<&L::AlphaNumericSorting, &L::SetAlphaNumericSorting>("AlphaNumericSorting").Default("True"),
       BoolField<&L::AutoComplete>("AutoComplete").Default("True"),
       IntField<&L::AutoCompleteDelay>("AutoCompleteDelay").Default("500"),
       IdentField<kXPListsBorderStyles, &L::BorderStyle, &L::SetBorderStyle>("BorderStyle").Default("bsSingle"),
       IntField<&L::Columns, &L::SetColumns>("Columns").Default("0"),
       BoolField<&L::ExtendedSelect>("ExtendedSelect").Default("True"),
       IntField<&L::ItemHeight, &L::SetItemHeight>("ItemHeight").Default("16"),
       BoolField<&L::MultiSelect, &L::SetMultiSelect>("MultiSelect").Default("False"),
       IdentField<kXPListsScrollStyles, &L::ScrollBars, &L::SetScrollBars>("ScrollBars").Default("pssAuto"),
       BoolField<&L::Sorted, &L::SetSorted>("Sorted").Default("False"),
       IdentField<kXPListsStyles, &L::Style, &L::SetStyle>("Style").Default("lbStandard"),
       BoolField<&L::UseCheckBoxes, &L::SetUseCheckBoxes>("UseCheckBoxes").Default("False")},
      {{"Items", nullptr, [](P p) -> P { return XPListsAs(p)->Items(); }},
       {"OnClickCheck", [](P p, TReader& r) { XPListsAs(p)->OnClickCheck = r.ReadMethod<TNotifyEvent>(); }},
       {"OnDrawItem", [](P p, TReader& r) { XPListsAs(p)->OnDrawItem = r.ReadMethod<TDrawItemEvent>(); }},
       {"OnSelectionChanged",
        [](P p, TReader& r) { XPListsAs(p)->OnSelectionChanged = r.ReadMethod<TNotifyEvent>(); }}},
      {{"ItemIndex", [](P p) { return IntToStr(XPListsAs(p)->ItemIndex()); }},
       {"TopIndex", [](P p) { return IntToStr(XPListsAs(p)->TopIndex()); }},
       {"Count", [](P p) { return IntToStr(XPListsAs(p)->Count()); }}}));
  RegisterScriptItems({IsInstanceOf<TCustomXPListBox>, false, XPListsFindRow});
}
