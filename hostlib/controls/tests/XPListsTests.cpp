// The list box: its items and their records, selection by code, mouse and
// keys, check cells, incremental search on the virtual clock, columns and
// the wheel, the scroll bars it shows, its text, and its faces at each look.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>
#include "ControlsTestSupport.h"
#include "Forms.h"
#include "StdCtrls.h"
#include "WinClock.h"
#include "WinInject.h"
#include "WinWindows.h"
#include "XPLists.h"

namespace xp_lists_tests {
namespace {
// The tests call this after injecting input, before they look at what the list made of it.
void Pump() { Application().ProcessMessages(); }

// A list of 10 items ("Item 0" ...) showing about 4 rows, on a shown form.
struct TListForm {
  // The form owns the list, so deleting the form in the destructor frees both.
  TForm* form = new TForm(nullptr);
  TXPListBox* list = new TXPListBox(form);
  int clicks = 0, clickChecks = 0;
  explicit TListForm(int items = 10, int rows = 4) {
    // Virtual time, started at 10000 ms, lets Wait pass scroll ticks and typing pauses without a
    // real delay.
    UseVirtualClock(true, 10000);
    form->SetClientSize(360, 300);
    list->SetParent(form);
    list->SetBounds(10, 10, 150, 80);
    // The handlers are set before the items are added, so a click fired by the filling would be
    // counted.
    list->OnClick = [this](TObject*) { ++clicks; };
    list->OnClickCheck = [this](TObject*) { ++clickChecks; };
    form->Show();
    Pump();
    // Fitted while the list is still empty, so GetRowHeight(0) has to answer without an item 0.
    FitRows(rows);
    for (int i = 0; i < items; ++i) list->Items()->Add("Item " + std::to_string(i));
    Pump();
  }
  ~TListForm() {
    // The form goes first, while the clock is still virtual. Then the injected input is dropped
    // and the real clock comes back, so that the next test starts afresh.
    delete form;
    ClearInjected();
    UseVirtualClock(false);
  }
  // The list's height set so that exactly rows rows fit.
  // (and, when it shows, the horizontal bar under them).
  void FitRows(int rows) {
    // Height less client height is the frame at top and bottom together. With rows of 13 pixels, a
    // frame of 4 and no strip, four rows need 4 * 13 + 4 = 56.
    const int frame = list->Height() - list->ClientHeight();
    const int strip = list->BottomStrip()->Visible() ? list->BottomStrip()->Height() : 0;
    list->SetHeight(rows * list->GetRowHeight(0) + frame + strip);
    Pump();
  }
  void SetItems(std::initializer_list<const char*> texts) {
    // Batched, so the list box sees one change. With nothing selected before, it ends with item 0
    // selected.
    list->Items()->BeginUpdate();
    list->Items()->Clear();
    for (const char* t : texts) list->Items()->Add(t);
    list->Items()->EndUpdate();
    Pump();
  }
  // The middle of an item's text cell.
  TPoint At(int i) {
    const TRect r = list->GetItemRect(i);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Click(TPoint p, DWORD modifiers = 0) {
    // InjectClick takes no modifiers, so the keys themselves are held down around it and let go
    // afterwards. MK_SHIFT and MK_CONTROL may be combined. The press, click and release are all
    // injected before the one Pump.
    for (int key : {VK_SHIFT, VK_CONTROL})
      if (modifiers & (key == VK_SHIFT ? MK_SHIFT : MK_CONTROL)) InjectKey(key, true);
    InjectClick(list->Handle(), p.x, p.y);
    for (int key : {VK_SHIFT, VK_CONTROL})
      if (modifiers & (key == VK_SHIFT ? MK_SHIFT : MK_CONTROL)) InjectKey(key, false);
    Pump();
  }
  void Type(const char* text) {
    InjectText(text);
    Pump();
  }
  void Wait(uint64_t ms) {
    // The clock moves first, so that Pump finds the timers already due.
    InjectAdvanceClock(ms);
    Pump();
  }
  // Answers indexes in ascending order, whatever the order in which the items were selected.
  std::vector<int> SelectedItems() {
    std::vector<int> out;
    for (int i = 0; i < list->Count(); ++i)
      if (list->GetSelected(i)) out.push_back(i);
    return out;
  }
};

// Counts its deaths: the list must never free what a caller attached.
struct TCountedObject : TObject {
  explicit TCountedObject(int& deaths) : deaths_(deaths) {}
  ~TCountedObject() override { ++deaths_; }
  // The counter belongs to the test and must outlive the object, whose destructor writes to it.
  int& deaths_;
};
}  // namespace

TEST(XPListBox, AListWithNothingSelectedSelectsItsFirstItemWithoutOnClick) {
  const struct {
    const char* how;
    void (*fill)(TXPListBox*);
  } cases[] = {
      {"Add", [](TXPListBox* l) { l->Items()->Add("one"), l->Items()->Add("two"); }},
      {"Items assigned",
       [](TXPListBox* l) {
         TStringList source;
         source.Add("one"), source.Add("two");
         l->SetItems(&source);
       }},
      {"an update ended",
       [](TXPListBox* l) {
         l->Items()->BeginUpdate();
         l->Items()->Add("one"), l->Items()->Add("two");
         EXPECT_EQ(l->ItemIndex(), -1) << "nothing reaches the list box while updating";
         l->Items()->EndUpdate();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Starts from an empty list, so the selection found below comes from this case's way of
    // filling.
    TListForm f(0);
    c.fill(f.list);
    EXPECT_EQ(f.list->ItemIndex(), 0);
    EXPECT_TRUE(f.list->GetSelected(0));
    EXPECT_EQ(f.clicks, 0);
  }
}

TEST(XPListBox, SetItemIndexClampsAndDuringAPressNoneMeansTheFirst) {
  TListForm f;
  // Filling has selected item 0, so this is a change and fires OnClick, though it comes from code.
  f.list->SetItemIndex(3);
  EXPECT_EQ(f.clicks, 1);
  EXPECT_EQ(f.SelectedItems(), std::vector<int>{3});
  f.list->SetItemIndex(3);
  EXPECT_EQ(f.clicks, 1) << "no change, no click";
  f.list->SetItemIndex(99);
  EXPECT_EQ(f.list->ItemIndex(), 9);
  // With four rows showing, item 9 is the last row when the top one is 9 - 3 = 6.
  EXPECT_EQ(f.list->TopIndex(), 6) << "scrolled so that it is the last row";
  f.list->SetItemIndex(-1);
  EXPECT_EQ(f.list->ItemIndex(), -1);
  EXPECT_TRUE(f.SelectedItems().empty());

  // The list was scrolled to item 6. Item 2 must be in view again before the mouse can be put on
  // it.
  f.list->SetTopIndex(0);
  const TPoint p = f.At(2);
  InjectMouseMove(f.list->Handle(), p.x, p.y);
  InjectButton(VK_LBUTTON, true);
  Pump();
  EXPECT_EQ(f.list->ItemIndex(), 2);
  // With the button held, -1 is taken as 0, so the list keeps a current item. After the release
  // below, the same call clears the selection.
  f.list->SetItemIndex(-1);
  EXPECT_EQ(f.list->ItemIndex(), 0) << "held down in the list";
  InjectButton(VK_LBUTTON, false);
  Pump();
  f.list->SetItemIndex(-1);
  EXPECT_EQ(f.list->ItemIndex(), -1);
}

TEST(XPListBox, APressSelectsSilentlyAndTheReleaseClicks) {
  TListForm f;
  f.list->SetItemIndex(0);
  // Item 0 was already selected by the filling. The reset makes the counts below those of the
  // mouse alone.
  f.clicks = 0;
  const TPoint p = f.At(2);
  InjectMouseMove(f.list->Handle(), p.x, p.y);
  InjectButton(VK_LBUTTON, true);
  Pump();
  EXPECT_EQ(f.list->ItemIndex(), 2);
  EXPECT_EQ(f.clicks, 0);
  InjectButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(f.clicks, 1);
  // Below the last item: the selection stays; the keys still scroll and click.
  f.SetItems({"a", "b"});
  f.list->SetItemIndex(1);
  f.clicks = 0;
  // Two items leave two of the four rows empty, and this point lies in the last of them.
  f.Click({20, f.list->ClientHeight() - 2});
  EXPECT_EQ(f.list->ItemIndex(), 1);
  InjectKeyStroke(VK_UP);
  Pump();
  EXPECT_EQ(f.list->ItemIndex(), 0);
  // One click comes from the mouse release below the items, the other from the Up key.
  EXPECT_EQ(f.clicks, 2);
}

TEST(XPListBox, DraggingBelowTheListSelectsOnAndScrollsOnTheTimer) {
  TListForm f;
  // With several items selectable, a drag selects the range from the pressed item, here item 1, to
  // the one under the pointer.
  f.list->SetMultiSelect(true);
  const TPoint p = f.At(1);
  InjectMouseMove(f.list->Handle(), p.x, p.y);
  InjectButton(VK_LBUTTON, true);
  InjectMouseMove(f.list->Handle(), p.x, f.At(2).y);
  Pump();
  EXPECT_EQ(f.SelectedItems(), (std::vector<int>{1, 2}));
  // 60 pixels below: every 75 ms the row under the pointer, as if the
  // list went on below, is reached and scrolled into view.
  const int y = f.list->ClientHeight() + 59, row = y / f.list->GetRowHeight(0);
  InjectMouseMove(f.list->Handle(), p.x, y);
  Pump();
  EXPECT_EQ(f.list->ItemIndex(), 2) << "outside the rows a move alone selects nothing";
  // One tick of the timer. The pointer has not moved since, so the tick alone extends the
  // selection.
  f.Wait(75);
  EXPECT_EQ(f.list->ItemIndex(), row);
  EXPECT_EQ(f.list->TopIndex(), row - 3);
  std::vector<int> range;
  for (int i = 1; i <= row; ++i) range.push_back(i);
  EXPECT_EQ(f.SelectedItems(), range);
  InjectButton(VK_LBUTTON, false);
  Pump();
  // Four more periods of 75 ms, in which a timer still running could select and scroll again.
  f.Wait(300);
  EXPECT_EQ(f.list->ItemIndex(), row) << "the release stops the timer";
}

TEST(XPListBox, AnAutomaticDragSelectsAtThePressAndStartsOnceThePointerMoves) {
  TListForm f;
  f.list->DragMode = dmAutomatic;
  TEdit* target = new TEdit(f.form);
  target->SetParent(f.form);
  target->SetBounds(200, 150, 80, 21);
  Pump();
  // Collects the drag events in the order they arrive, so one comparison checks both the events
  // and their order.
  std::vector<std::string> heard;
  f.list->OnStartDrag = [&](TObject*, TDragObject*&) { heard.push_back("start"); };
  target->OnDragOver = [&](TObject*, TObject* source, int, int, TDragState, bool& accept) {
    // The target has to accept the list here, or the release over it would not count as a drop.
    accept = source == f.list;
  };
  target->OnDragDrop = [&](TObject*, TObject* source, int, int) {
    heard.push_back(source == f.list ? "dropped the list" : "dropped another");
  };
  f.list->OnEndDrag = [&](TObject*, TObject* on, int, int) { heard.push_back(on == target ? "end on target" : "end"); };

  const TPoint p = f.At(2);
  InjectMouseMove(f.list->Handle(), p.x, p.y);
  InjectButton(VK_LBUTTON, true);
  // Two pixels across and one down is too short a move to start the drag.
  InjectMouseMove(f.list->Handle(), p.x + 2, p.y + 1);
  Pump();
  EXPECT_EQ(f.list->ItemIndex(), 2) << "the press still selects";
  EXPECT_FALSE(f.list->Dragging()) << "within the threshold";
  EXPECT_TRUE(heard.empty());
  // Far beyond the threshold and already over the target, so this one move both starts the drag
  // and reaches the place of the drop.
  InjectMouseMove(target->Handle(), 5, 5);
  Pump();
  EXPECT_TRUE(f.list->Dragging());
  InjectButton(VK_LBUTTON, false);
  Pump();
  EXPECT_EQ(heard, (std::vector<std::string>{"start", "dropped the list", "end on target"}));
  EXPECT_FALSE(f.list->Dragging());
  // The pointer rests outside the list, where a drag selection left running would go on selecting
  // at each tick.
  f.Wait(300);
  EXPECT_EQ(f.list->ItemIndex(), 2) << "the drag ended the drag selection and its scrolling";

  // A press and release on the spot is a click, with no drag.
  heard.clear();
  // The press and drag above may have counted clicks, so the check below compares with the count
  // at this point.
  const int clicks = f.clicks;
  f.Click(f.At(3));
  EXPECT_EQ(f.list->ItemIndex(), 3);
  EXPECT_EQ(f.clicks, clicks + 1);
  EXPECT_TRUE(heard.empty());
}

TEST(XPListBox, AReleaseOnACheckCellCyclesItsState) {
  // Each item starts unchecked. Without grayed it goes checked, unchecked; with it, grayed,
  // checked, unchecked. The last entry of each row repeats the first, which shows that the cycle
  // closes.
  const struct {
    bool allowGrayed;
    std::vector<TCheckBoxState> states;
  } cases[] = {{false, {cbChecked, cbUnchecked, cbChecked}}, {true, {cbGrayed, cbChecked, cbUnchecked, cbGrayed}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.allowGrayed);
    TListForm f;
    f.list->SetUseCheckBoxes(true);
    f.list->AllowGrayed = c.allowGrayed;
    Pump();
    const TRect cell = f.list->GetCheckRect(1);
    // An empty cell would put the click on the item's text, and the loop would then test a
    // selection instead.
    ASSERT_GT(cell.right, cell.left);
    const TPoint p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    for (size_t k = 0; k < c.states.size(); ++k) {
      f.Click(p);
      EXPECT_EQ(f.list->GetState(1), c.states[k]) << k;
      EXPECT_EQ(f.clickChecks, int(k) + 1);
    }
    EXPECT_EQ(f.list->ItemIndex(), 0) << "a check cell does not select";
  }
  // Space inverts Checked of the current item.
  TListForm f;
  f.list->SetUseCheckBoxes(true);
  f.list->SetFocus();
  // The current item is item 0, selected when the list was filled.
  InjectKeyStroke(VK_SPACE);
  Pump();
  EXPECT_TRUE(f.list->GetChecked(0));
}

TEST(XPListBox, TypingSearchesByPrefixUntilAPause) {
  TListForm f(0);
  // Leaves item 0, "alpha", selected. The first search starts after it, which is why "a" finds
  // "abacus".
  f.SetItems({"alpha", "abacus", "beta", "Abbey", "abc", "gamma"});
  f.list->SetFocus();
  // Pauses of 100 ms keep the typed text and one of 500 ms drops it. After that pause "b" is
  // searched from item 4: "gamma" does not match, and the search goes on from the top to "beta" at
  // 2.
  const struct {
    const char* typed;
    uint64_t pauseBefore;
    int selected;
  } steps[] = {
      {"a", 0, 1},     // the next item after 0 starting with "a"
      {"b", 100, 3},   // "ab" after 1, ASCII case ignored
      {"z", 100, 4},   // no "abz": the match for "ab" after 3
      {"b", 500, 2},   // a pause: "b" alone
      {"\b", 100, 0},  // back to an empty text: item 0
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.typed);
    if (s.pauseBefore) f.Wait(s.pauseBefore);
    f.Type(s.typed);
    EXPECT_EQ(f.list->ItemIndex(), s.selected);
  }
  // A start of -1 searches from the first item, and no match answers -1.
  EXPECT_EQ(f.list->FindItemByPrefix("abz", false, -1), -1);
  // From item 4 the search passes "gamma" and "alpha" before "abacus" matches at 1, capitals
  // ignored.
  EXPECT_EQ(f.list->FindItemByPrefix("ABA", false, 4), 1) << "wraps round";
}

TEST(XPListBox, CtrlClickTogglesAndShiftClickSelectsFromTheAnchor) {
  TListForm f;
  f.list->SetMultiSelect(true);
  f.Click(f.At(1));
  EXPECT_EQ(f.SelectedItems(), std::vector<int>{1});
  f.Click(f.At(3), MK_CONTROL);
  EXPECT_EQ(f.SelectedItems(), (std::vector<int>{1, 3}));
  // The second Ctrl+click on item 1 takes it out again and leaves item 3 alone.
  f.Click(f.At(1), MK_CONTROL);
  EXPECT_EQ(f.SelectedItems(), std::vector<int>{3});
  // A plain click drops the old selection and makes item 0 the anchor for the Shift+click that
  // follows.
  f.Click(f.At(0));
  f.Click(f.At(2), MK_SHIFT);
  EXPECT_EQ(f.SelectedItems(), (std::vector<int>{0, 1, 2}));
  // Shift+Down extends; Shift+Up past the anchor goes on the other side.
  f.Click(f.At(2));
  // The anchor is item 2. Down gives 2 and 3, the first Up goes back to 2 alone, and the second
  // gives 1 and 2 with item 1 current.
  for (int key : {VK_DOWN, VK_UP, VK_UP}) InjectKeyStroke(key, MK_SHIFT);
  Pump();
  EXPECT_EQ(f.SelectedItems(), (std::vector<int>{1, 2}));
  EXPECT_EQ(f.list->ItemIndex(), 1);
}

TEST(XPListBox, TwoColumnsScrollByWholeColumns) {
  TListForm f;
  f.list->SetColumns(2);
  // Fitted again because the horizontal bar now takes room under the rows.
  f.FitRows(4);
  // Ten items in columns of four make three columns: 0 to 3, 4 to 7, and 8 and 9. Two of them
  // show, so a page is 8 items.
  ASSERT_EQ(f.list->RowsPerColumn(), 4);
  EXPECT_EQ(f.list->PageRows(), 8);
  EXPECT_FALSE(f.list->VerticalBar()->Visible()) << "never in several columns";
  EXPECT_TRUE(f.list->HorizontalBar()->Visible()) << "three columns of items in two";
  f.list->SetTopIndex(3);
  EXPECT_EQ(f.list->TopIndex(), 0) << "rounded down to a column";
  f.list->SetTopIndex(6);
  // The last page shows the second and third columns, so the top item is at most (3 - 2) * 4 = 4.
  EXPECT_EQ(f.list->TopIndex(), 4) << "at most the last page of columns";
  const TPoint p = f.At(5);
  // One notch of the wheel, 120, moves a whole column here: from top item 4 to 0, and back with
  // -120.
  InjectWheel(f.list->Handle(), p.x, p.y, 120);
  Pump();
  EXPECT_EQ(f.list->TopIndex(), 0);
  InjectWheel(f.list->Handle(), p.x, p.y, -120);
  Pump();
  EXPECT_EQ(f.list->TopIndex(), 4);
  // Right moves a column; the second column's check cell is at its left edge.
  f.list->SetItemIndex(4);
  f.list->SetFocus();
  InjectKeyStroke(VK_RIGHT);
  Pump();
  // A column further is four items on, 4 + 4 = 8, the first item of the short last column.
  EXPECT_EQ(f.list->ItemIndex(), 8);
  f.list->SetUseCheckBoxes(true);
  f.list->SetTopIndex(0);
  // With item 0 on top, item 5 lies in the second column, so its check cell starts one column
  // width in.
  EXPECT_EQ(f.list->GetCheckRect(5).left, f.list->ColumnWidth());
  // A page click on the horizontal bar moves its page less one column.
  EXPECT_EQ(f.list->HorizontalBar()->LargeChange, 1);
}

TEST(XPListBox, ATwoColumnListOnePixelWideTakesAClick) {
  TListForm f;
  f.list->SetColumns(2);
  f.list->SetUseCheckBoxes(true);
  const int frame = f.list->Width() - f.list->ClientWidth();
  // Leaves a client area one pixel wide. Shared between two columns, 1 / 2 is 0 in whole numbers,
  // so the column width has to be held at 1 for a position to be turned into a column.
  f.list->SetWidth(frame + 1);
  Pump();
  EXPECT_EQ(f.list->ColumnWidth(), 1);
  f.Click({0, 2});
  // Two pixels into the second row, so clicks on two different rows are tried.
  f.Click({0, f.list->GetRowHeight(0) + 2});
  EXPECT_GE(f.list->ItemIndex(), 0);
  EXPECT_GE(f.list->ItemAtPos({0, 2}, false), 0);
}

TEST(XPListBox, TheVerticalBarAndCornerBoxShowForMoreItemsThanRows) {
  // Four items fill the four rows exactly and need no bar.
  const struct {
    int items;
    bool shown;
  } cases[] = {{10, true}, {4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    TListForm f(c.items);
    EXPECT_EQ(f.list->PageRows(), 4);
    EXPECT_EQ(f.list->VerticalBar()->Visible(), c.shown);
    EXPECT_EQ(f.list->CornerBox()->Visible(), c.shown);
    const int bar = c.shown ? f.list->VerticalBar()->Width() : 0;
    // The vertical bar lies inside the client area, so its width has to come off what the items
    // get.
    EXPECT_EQ(f.list->ItemsWidth(), f.list->ClientWidth() - bar);
  }
  // One row showing: a page click still moves a row.
  TListForm f(10, 1);
  EXPECT_EQ(f.list->PageRows(), 1);
  // A page less one row would be 0 here, and a page click would not move at all.
  EXPECT_EQ(f.list->VerticalBar()->LargeChange, 1);
}

TEST(XPListBox, RecordsFollowTheirStringsAndCallersKeepTheirObjects) {
  int deaths = 0;
  // Declared outside the block, so the object outlives the list and a deletion by the list would
  // show in the count.
  auto owned = std::make_unique<TCountedObject>(deaths);
  {
    TListForm f(0);
    f.SetItems({"a", "b", "c", "d"});
    f.list->Items()->SetObject(1, owned.get());
    EXPECT_EQ(f.list->Items()->Objects(1), owned.get());
    f.list->SetState(1, cbChecked);
    f.list->SetMultiSelect(true);
    f.list->SetSelected(1, true);
    // The order is now a, c, d, b. The check state, the selection and the attached object must all
    // have gone to index 3 with "b".
    f.list->Items()->Move(1, 3);
    EXPECT_EQ(f.list->Items()->Strings(3), "b");
    EXPECT_EQ(f.list->GetState(3), cbChecked) << "the record moved with its string";
    EXPECT_TRUE(f.list->GetSelected(3));
    EXPECT_EQ(f.list->Items()->Objects(3), owned.get());
    // Swaps "b" back to the front, and its record must follow once more.
    f.list->Items()->Exchange(0, 3);
    EXPECT_EQ(f.list->GetState(0), cbChecked);
    // Removes "b", the string that carries the object, so this is where a list that owned its
    // objects would free it.
    f.list->Items()->Delete(0);
    f.list->Items()->Clear();
    EXPECT_EQ(deaths, 0);
    // Replacing a string of a sorted list is refused, the list unchanged.
    f.SetItems({"b", "a"});
    // Sorting puts "a" before "b". A string set by index could break that order, so SetString is
    // refused.
    f.list->SetSorted(true);
    EXPECT_EQ(f.list->Items()->Strings(0), "a");
    EXPECT_THROW(f.list->Items()->SetString(0, "z"), EStringListError);
    EXPECT_EQ(f.list->Items()->Strings(0), "a");
  }
  EXPECT_EQ(deaths, 0) << "not freed with the list";
  owned.reset();
  // The one death is that of the test's own pointer being reset.
  EXPECT_EQ(deaths, 1);
}

TEST(XPListBox, DeletingTheSelectedItemKeepsItsNumberUnselected) {
  TListForm f;
  f.list->SetItemIndex(4);
  f.clicks = 0;
  // "Item 5" moves up to index 4. The current index stays there and names it, yet the item does
  // not count as selected.
  f.list->Items()->Delete(4);
  EXPECT_EQ(f.list->ItemIndex(), 4);
  EXPECT_FALSE(f.list->GetSelected(4));
  EXPECT_EQ(f.list->Text(), "Item 5");
  f.list->SetItemIndex(8);
  // Nine items are left, so index 8 is the last. Deleting it leaves eight, and the current index
  // drops to 7.
  f.list->Items()->Delete(8);
  EXPECT_EQ(f.list->ItemIndex(), 7) << "the last one";
  // The one click comes from SetItemIndex(8). Neither deletion fires any.
  EXPECT_EQ(f.clicks, 1);
}

TEST(XPListBox, RowsAreNeverLowerThanTheFontNorBelowOnePixel) {
  TListForm f;
  // A negative height asks for the size of the characters without the leading, so the row may need
  // more than 30 pixels.
  f.list->Font()->SetHeight(-30);
  Pump();
  HDC dc = GetDC(f.list->Handle());
  // The metrics are those of the font selected in the DC, so the list's font has to be selected
  // before they are read.
  SelectObject(dc, f.list->Font()->Handle());
  TEXTMETRICA m{};
  GetTextMetricsA(dc, &m);
  ReleaseDC(f.list->Handle(), dc);
  EXPECT_EQ(f.list->GetRowHeight(0), int(m.tmHeight));
  // Owner-drawn rows take ItemHeight, at least 1.
  f.list->SetStyle(lbOwnerDrawFixed);
  f.list->SetItemHeight(40);
  EXPECT_EQ(f.list->GetRowHeight(0), 40);
  f.list->SetItemHeight(0);
  // A height of 0 is raised to 1, so that a pixel position can still be divided by the row height.
  EXPECT_EQ(f.list->GetRowHeight(0), 1);
}

TEST(XPListBox, TheTextIsTheSelectedString) {
  TListForm f;
  f.list->SetItemIndex(2);
  EXPECT_EQ(f.list->Text(), "Item 2");
  // The length of "Item 2" without its terminating null.
  EXPECT_EQ(f.list->Perform(WM_GETTEXTLENGTH), 6);
  char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
  // The size of 4 includes the terminating null, so three characters are copied and 3 is answered.
  // The fifth byte lies outside that size and must keep its mark.
  EXPECT_EQ(f.list->Perform(WM_GETTEXT, 4, LPARAM(buffer)), 3);
  EXPECT_EQ(std::string(buffer), "Ite");
  EXPECT_EQ(buffer[4], 'x') << "nothing beyond the buffer";
  char window[16] = {};
  // The same text asked for through the system, as another caller of the window would.
  GetWindowTextA(f.list->Handle(), window, sizeof window);
  EXPECT_EQ(std::string(window), "Item 2");
  // Setting the text selects the item with that string. A text that no item has clears the
  // selection.
  f.list->SetText("Item 7");
  EXPECT_EQ(f.list->ItemIndex(), 7);
  f.list->SetText("none");
  EXPECT_EQ(f.list->ItemIndex(), -1);
  EXPECT_EQ(f.list->Text(), "");
}

// Each look: the frame, the selection and its text, the check glyphs at each
// column's left edge, in a check-box list of two columns.
TEST(XPListBox, FacesAtEachLook) {
  const struct {
    int level;
    COLORREF selection;
  } cases[] = {{0, RGB(10, 36, 106)}, {1, RGB(49, 106, 197)}, {2, RGB(10, 36, 106)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    // The look is set before the form is made, so the windows are created and drawn under it.
    controls_test::TLook look(c.level);
    TListForm f;
    auto* checks = new TXPListBox(f.form);
    checks->SetParent(f.form);
    checks->SetBounds(180, 10, 160, 80);
    checks->SetUseCheckBoxes(true);
    checks->SetColumns(2);
    for (int i = 0; i < 6; ++i) checks->Items()->Add("Check " + std::to_string(i));
    checks->SetState(4, cbChecked);
    f.list->SetItemIndex(1);
    Pump();
    // The DC of the whole window, not of its client area, so the bitmap's origin is the corner of
    // the window frame.
    HDC dc = GetWindowDC(f.form->Handle());
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(f.form->Width(), f.form->Height()));
    BitBlt(b->Canvas()->Handle(), 0, 0, b->Width(), b->Height(), dc, 0, 0, SRCCOPY);
    ReleaseDC(f.form->Handle(), dc);
    controls_test::WritePng(*b, "xplistbox_look" + std::to_string(c.level) + ".png");

    // Takes a point counted from a control's outer corner, its frame included, and moves it by the
    // control's offset from the form's corner on the screen.
    auto pixelOf = [&](TWinControl* control, int x, int y) {
      RECT w, form;
      GetWindowRect(control->Handle(), &w);
      GetWindowRect(f.form->Handle(), &form);
      return controls_test::PixelAt(*b, int(w.left - form.left) + x, int(w.top - form.top) + y);
    };
    if (c.level == 1) {
      EXPECT_EQ(pixelOf(f.list, 0, 30), RGB(127, 157, 185)) << "the outer frame";
      EXPECT_EQ(pixelOf(f.list, 1, 30), RGB(255, 255, 255)) << "the inner frame";
    }
    // The selected row: its ground, and white text on it (at level 1).
    const int inset = (f.list->Width() - f.list->ClientWidth()) / 2;
    const TRect row = f.list->GetItemRect(1);
    // Three pixels in from the row's top right corner, away from the text, so the colour read is
    // the ground.
    EXPECT_EQ(pixelOf(f.list, inset + row.right - 3, inset + row.top + 3), c.selection);
    bool whiteText = false;
    for (int x = row.left; x < row.right; ++x)
      for (int y = row.top; y < row.bottom; ++y)
        whiteText |= pixelOf(f.list, inset + x, inset + y) == RGB(255, 255, 255);
    EXPECT_TRUE(whiteText);
    // The check glyphs begin one pixel right of each column's left edge.
    const int checksInset = (checks->Width() - checks->ClientWidth()) / 2;
    for (int item : {0, 4}) {
      SCOPED_TRACE(item);
      const TRect cell = checks->GetCheckRect(item);
      // The cell's top right pixel serves as the ground colour, since the glyph does not reach it.
      const COLORREF ground = pixelOf(checks, checksInset + cell.right - 1, checksInset + cell.top);
      int inkLeft = -1;
      // Goes column by column from the left and stops at the first with a pixel unlike the ground.
      // The break leaves the inner loop and the test on inkLeft ends the outer one. A cell without
      // a glyph leaves -1, which fails the check.
      for (int x = cell.left; x < cell.right && inkLeft < 0; ++x)
        for (int y = cell.top; y < cell.bottom; ++y)
          if (pixelOf(checks, checksInset + x, checksInset + y) != ground) {
            inkLeft = x;
            break;
          }
      EXPECT_EQ(inkLeft, cell.left + 1);
    }
  }
}
}  // namespace xp_lists_tests

namespace xp_lists_tests {
namespace {
// Adds no behaviour. It exists as a type of its own so that a dynamic_cast can recognise the bars.
class TMarkedScrollBar : public TCustomXPScrollBar {
public:
  using TCustomXPScrollBar::TCustomXPScrollBar;
};
// A list box whose class of scroll bars is its own.
class TMarkedBarsListBox : public TXPListBox {
public:
  using TXPListBox::TXPListBox;
  // Virtual calls made while the base constructor runs do not reach this override, so the list box
  // must ask for the class after its construction.
  TXPScrollBarClass GetScrollBarClass() override {
    return [](TComponent* owner) -> TCustomXPScrollBar* { return new TMarkedScrollBar(owner); };
  }
};
}  // namespace

// Both bars are of the class the list box answers, and they scroll its items.
TEST(XPListBox, TheScrollBarsAreOfTheClassTheListBoxAnswers) {
  TListForm f;
  // typeid compares the exact class. A dynamic_cast would also accept a class derived from it.
  EXPECT_EQ(typeid(*f.list->VerticalBar()), typeid(TCustomXPScrollBar));
  auto* list = new TMarkedBarsListBox(f.form);
  list->SetParent(f.form);
  list->SetBounds(180, 10, 150, 60);
  for (int i = 0; i < 20; ++i) list->Items()->Add("Item " + std::to_string(i));
  Pump();
  ASSERT_TRUE(list->HandleAllocated());
  EXPECT_NE(dynamic_cast<TMarkedScrollBar*>(list->VerticalBar()), nullptr);
  EXPECT_NE(dynamic_cast<TMarkedScrollBar*>(list->HorizontalBar()), nullptr);
  EXPECT_EQ(list->HorizontalBar()->Parent(), list->BottomStrip());
  EXPECT_TRUE(list->VerticalBar()->Visible());
  // Works in the other direction from scrolling the list: moving the bar must move the items.
  list->VerticalBar()->SetPosition(5);
  EXPECT_EQ(list->TopIndex(), 5);
}
}  // namespace xp_lists_tests
