// The tree-list grid on a form: selection by mouse and keys with the anchor
// and the collapse on release, hit areas, sorting, scrolling, node and
// column removal, the clipboard text, and the spin, check and wrapper columns.
#include <gtest/gtest.h>
#include "Forms.h"
#include "Graphics.h"
#include "TreeList.h"
#include "ValueColumns.h"
#include "WinClipboard.h"
#include "WinInject.h"
#include "WinMetrics.h"
#include "WinPaint.h"

namespace treelist_tests {
namespace {
void Pump() { Application().ProcessMessages(); }

// A shown form with a 300 x 200 grid of three columns, which each test builds afresh. Cell text is
// row * 10 + column, so row 2 holds "20", "21", "22" and an expected string tells which cell it
// came from. The grid is owned by the form, so deleting the form deletes it as well.
struct TGridForm {
  TForm* form = new TForm(nullptr);
  TdxTreeList* grid = new TdxTreeList(form);
  explicit TGridForm(int rows = 6) {
    form->SetClientSize(320, 240);
    grid->SetParent(form);
    grid->SetBounds(10, 10, 300, 200);
    grid->SetOptions(grid->Options() | aoMultiSelect | aoAutoSort);
    for (int c = 0; c < 3; ++c) grid->CreateColumn()->SetCaption("C" + std::to_string(c));
    for (int r = 0; r < rows; ++r) {
      TdxTreeListNode* n = grid->Add();
      for (int c = 0; c < 3; ++c) n->SetStrings(c, std::to_string(r * 10 + c));
    }
    form->Show();
    Pump();
  }
  ~TGridForm() {
    delete form;
    // Injected input is cleared after each test, so that a key or button left down cannot leak
    // into the next one.
    ClearInjected();
  }
  // Takes a top-level node index and a visible column index, which differs from the column's
  // Index() once a column is hidden. The point is used relative to the grid's window.
  TPoint Centre(int row, int column) {
    const TRect r = grid->CellRect(grid->Items(row), grid->VisibleColumns(column));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The MK_ flags merely choose which modifier keys are injected around the click. They are
  // released again before the messages are pumped.
  void Click(int row, int column, DWORD keys = 0) {
    const TPoint p = Centre(row, column);
    if (keys & MK_SHIFT) InjectKey(VK_SHIFT, true);
    if (keys & MK_CONTROL) InjectKey(VK_CONTROL, true);
    InjectClick(grid->Handle(), p.x, p.y);
    if (keys & MK_CONTROL) InjectKey(VK_CONTROL, false);
    if (keys & MK_SHIFT) InjectKey(VK_SHIFT, false);
    Pump();
  }
  std::vector<int> Selected() {
    std::vector<int> rows;
    for (int i = 0; i < grid->Count(); ++i)
      if (grid->Items(i)->Selected()) rows.push_back(i);
    return rows;
  }
};
}  // namespace

TEST(TreeList, MouseAndKeysSelectFromTheAnchor) {
  TGridForm f;
  f.Click(1, 0);
  EXPECT_EQ(f.grid->FocusedNode(), f.grid->Items(1));
  EXPECT_EQ(f.grid->FocusedColumnIndex(), 0);
  // Row 1 is the anchor set by the plain click, so Shift selects 1 to 3; the Ctrl click below then
  // adds row 5 without dropping them.
  f.Click(3, 2, MK_SHIFT);
  EXPECT_EQ(f.Selected(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(f.grid->FocusedColumnIndex(), 2);
  f.Click(5, 1, MK_CONTROL);
  EXPECT_EQ(f.Selected(), (std::vector<int>{1, 2, 3, 5}));
  // A press on a selected row keeps the selection until the release.
  const TPoint p = f.Centre(2, 1);
  InjectMouseMove(f.grid->Handle(), p.x, p.y);
  InjectButton(VK_LBUTTON, true);
  Pump();
  EXPECT_EQ(f.Selected(), (std::vector<int>{1, 2, 3, 5}));
  EXPECT_TRUE(f.grid->PendingCollapse());
  InjectButton(VK_LBUTTON, false);
  Pump();
  // Button down and button up are injected apart so that the state between them can be seen. The
  // press leaves four rows selected with a collapse pending, and the release carries it out,
  // leaving the pressed row 2 alone.
  EXPECT_EQ(f.Selected(), (std::vector<int>{2}));
  // Row 2 is now the anchor: two Shift+Down strokes extend to row 4, and the plain Up after them
  // moves the focus from 4 to 3 and selects that row alone.
  InjectKeyStroke(VK_DOWN, MK_SHIFT);
  InjectKeyStroke(VK_DOWN, MK_SHIFT);
  Pump();
  EXPECT_EQ(f.Selected(), (std::vector<int>{2, 3, 4}));
  InjectKeyStroke(VK_UP);
  Pump();
  EXPECT_EQ(f.Selected(), (std::vector<int>{3}));
}

// The steps build on one another: the child expanded here is still showing when scrolling is
// checked, which makes 31 rows out of 30 top-level ones.
TEST(TreeList, HitAreasSortingAndScrolling) {
  TGridForm f(30);
  TdxTreeListNode* parent = f.grid->Items(0);
  parent->AddChild()->SetStrings(0, "child");
  f.grid->SetShowRoot(true);
  const TRect cell = f.grid->CellRect(parent, f.grid->VisibleColumns(0));
  const int mid = (cell.top + cell.bottom) / 2;
  // Offsets are in pixels from the first cell of a node with a child: 8 falls on the expand
  // button, 30 past it on the cell, 3 above the data area on the header, and 5 to the left on
  // nothing.
  struct {
    TPoint p;
    TdxTreeListHitArea area;
  } cases[] = {{{cell.left + 8, mid}, htButton},
               {{cell.left + 30, mid}, htCell},
               {{cell.left + 30, f.grid->DataRect().top - 3}, htHeader},
               {{cell.left - 5, mid}, htNowhere}};
  for (const auto& c : cases) EXPECT_EQ(f.grid->GetHitInfo(c.p).Area, c.area) << c.p.x << "," << c.p.y;
  EXPECT_EQ(f.grid->GetHitInfo(cases[1].p).Node, parent);
  // A click on the button shows the child below its parent.
  InjectClick(f.grid->Handle(), cases[0].p.x, cases[0].p.y);
  Pump();
  ASSERT_TRUE(parent->Expanded());
  // Display indexes count shown rows, so the child takes 1 and pushes the next top-level node from
  // 1 to 2.
  EXPECT_EQ(parent->Items(0)->DisplayIndex(), 1);
  EXPECT_EQ(f.grid->Items(1)->DisplayIndex(), 2);

  // The header sorts by number, then the other way.
  const TPoint header{cell.left + 30, f.grid->DataRect().top - 3};
  for (TdxSortOrder order : {csUp, csDown}) {
    InjectClick(f.grid->Handle(), header.x, header.y);
    Pump();
    EXPECT_EQ(f.grid->VisibleColumns(0)->Sorted(), order);
  }
  // Descending order as text would put "90" ahead of "290", so this result proves a numeric
  // comparison.
  EXPECT_EQ(f.grid->Items(0)->Strings(0), "290");
  EXPECT_EQ(f.grid->Items(29)->Strings(0), "0");
  // With automatic refresh a changed cell takes its place at once.
  f.grid->SetOptionsEx(aoAutoSortRefresh);
  // The node with "0" is last in descending order; "1000" exceeds 290, so it must move to the
  // front without another header click.
  f.grid->Items(29)->SetStrings(0, "1000");
  EXPECT_EQ(f.grid->Items(0)->Strings(0), "1000");

  const int rows = f.grid->VisibleRowCount();
  // The scrolling checks need more rows than fit, otherwise TopIndex could not move.
  ASSERT_LT(rows, 31);
  f.grid->Perform(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(f.grid->TopIndex(), 1);
  f.grid->Perform(WM_VSCROLL, SB_BOTTOM);
  // The largest top index leaves the last page full: 31 rows with 8 visible would give 23.
  EXPECT_EQ(f.grid->TopIndex(), 31 - rows);
  f.grid->Perform(WM_VSCROLL, SB_LINEUP);
  EXPECT_EQ(f.grid->TopIndex(), 30 - rows);
  // The wheel delta sits in the high word. 240 is two notches of 120, so the view goes up six
  // rows, from 30 - rows to 24 - rows.
  f.grid->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, 240));
  EXPECT_EQ(f.grid->TopIndex(), 24 - rows) << "three rows a notch";
  // Automatic width has to go first, since it keeps the columns fitted to the grid and leaves
  // nothing to scroll sideways.
  f.grid->SetOptions(f.grid->Options() & ~aoAutoWidth);
  f.grid->VisibleColumns(2)->SetWidth(400);
  f.grid->Perform(WM_HSCROLL, SB_LINERIGHT);
  EXPECT_EQ(f.grid->LeftCoord(), 10);
  f.grid->Perform(WM_HSCROLL, SB_RIGHT);
  // The columns are 600 pixels wide together, 400 of them in the widened one, and the furthest
  // scroll is that total less the visible width.
  EXPECT_EQ(f.grid->LeftCoord(), 600 - (f.grid->DataRect().right - f.grid->DataRect().left));
}

TEST(TreeList, RemovalKeepsFocusSelectionAndCellsSound) {
  TGridForm f;
  std::vector<TdxTreeListNode*> deleted;
  f.grid->OnDeletion = [&](TObject*, TdxTreeListNode* n) { deleted.push_back(n); };
  f.Click(2, 0);
  // Rows 2 and 3 are selected with the focus on 3. Deleting row 3 leaves one selected, and the
  // focus passes to the node that moves up to index 3 without selecting it.
  f.Click(3, 0, MK_SHIFT);
  TdxTreeListNode* gone = f.grid->Items(3);
  f.grid->DeleteNode(gone);
  EXPECT_EQ(deleted, (std::vector<TdxTreeListNode*>{gone}));
  EXPECT_EQ(f.grid->SelectedCount(), 1);
  EXPECT_EQ(f.grid->FocusedNode(), f.grid->Items(3)) << "the row below takes the focus";
  // A column's removal renumbers the rest and drops its texts.
  f.grid->DeleteColumn(f.grid->Columns(0));
  EXPECT_EQ(f.grid->ColumnCount(), 2);
  EXPECT_EQ(f.grid->Columns(0)->Caption(), "C1");
  EXPECT_EQ(f.grid->Items(0)->Strings(0), "1");
  // The clicks were in column 0, so the focused column was the deleted one and must not be left
  // dangling.
  EXPECT_EQ(f.grid->FocusedColumn(), nullptr);

  // Selected rows go to the clipboard in row order, tab-separated.
  ASSERT_TRUE(f.grid->CopyToClipboard(true));
  ASSERT_TRUE(OpenClipboard(0));
  const char* text = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
  // Row 2 is the one still selected, and its "20" went with the deleted column, leaving "21" and
  // "22".
  EXPECT_STREQ(text, "21\t22\r\n");
  CloseClipboard();
  f.grid->ClearNodes();
  EXPECT_EQ(f.grid->FocusedNode(), nullptr);
  // With no nodes left there is nothing to copy, and the call reports that by returning false.
  EXPECT_FALSE(f.grid->CopyToClipboard(false));
}
// Calls PostedText directly, so no editor or cell is involved. The table covers clamping at both
// ends, trimming, text that is no whole number, negative bounds, and 0..0 meaning unbounded. Even
// then the result stays within int: 99999999999 parses as a 64-bit value and is cut to 2147483647.
TEST(TreeList, ASpinColumnPostsWholeNumbersWithinItsBounds) {
  TGridForm f(0);
  auto* spin = f.grid->CreateColumnOf<TdxTreeListSpinColumn>();
  struct Case {
    int min, max;
    const char* typed;
    const char* posted;
  } cases[] = {
      {1, 8, "5", "5"},    {1, 8, "99", "8"},
      {1, 8, "-3", "1"},   {1, 8, "abc", "1"},
      {1, 8, " 7 ", "7"},  {1, 8, "2.5", "1"},
      {-4, -2, "0", "-2"}, {0, 0, "123456", "123456"},
      {0, 0, "", "0"},     {0, 0, "99999999999", "2147483647"},
  };
  for (const Case& c : cases) {
    spin->MinValue = c.min, spin->MaxValue = c.max;
    EXPECT_EQ(spin->PostedText(c.typed), c.posted) << c.min << ".." << c.max << " " << c.typed;
  }
}

// Check cells, in their own column or served to a wrapper's rows, turn over
// by a click or Space without an editor, hold the column's two texts, ask
// OnEditing first, and are drawn as check boxes.
TEST(TreeList, CheckCellsTurnOverInPlaceAlsoThroughAWrapper) {
  TGridForm f(3);
  auto* check = f.grid->CreateColumnOf<TdxTreeListCheckColumn>();
  auto* bits = f.grid->CreateColumnOf<TdxTreeListCheckColumn>();
  // These texts differ from the other check column's "True" and "False", so the text stored in a
  // wrapper cell shows which column toggled it. The column is hidden because it is needed just to
  // serve the wrapper.
  bits->ValueChecked = "1", bits->ValueUnchecked = "0";
  bits->SetVisible(false);
  auto* wrapper = f.grid->CreateColumnOf<TdxTreeListWrapperColumn>();
  // Row 0 is served by bits and row 1 by the wrapper itself. Row 2 gets no answer, so column stays
  // null and the wrapper serves that row too.
  wrapper->OnGetReferenceColumn = [&](TdxTreeListWrapperColumn* sender, TdxTreeListNode* node,
                                      TdxTreeListColumn*& column) {
    EXPECT_EQ(sender, wrapper);
    if (node->Index() == 0) column = bits;
    if (node->Index() == 1) column = sender;  // itself: a text row
  };
  for (int r = 0; r < 3; ++r) f.grid->Items(r)->SetStrings(wrapper->Index(), "0");
  f.grid->Items(0)->SetStrings(check->Index(), "maybe");
  bool allow = true;
  int edited = 0;
  f.grid->OnEditing = [&](TObject*, TdxTreeListNode*, bool& a) { a = allow; };
  f.grid->OnEdited = [&](TObject*, TdxTreeListNode*) { ++edited; };
  // Clicks need visible indexes while cell texts go by Index(); the hidden column makes the two
  // differ for the wrapper.
  const int checkAt = check->VisibleIndex(), wrapAt = wrapper->VisibleIndex();
  auto cell = [&](int row, TdxTreeListColumn* c) { return f.grid->Items(row)->Strings(c->Index()); };
  // The steps run in order on shared state. A Space step relies on the focus left by the click
  // before it, and edited is a running total, so it stays at 4 for the refused and the text-row
  // steps. The check text is read from row 0 in each step, the wrapped text from the step's own
  // row.
  struct Step {
    int row, column;
    bool space, allowed;
    const char* check;
    const char* wrapped;
    int edited;
  } steps[] = {
      {0, checkAt, false, true, "True", "0", 1},  // any other text reads unchecked
      {0, checkAt, true, true, "False", "0", 2},  // Space on the focused cell
      {0, wrapAt, false, true, "False", "1", 3},  // the wrapped row takes the check column's texts
      {0, wrapAt, true, true, "False", "0", 4},  {0, wrapAt, false, false, "False", "0", 4},  // refused by OnEditing
      {1, wrapAt, false, true, "False", "0", 4},  // a text row is not turned over
  };
  for (const Step& s : steps) {
    allow = s.allowed;
    if (s.space) {
      InjectText(" ");
      Pump();
    } else f.Click(s.row, s.column);
    // A click on a text row may open an editor; it is closed so that it does not stay open into
    // the next step.
    if (f.grid->Editing()) f.grid->HideEditor(false);
    EXPECT_EQ(cell(0, check), s.check) << s.row << "," << s.column;
    EXPECT_EQ(cell(s.row, wrapper), s.wrapped) << s.row << "," << s.column;
    EXPECT_EQ(cell(0, bits), "") << "the served column's own cell stays";
    EXPECT_EQ(edited, s.edited) << s.row << "," << s.column;
  }
  // Without editing nothing turns over.
  f.grid->SetOptions(f.grid->Options() & ~aoEditing);
  f.Click(0, checkAt);
  EXPECT_EQ(cell(0, check), "False");

  // Drawn: a ticked box has the dark tick inside its frame, an unticked one not.
  f.grid->Items(2)->SetStrings(check->Index(), "True");
  f.grid->Items(2)->SetSelected(false);
  f.grid->Items(1)->SetSelected(false), f.grid->Items(0)->SetSelected(false);
  std::unique_ptr<TBitmap> shot(new TBitmap);
  shot->SetWidth(f.grid->Width());
  shot->SetHeight(f.grid->Height());
  f.grid->PaintTo(shot->Canvas()->Handle(), 0, 0);
  // Counts pure black pixels in the 7 x 7 middle of the 13-pixel box. DrawCell puts a left-aligned
  // box 2 pixels into the cell, so x from left + 5 is 3 pixels inside it, clear of the frame. The
  // offsets must follow any change to DrawCell or the box size.
  auto darkInBox = [&](int row, TdxTreeListColumn* c) {
    const TRect r = f.grid->CellRect(f.grid->Items(row), c);
    const int top = int(r.top + r.bottom - 13) / 2;
    int dark = 0;
    for (int y = top + 3; y < top + 10; ++y)
      for (int x = int(r.left) + 5; x < int(r.left) + 12; ++x)
        if ((shot->Canvas()->Pixels(x, y) & 0xFFFFFF) == 0) ++dark;
    return dark;
  };
  EXPECT_GT(darkInBox(2, check), 3);
  EXPECT_EQ(darkInBox(1, check), 0);
  f.grid->Items(0)->SetStrings(wrapper->Index(), "1");
  // Row 2 is drawn as text, so it is emptied: the digit's own black pixels could otherwise be
  // counted as a tick.
  f.grid->Items(2)->SetStrings(wrapper->Index(), "");
  f.grid->PaintTo(shot->Canvas()->Handle(), 0, 0);
  EXPECT_GT(darkInBox(0, wrapper), 3) << "the wrapped row is drawn by the check column";
  EXPECT_EQ(darkInBox(2, wrapper), 0) << "a row without a check column shows its text";
}
TEST(TreeList, ScrollBarsShowWhenRowsOrColumnsOverflowAndWorkByMouse) {
  // Rows that fit: no bar, the rows take the whole width inside the frame.
  TGridForm few(6);
  EXPECT_EQ(few.grid->DataRect().right, few.grid->Width() - few.grid->FrameWidth());
  // A bar that is not shown has bounds whose right edge is 0.
  EXPECT_EQ(few.grid->ScrollBar(true).Bounds().right, 0);

  TGridForm f(60);
  const int bar = GetSystemMetrics(SM_CXVSCROLL), frame = f.grid->FrameWidth();
  const TdxGridScrollBar v = f.grid->ScrollBar(true);
  ASSERT_EQ(v.Bounds().right, f.grid->Width() - frame);
  EXPECT_EQ(v.Bounds().left, f.grid->Width() - frame - bar);
  EXPECT_EQ(v.Bounds().top, frame) << "beside the header too";
  EXPECT_EQ(f.grid->DataRect().right, v.Bounds().left);
  EXPECT_EQ(f.grid->ScrollBar(false).Bounds().right, 0) << "automatic width: the columns always fit";
  // The last top index that still fills a page; with 10 visible rows it would be 50.
  const int page = f.grid->VisibleRowCount(), last = 60 - page;
  auto centre = [](const TRect& r) { return TPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  auto click = [&](TPoint p) {
    InjectClick(f.grid->Handle(), p.x, p.y);
    Pump();
  };
  // Each click starts from where the previous one left the view: 0, 1, 1 + page, back to 1, 0, and
  // still 0 at the top.
  struct {
    const char* name;
    TdxScrollBarPart part;
    int top;
  } clicks[] = {{"the lower arrow", sbpSecondArrow, 1},
                {"the track below the thumb", sbpTrackAfter, 1 + page},
                {"the track above the thumb", sbpTrackBefore, 1},
                {"the upper arrow", sbpFirstArrow, 0},
                {"the upper arrow at the top", sbpFirstArrow, 0}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.name);
    // The bar is fetched anew for each click because the thumb, and the track parts around it,
    // move with TopIndex.
    click(centre(f.grid->ScrollBar(true).PartRect(c.part)));
    EXPECT_EQ(f.grid->TopIndex(), c.top);
  }
  EXPECT_FALSE(f.grid->FocusedNode()) << "a click on the bar picks no row";

  // The thumb dragged to the bar's end shows the last page, and half way the middle.
  const TRect thumb = f.grid->ScrollBar(true).PartRect(sbpThumb);
  const TPoint grip = centre(thumb);
  InjectMouseMove(f.grid->Handle(), grip.x, grip.y);
  InjectButton(VK_LBUTTON, true);
  // The pointer goes 40 pixels below the grid while the button is held, so the drag must continue
  // outside the window and stop at the last page.
  InjectMouseMove(f.grid->Handle(), grip.x, f.grid->Height() + 40);
  Pump();
  EXPECT_EQ(f.grid->TopIndex(), last);
  const TRect track{v.PartRect(sbpFirstArrow).left, v.PartRect(sbpFirstArrow).bottom, v.Bounds().right,
                    v.PartRect(sbpSecondArrow).top};
  // The distance the thumb can travel. With a track of 150 and a thumb of 30 it is 120, so 60
  // pixels from the starting grip means half of the range; whole pixels and rows explain the
  // tolerance of 1.
  const int free = int(track.bottom - track.top) - int(thumb.bottom - thumb.top);
  InjectMouseMove(f.grid->Handle(), grip.x, grip.y + free / 2);
  InjectButton(VK_LBUTTON, false);
  Pump();
  EXPECT_NEAR(f.grid->TopIndex(), last / 2, 1);
  InjectMouseMove(f.grid->Handle(), grip.x, f.grid->Height() + 40);
  Pump();
  EXPECT_NEAR(f.grid->TopIndex(), last / 2, 1) << "released: the pointer no longer drags";

  // Columns wider than the grid bring the horizontal bar under the rows.
  f.grid->SetOptions(f.grid->Options() & ~aoAutoWidth);
  f.grid->VisibleColumns(2)->SetWidth(400);
  const TdxGridScrollBar h = f.grid->ScrollBar(false);
  ASSERT_GT(h.Bounds().right, h.Bounds().left);
  // The horizontal bar stops where the vertical one begins, so the two do not overlap in the
  // corner.
  EXPECT_EQ(h.Bounds().right, f.grid->ScrollBar(true).Bounds().left);
  EXPECT_EQ(f.grid->DataRect().bottom, h.Bounds().top);
  click(centre(h.PartRect(sbpSecondArrow)));
  EXPECT_EQ(f.grid->LeftCoord(), 10);
  click(centre(f.grid->ScrollBar(false).PartRect(sbpFirstArrow)));
  EXPECT_EQ(f.grid->LeftCoord(), 0);
  f.grid->Invalidate();
  Pump();
  ASSERT_TRUE(WriteWindowPng(f.form->Handle(), "treelist_scrollbars.png"));
}
}  // namespace treelist_tests
