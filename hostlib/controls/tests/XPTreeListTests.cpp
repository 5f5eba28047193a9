// The tree-list grid of the library on the 420 x 300 form: the block a drag
// selects and its drawing in the row-and-column and spreadsheet styles, the
// mouse, clipboard and edit rules, auto-scroll on the virtual clock, and
// the grid's text, button and spin editors, also serving a wrapper column.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include "ControlsTestSupport.h"
#include "DropDownColumns.h"
#include "FormStreams.h"
#include "FormTextParser.h"
#include "FormTextWriter.h"
#include "Forms.h"
#include "ValueColumns.h"
#include "WinClipboard.h"
#include "WinClock.h"
#include "WinInject.h"
#include "WinInput.h"
#include "WinThemes.h"
#include "XPDXCombo.h"
#include "XPDXEdit.h"
#include "XPGraphics.h"
#include "XPTreeList.h"

namespace xp_tree_list_tests {
namespace {
// Drives live tree-list grids with injected mouse, key and clock input and checks what they
// select, draw, copy and post. TGridsForm shows two grids on one form and counts the events of the
// upper one; its Drag and Click turn a row and column into grid coordinates, inject the input and
// pump the messages. The tests then read the grid's state, the clipboard, or a bitmap the form was
// painted into. Input must be pumped before its effect is read. The last tests use a form of their
// own for single edits and for a grid read from a text definition.
void Pump() { Application().ProcessMessages(); }
using controls_test::PixelAt;

constexpr COLORREF kNavy = RGB(0, 0, 128), kShade = RGB(232, 232, 232), kWhite = RGB(255, 255, 255);

// Gives "(closed)" when the clipboard cannot be opened and an empty string when it holds no text,
// so a failing comparison tells the two apart. The text is copied before CloseClipboard because
// the memory belongs to the clipboard.
std::string ClipboardText() {
  if (!OpenClipboard(0)) return "(closed)";
  const char* p = static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT)));
  std::string text = p ? p : "";
  CloseClipboard();
  return text;
}
void SetClipboard(const std::string& text) {
  OpenClipboard(0);
  EmptyClipboard();
  // One byte more than the text, for the terminating zero that CF_TEXT needs. The clipboard takes
  // movable memory, and owns the block once SetClipboardData has accepted it, so it is not freed
  // here.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

// The form owns the grid, so deleting the form frees it. Each cell holds its own row and column,
// "2,1" for row 2 and column 1, so that a text found in an editor or on the clipboard tells which
// cell it came from.
TXPTreeList* NewGrid(TForm* form, const TRect& r, int rows) {
  auto* grid = new TXPTreeList(form);
  grid->SetParent(form);
  grid->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  for (int c = 0; c < 4; ++c) grid->CreateColumn()->SetCaption("Column " + std::to_string(c));
  for (int i = 0; i < rows; ++i) {
    TdxTreeListNode* n = grid->Add();
    for (int c = 0; c < 4; ++c) n->SetStrings(c, std::to_string(i) + "," + std::to_string(c));
  }
  return grid;
}

// The form of the two grids: row-and-column above, spreadsheet below.
struct TGridsForm {
  // Declared before the grids because members are initialised in order of declaration and both
  // grids need the form.
  TForm* form = new TForm(nullptr);
  TXPTreeList* grid = NewGrid(form, Rect(10, 10, 410, 145), 8);
  TXPTreeList* sheet = NewGrid(form, Rect(10, 155, 410, 290), 8);
  // All of these are fed by the upper grid alone; nothing done to the sheet changes them.
  int clicks = 0, ups = 0, downs = 0, edited = 0, changed = 0, dblclicks = 0;
  std::vector<WORD> keys;
  // The handlers capture this, so the fixture must stay where it was built for as long as the form
  // lives.
  TGridsForm() {
    form->SetClientSize(420, 300);
    sheet->SetSelectionDrawStyle(sdsSpreadsheet);
    sheet->SetShowOddRowColor(true);
    grid->OnClick = [this](TObject*) { ++clicks; };
    grid->OnDblClick = [this](TObject*) { ++dblclicks; };
    grid->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    grid->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    grid->OnKeyDown = [this](TObject*, WORD& key, TShiftState) { keys.push_back(key); };
    grid->OnEdited = [this](TObject*, TdxTreeListNode*) { ++edited; };
    grid->OnEditedAndChanged = [this](TObject*, TdxTreeListNode*) { ++changed; };
    form->Show();
    Pump();
  }
  // The form goes first, then whatever injected input is left, so that neither reaches the next
  // test.
  ~TGridsForm() {
    delete form;
    ClearInjected();
  }
  // The point is in the grid's own coordinates, as the injected mouse calls take it. The column
  // counts visible columns only, so hidden ones must not be counted in.
  static TPoint Centre(TXPTreeList* g, int row, int column) {
    const TRect r = g->CellRect(g->Items(row), g->VisibleColumns(column));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The way is made in two moves, the first to the point halfway between the two cell centres, so
  // the grid sees the mouse under way before it arrives. The button goes up over the target cell.
  void Drag(TXPTreeList* g, int row, int column, int toRow, int toColumn) {
    const TPoint a = Centre(g, row, column), b = Centre(g, toRow, toColumn);
    InjectMouseMove(g->Handle(), a.x, a.y);
    InjectButton(VK_LBUTTON, true);
    InjectMouseMove(g->Handle(), (a.x + b.x) / 2, (a.y + b.y) / 2);
    InjectMouseMove(g->Handle(), b.x, b.y);
    InjectButton(VK_LBUTTON, false);
    Pump();
  }
  void Click(TXPTreeList* g, int row, int column, int button = VK_LBUTTON) {
    const TPoint p = Centre(g, row, column);
    InjectClick(g->Handle(), p.x, p.y, button);
    Pump();
  }
  // The form is painted at 0, 0 into a bitmap of its client size, so a position on the form is the
  // same position in the bitmap. The picture is a snapshot: take a new one after each change of
  // style.
  std::unique_ptr<TBitmap> Shot() {
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(420, 300));
    form->PaintTo(b->Canvas()->Handle(), 0, 0);
    return b;
  }
  // A pixel inside a cell, clear of its grid line and text.
  static COLORREF CellGround(TBitmap& b, TXPTreeList* g, int row, int column) {
    const TRect r = g->CellRect(g->Items(row), g->VisibleColumns(column));
    // CellRect counts from the grid's corner; Left and Top carry the point over to the form, which
    // is what the bitmap shows.
    return PixelAt(b, g->Left() + r.left + 1, g->Top() + r.top + 1);
  }
  // The indexes keep the order of SortedSelection, so a comparison checks the order of the rows as
  // well as which they are.
  std::vector<int> Rows(TXPTreeList* g) {
    std::vector<int> rows;
    const TRowList& s = g->SortedSelection();
    for (int i = 0; i < s.Count(); ++i) rows.push_back(s.Items(i)->Index());
    return rows;
  }
};
}  // namespace

// The same block, rows 2 to 5 and columns 1 to 3, is dragged in both grids so that one picture
// shows both styles. The selection is not made again afterwards: the later pictures differ only by
// the properties set in between.
TEST(XPTreeList, ADragSelectsTheBlockAndEachStyleDrawsIt) {
  TGridsForm f;
  f.Drag(f.grid, 2, 1, 5, 3);
  EXPECT_EQ(f.Rows(f.grid), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(f.grid->ColFrom(), 1);
  EXPECT_EQ(f.grid->ColTo(), 3);
  EXPECT_EQ(f.grid->GetBlockColumnCount(), 3);
  EXPECT_EQ(f.ups, 1);
  EXPECT_EQ(f.clicks, 0) << "a multi-cell drag raises OnMouseUp only";
  EXPECT_FALSE(f.grid->Editing());
  // A capture left behind would send the mouse input of the second drag to this grid.
  EXPECT_EQ(GetCapture(), HWND(0));
  f.Drag(f.sheet, 2, 1, 5, 3);
  auto shot = f.Shot();
  controls_test::WritePng(*shot, "xptreelist_block.png");
  // Rectangular: the twelve block cells, and the shade of their rows and columns.
  const int shownRows = f.grid->VisibleRowCount();
  // Rows 0 to 5 make six; with fewer on view the loop below would miss the end of the block.
  ASSERT_GE(shownRows, 6);
  for (int row = 0; row < shownRows; ++row)
    for (int column = 0; column < 4; ++column) {
      const bool rowIn = row >= 2 && row <= 5, columnIn = column >= 1;
      // Column 3 is the last, so columnIn needs no upper bound. Cell 3,2 is in both ranges and
      // navy, cell 3,0 shares only the rows and is shaded, and cell 0,0 shares neither and is
      // white.
      const COLORREF expected = rowIn && columnIn ? kNavy : rowIn || columnIn ? kShade : kWhite;
      EXPECT_EQ(TGridsForm::CellGround(*shot, f.grid, row, column), expected) << row << "," << column;
    }
  const TRect block = f.grid->CellRect(f.grid->Items(3), f.grid->VisibleColumns(2));
  bool highlightText = false;
  // Scans the middle line of cell 3,2, two pixels in from either side to keep the cell's edges
  // out. The ground there is navy, so a single white pixel can stand for the text.
  for (int x = block.left + 2; x < block.right - 2; ++x)
    highlightText |= PixelAt(*shot, f.grid->Left() + x, f.grid->Top() + (block.top + block.bottom) / 2) == kWhite;
  EXPECT_TRUE(highlightText) << "the block's text in the highlight text colour";

  // In reading order: row 2 from column 1, rows 3 and 4, row 5 up to column 3.
  f.grid->SetRectangularSelection(false);
  shot = f.Shot();
  controls_test::WritePng(*shot, "xptreelist_run.png");
  // Cell 3,0 is navy although it lies left of the first column, since the run wraps from one row
  // to the next. Cell 2,0 comes before the start and is shaded for its row alone, cell 1,1 for its
  // column alone.
  struct {
    int row, column;
    COLORREF ground;
  } run[] = {{2, 0, kShade}, {2, 1, kNavy}, {3, 0, kNavy}, {4, 3, kNavy}, {5, 0, kNavy}, {5, 3, kNavy}, {1, 1, kShade}};
  for (const auto& c : run) EXPECT_EQ(TGridsForm::CellGround(*shot, f.grid, c.row, c.column), c.ground);

  // The spreadsheet: a 2-pixel frame round the block, the block tinted, odd rows off-white.
  const TRect first = f.sheet->CellRect(f.sheet->Items(2), f.sheet->VisibleColumns(1));
  const TRect last = f.sheet->CellRect(f.sheet->Items(5), f.sheet->VisibleColumns(3));
  const int x0 = f.sheet->Left(), y0 = f.sheet->Top(), midY = (first.top + last.bottom) / 2;
  // The right edge of a rectangle is exclusive, so the two frame pixels there are right - 1 and
  // right - 2, against left and left + 1 on the other side.
  for (int d : {0, 1}) {
    EXPECT_EQ(PixelAt(*shot, x0 + first.left + d, y0 + midY), RGB(64, 64, 64));
    EXPECT_EQ(PixelAt(*shot, x0 + last.right - 1 - d, y0 + midY), RGB(64, 64, 64));
    EXPECT_EQ(PixelAt(*shot, x0 + (first.left + last.right) / 2, y0 + first.top + d), RGB(64, 64, 64));
  }
  // The third pixel is no longer frame, which fixes the thickness at exactly two.
  EXPECT_NE(PixelAt(*shot, x0 + first.left + 2, y0 + midY), RGB(64, 64, 64));
  const COLORREF tint = ColorToRGB(BlendColors(clHighlight, clWindow));
  // Three pixels in is just past the frame. The tint is combined bit by bit with the ground of the
  // row; on an even row that is the window colour, and if it is white the tint comes through
  // unchanged.
  EXPECT_EQ(PixelAt(*shot, x0 + first.left + 3, y0 + first.top + 3), tint & ColorToRGB(clWindow)) << "row 2";
  EXPECT_EQ(TGridsForm::CellGround(*shot, f.sheet, 0, 0), kWhite);
  // Rows count from 0, so row 1 is the first odd one.
  EXPECT_EQ(TGridsForm::CellGround(*shot, f.sheet, 1, 0), RGB(250, 250, 250));

  // Ultra flat: one line of the border colour.
  f.sheet->SetLookAndFeel(lfUltraFlat);
  f.sheet->SetBorderColor(clRed);
  shot = f.Shot();
  controls_test::WritePng(*shot, "xptreelist_ultraflat.png");
  EXPECT_EQ(PixelAt(*shot, x0, y0 + 60), RGB(255, 0, 0));
  EXPECT_EQ(PixelAt(*shot, x0 + f.sheet->Width() - 1, y0 + 60), RGB(255, 0, 0));
  // The pixel next to the border is not red, so the border is one pixel wide and not two.
  EXPECT_NE(PixelAt(*shot, x0 + 1, y0 + 60), RGB(255, 0, 0));
}

TEST(XPTreeList, ClicksRightClicksKeysAndBlockCopy) {
  TGridsForm f;
  // Without this option a click selects the cell and opens no editor, so the Ctrl+C further down
  // meets the grid itself.
  f.grid->SetOptions(f.grid->Options() & ~aoImmediateEditor);
  f.Click(f.grid, 0, 0);
  EXPECT_EQ(f.clicks, 1) << "a one-cell click runs the base click handling";
  EXPECT_EQ(f.ups, 1);
  f.Drag(f.grid, 1, 1, 3, 2);
  ASSERT_EQ(f.Rows(f.grid), (std::vector<int>{1, 2, 3}));
  // Inside the block a right click keeps it; outside it moves the focus.
  f.Click(f.grid, 2, 2, VK_RBUTTON);
  EXPECT_EQ(f.Rows(f.grid), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(f.grid->ColFrom(), 1);
  EXPECT_TRUE(f.grid->CopyToClipboard(true));
  // A tab stands between cells and a line end after every row, the last included. Columns 0 and 3
  // and the captions are not in the text.
  EXPECT_EQ(ClipboardText(), "1,1\t1,2\r\n2,1\t2,2\r\n3,1\t3,2\r\n");
  // Beside the text, a picture of the block alone: its two columns, a header and three rows.
  ASSERT_TRUE(OpenClipboard(0));
  const auto* dib = static_cast<const uint8_t*>(GlobalLock(GetClipboardData(CF_DIB)));
  ASSERT_NE(dib, nullptr);
  int32_t width = 0, height = 0;
  // In the header of a DIB the width follows the 4-byte size field and the height comes at byte 8.
  // Both are copied out while the clipboard is still open.
  std::memcpy(&width, dib + 4, 4);
  std::memcpy(&height, dib + 8, 4);
  CloseClipboard();
  const TRect one = f.grid->CellRect(f.grid->Items(1), f.grid->VisibleColumns(1));
  const TRect two = f.grid->CellRect(f.grid->Items(1), f.grid->VisibleColumns(2));
  EXPECT_EQ(width, two.right - one.left);
  // The height of a DIB is negative when its rows run from the top down, so only its size counts.
  // The header is as high as a row, which makes four row heights in all.
  EXPECT_EQ(std::abs(height), 4 * f.grid->RowHeight());
  f.Click(f.grid, 5, 0, VK_RBUTTON);
  EXPECT_EQ(f.grid->FocusedNode(), f.grid->Items(5));
  EXPECT_EQ(f.Rows(f.grid), (std::vector<int>{5}));

  // Ctrl+C without an editor reaches OnKeyDown and nothing else.
  SetClipboard("before");
  f.keys.clear();
  InjectKeyStroke('C', MK_CONTROL);
  Pump();
  // Ctrl arrives as a key of its own before the C.
  EXPECT_EQ(f.keys, (std::vector<WORD>{VK_CONTROL, 'C'}));
  EXPECT_EQ(ClipboardText(), "before");
  // With one, the editor copies its selection.
  f.grid->ShowEditor();
  ASSERT_TRUE(f.grid->Editing());
  InjectKeyStroke('C', MK_CONTROL);
  Pump();
  // The whole cell text is copied although nothing was selected by hand: the editor opens with all
  // of its text selected.
  EXPECT_EQ(ClipboardText(), "5,0");

  // ResetView: nothing on an empty grid; else the focused row over every column.
  f.grid->HideEditor(false);
  f.grid->ResetView();
  EXPECT_EQ(f.Rows(f.grid), (std::vector<int>{5}));
  EXPECT_EQ(f.grid->ColFrom(), 0);
  EXPECT_EQ(f.grid->ColTo(), 3);
  // With no rows there is no focused row to select, and ColFrom reads -1 after the reset.
  f.sheet->ClearNodes();
  f.sheet->ResetView();
  EXPECT_EQ(f.sheet->ColFrom(), -1);
}

TEST(XPTreeList, AutoScrollFollowsTheVirtualClockAndEndsWithTheAnchorRow) {
  // The form lives in the inner block so that the grid and its timer are gone before the real
  // clock comes back.
  UseVirtualClock(true, 10000);
  {
    TGridsForm f;
    // Brings the grid to 30 rows, far more than it can show, so the scrolling below does not run
    // into the end.
    for (int i = 8; i < 30; ++i) f.grid->Add()->SetStrings(0, std::to_string(i));
    const TPoint a = TGridsForm::Centre(f.grid, 1, 1);
    InjectMouseMove(f.grid->Handle(), a.x, a.y);
    InjectButton(VK_LBUTTON, true);
    // 30 pixels below the grid: a line now, then one every 50 ms.
    InjectMouseMove(f.grid->Handle(), a.x, f.grid->Height() + 30);
    Pump();
    EXPECT_TRUE(f.grid->Dragging());
    EXPECT_EQ(f.grid->TopIndex(), 1);
    for (int top = 2; top <= 4; ++top) {
      InjectAdvanceClock(50);
      Pump();
      EXPECT_EQ(f.grid->TopIndex(), top);
    }
    // One millisecond short of the next step, so the top row must still be 4. This keeps the
    // interval from being shorter than 50 ms.
    InjectAdvanceClock(49);
    Pump();
    EXPECT_EQ(f.grid->TopIndex(), 4);
    // The anchor's row deleted: the drag ends and lets the mouse go.
    f.grid->DeleteNode(f.grid->Items(1));
    EXPECT_FALSE(f.grid->Dragging());
    EXPECT_EQ(f.grid->AutoScrollTimer(), 0u);
    EXPECT_EQ(GetCapture(), HWND(0));
    // Enough time for four more lines if the timer were still running.
    InjectAdvanceClock(200);
    Pump();
    EXPECT_EQ(f.grid->TopIndex(), 4);
    // The press from the start is still down for the injected mouse; this lets it go although the
    // drag is over.
    InjectButton(VK_LBUTTON, false);
    Pump();
  }
  UseVirtualClock(false);
}

// The counters run on from part to part, edited to 1 and 2, changed to 1, 1 and 2. A part put in
// between shifts the totals expected after it.
TEST(XPTreeList, TheTextEditorEditsCellsAndTellsRealChanges) {
  TGridsForm f;
  f.Click(f.grid, 1, 2);
  ASSERT_TRUE(f.grid->Editing()) << "the editor shows at once";
  auto* editor = dynamic_cast<TXPDXEdit*>(f.grid->InplaceEditor());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetText(), "1,2");
  EXPECT_FALSE(editor->GetEditModified()) << "an untouched cell reads as unchanged";
  // The cell's text is selected when the editor opens, so typing replaces "1,2" and does not add
  // to it.
  InjectText("12.5");
  Pump();
  EXPECT_EQ(editor->GetText(), "12.5");
  // One undo takes back the four typed characters together. The text typed next replaces the
  // cell's text again, and its line end posts the edit as Return does.
  InjectKeyStroke('Z', MK_CONTROL);
  Pump();
  EXPECT_EQ(editor->GetText(), "1,2");
  InjectText("12.5\n");
  Pump();
  EXPECT_FALSE(f.grid->Editing());
  EXPECT_EQ(f.grid->Items(1)->Strings(2), "12.5");
  EXPECT_EQ(f.edited, 1);
  EXPECT_EQ(f.changed, 1);
  // Opened and closed unchanged: OnEdited alone.
  f.grid->ShowEditor();
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(f.edited, 2);
  EXPECT_EQ(f.changed, 1);
  // A cell the user clears posts its empty text.
  f.grid->ShowEditor();
  // A single Backspace is enough, again because the whole text is selected.
  InjectKeyStroke(VK_BACK);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(f.grid->Items(1)->Strings(2), "");
  EXPECT_EQ(f.changed, 2);
  // Without the editor, a typed character starts it and lands in it.
  f.grid->SetOptions(f.grid->Options() & ~aoImmediateEditor);
  f.Click(f.grid, 3, 3);
  ASSERT_FALSE(f.grid->Editing());
  InjectText("7");
  Pump();
  ASSERT_TRUE(f.grid->Editing());
  // The typed character replaces the old text "3,3" rather than joining it.
  EXPECT_EQ(f.grid->InplaceEditor()->GetEditingText(), u"7");
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(f.grid->Items(3)->Strings(3), "7");
  // Put back because the parts below count on a click to open the editor.
  f.grid->SetOptions(f.grid->Options() | aoImmediateEditor);
  // Focus taken by another control posts the edit.
  f.Click(f.grid, 0, 3);
  InjectText("moved");
  Pump();
  f.sheet->SetFocus();
  Pump();
  EXPECT_FALSE(f.grid->Editing());
  EXPECT_EQ(f.grid->Items(0)->Strings(3), "moved");
  // Escape after typing leaves the cell as it was.
  f.Click(f.grid, 4, 0);
  InjectText("zzz");
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_EQ(f.grid->Items(4)->Strings(0), "4,0");

  // A double click in the editor reaches the grid and selects the word.
  f.grid->Items(5)->SetStrings(1, "hello world");
  f.Click(f.grid, 5, 1);
  ASSERT_TRUE(f.grid->Editing());
  // Asked for again after the click, since the pointer taken at the start belongs to an earlier
  // edit.
  editor = dynamic_cast<TXPDXEdit*>(f.grid->InplaceEditor());
  TWinControl* box = editor->EditControl();
  const int x = box->Width() - 12, y = box->Height() / 2;
  int own = 0;
  editor->OnDblClick = [&](TObject*) { ++own; };
  // Two clicks on one spot make the double click. The click that opened the editor does not pair
  // with them: each handler below has heard exactly one.
  InjectClick(box->Handle(), x, y);
  InjectClick(box->Handle(), x, y);
  Pump();
  EXPECT_EQ(own, 1);
  EXPECT_EQ(f.dblclicks, 1);
  EXPECT_EQ(editor->SelLength(), 5);
  // "hello " fills positions 0 to 5, so "world" starts at 6 and is five characters long.
  EXPECT_EQ(editor->SelStart(), 6);
}

TEST(XPTreeList, GridButtonEditAndClassicFrameAtEachLook) {
  TForm form(nullptr);
  form.SetClientSize(200, 60);
  auto* edit = new TXPDXCustomButtonEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(10, 10, 145, 19);
  int clicks = 0;
  edit->OnButtonClick = [&](TObject*) { ++clicks; };
  edit->SetShowButton(false);
  form.Show();
  // The edit needs the focus for the injected key to reach it.
  edit->SetFocus();
  Pump();
  InjectKeyStroke(VK_RETURN, MK_CONTROL);
  Pump();
  EXPECT_EQ(clicks, 1) << "Ctrl+Enter runs the button with the button hidden";

  // A single border: the window's own, sunk in as well with Ctl3D, at any look.
  auto* framed = new TXPDXEdit(&form);
  framed->SetParent(&form);
  framed->SetBorderStyle(bsSingle);
  for (bool ctl3D : {true, false}) {
    controls_test::TLook l(1);
    framed->SetCtl3D(ctl3D);
    // Both borders are window styles given at creation, so the window is made anew after Ctl3D
    // changes, and its handle is read afresh for each check.
    framed->RecreateWnd();
    EXPECT_TRUE(GetWindowLongA(framed->Handle(), GWL_STYLE) & LONG(WS_BORDER));
    EXPECT_EQ(bool(GetWindowLongA(framed->Handle(), GWL_EXSTYLE) & LONG(WS_EX_CLIENTEDGE)), ctl3D);
  }
  // Taken away before the form is painted below, where it would be part of the picture.
  delete framed;

  auto* text = new TXPDXEdit(&form);
  text->SetParent(&form);
  text->SetBounds(10, 35, 145, 19);
  text->SetText("Wide");
  for (int look : {0, 1, 2}) {
    SCOPED_TRACE(look);
    controls_test::TLook l(look);
    text->RecreateWnd();
    text->Invalidate();
    Pump();
    std::unique_ptr<TBitmap> b(controls_test::NewBitmap(200, 60));
    form.PaintTo(b->Canvas()->Handle(), 0, 0);
    controls_test::WritePng(*b, "xpdxedit_look" + std::to_string(look) + ".png");
    EXPECT_EQ(text->OuterWidth(), 0);
    EXPECT_EQ(text->InnerWidth(), 1);
    // The system colours hold for looks 0 and 1; look 2 takes both from the theme's edit class
    // instead.
    COLORREF fill = ColorToRGB(clWindow), ink = ColorToRGB(clWindowText);
    if (look == 2) {
      const HTHEME theme = OpenThemeData(0, u"EDIT");
      GetThemeColor(theme, EP_EDITTEXT, ETS_NORMAL, TMT_FILLCOLOR, &fill);
      GetThemeColor(theme, EP_EDITTEXT, ETS_NORMAL, TMT_TEXTCOLOR, &ink);
      CloseThemeData(theme);
    }
    // This is the outermost corner pixel of the edit, where a frame would show first.
    EXPECT_EQ(PixelAt(*b, 10, 35), fill) << "no frame of the look's own";
    bool inked = false;
    // The area covers the start of the text and stays inside the 19-pixel control. A pixel must
    // match the text colour exactly, so the blended edges of letters do not count.
    for (int y = 36; y < 53; ++y)
      for (int x = 12; x < 60; ++x) inked |= PixelAt(*b, x, y) == ink;
    EXPECT_TRUE(inked) << "the text in the edit text colour";
  }
}
// A wrapper column's rows are edited each with the editor of the column its
// event answers: a pick list, a spin edit with that column's bounds (the
// value clamped to them), or, without an answer, the text editor; the
// served columns' own cells stay untouched.
TEST(XPTreeList, AWrapperColumnEditsEachRowWithTheEditorOfItsColumn) {
  TGridsForm f;
  TXPTreeList* g = f.grid;
  auto* wrapper = g->CreateColumnOf<TdxTreeListWrapperColumn>();
  auto* pick = g->CreateColumnOf<TdxTreeListPickColumn>();
  pick->Items = {"1k", "1MEG"};
  auto* spin = g->CreateColumnOf<TdxTreeListSpinColumn>();
  spin->MinValue = 1, spin->MaxValue = 8;
  // The casts give both pointers one type, which the braced list needs. Hidden, the two columns
  // have no cells to click, yet they still lend their editors.
  for (TdxTreeListColumn* c : {static_cast<TdxTreeListColumn*>(pick), static_cast<TdxTreeListColumn*>(spin)})
    c->SetVisible(false);
  // Four columns of 60 and the wrapper's 120 make 360, which fits into the 400-pixel grid, so the
  // wrapper's cells can be clicked without scrolling.
  for (int c = 0; c < 4; ++c) g->Columns(c)->SetWidth(60);
  wrapper->SetWidth(120);
  // Rows from 3 on leave the column as it came in, which is the case without an answer.
  wrapper->OnGetReferenceColumn = [&](TdxTreeListWrapperColumn*, TdxTreeListNode* node, TdxTreeListColumn*& column) {
    if (node->Index() == 0) column = pick;
    if (node->Index() == 1 || node->Index() == 2) column = spin;
  };
  // The starting value 3 lies within the spin bounds but is not in the pick list; the pick editor
  // shows it all the same.
  for (int r = 0; r < 4; ++r) g->Items(r)->SetStrings(wrapper->Index(), "3");
  struct Case {
    int row;
    const char* typed;
    const char* editor;  // the editor's class
    const char* posted;
  } cases[] = {
      {0, "1MEG", "TXPDXCombobox", "1MEG"},
      {1, "5", "TXPDXSpinEdit", "5"},
      {2, "99", "TXPDXSpinEdit", "8"},
      {3, "1 k", "TXPDXEdit", "1 k"},
  };
  for (const Case& c : cases) {
    // Clicking goes by the visible position, while reading and writing a cell goes by the column's
    // own index.
    f.Click(g, c.row, wrapper->VisibleIndex());
    ASSERT_TRUE(g->Editing()) << c.row;
    TdxInplaceEdit* editor = g->InplaceEditor();
    // The plain edit is tried last, so an editor derived from it would still be told by its own
    // class.
    const std::string kind = dynamic_cast<TXPDXCombobox*>(editor)   ? "TXPDXCombobox"
                             : dynamic_cast<TXPDXSpinEdit*>(editor) ? "TXPDXSpinEdit"
                             : dynamic_cast<TXPDXEdit*>(editor)     ? "TXPDXEdit"
                                                                    : "other";
    EXPECT_EQ(kind, c.editor) << c.row;
    EXPECT_EQ(editor->GetEditingText(), u"3") << "the editor takes the wrapper's cell";
    if (auto* combo = dynamic_cast<TXPDXCombobox*>(editor)) {
      ASSERT_EQ(combo->Items()->Count(), 2);
      EXPECT_EQ(combo->Items()->Strings(1), "1MEG");
    }
    if (auto* spinEdit = dynamic_cast<TXPDXSpinEdit*>(editor)) {
      EXPECT_EQ(spinEdit->MinValue, 1);
      EXPECT_EQ(spinEdit->MaxValue, 8);
    }
    InjectKeyStroke('A', MK_CONTROL);
    InjectText(c.typed);
    InjectKeyStroke(VK_RETURN);
    Pump();
    EXPECT_FALSE(g->Editing());
    // The 99 typed in row 2 is above the maximum and is posted as 8; the other texts are posted as
    // typed.
    EXPECT_EQ(g->Items(c.row)->Strings(wrapper->Index()), c.posted) << c.row;
    EXPECT_EQ(g->Items(c.row)->Strings(pick->Index()), "") << c.row;
    EXPECT_EQ(g->Items(c.row)->Strings(spin->Index()), "") << c.row;
  }
  // Removing a served column while its editor edits a wrapped row drops the edit.
  f.Click(g, 1, wrapper->VisibleIndex());
  ASSERT_TRUE(g->Editing());
  g->DeleteColumn(spin);
  EXPECT_FALSE(g->Editing());
  // The 5 was posted by the second case above, and the dropped edit has not touched it.
  EXPECT_EQ(g->Items(1)->Strings(wrapper->Index()), "5");
}

// A definition gives the grid its options and its columns in their order; an
// option it does not name is off.
TEST(XPTreeList, ADefinitionSetsTheOptionsAndListsTheColumns) {
  // The reader creates objects by class name, so the grid's classes must be registered before the
  // stream is read.
  RegisterXPTreeListFormClasses();
  const char* text =
      "object F: TForm\n"
      "  object G: TXPTreeList\n"
      "    Width = 320\n"
      "    Options = [aoEditing, aoTabThrough, aoMultiSelect]\n"
      "    Columns = <\n"
      "      item\n        Caption = 'Vd (V)'\n        Width = 158\n      end\n"
      "      item\n        Caption = 'Id (A)'\n        Width = 120\n      end>\n"
      "  end\n"
      "end\n";
  TMemoryStream stream;
  WriteFormBinary(ParseFormText(text), stream);
  // Writing leaves the position at the end of the stream; reading has to start from the beginning.
  stream.SetPosition(0);
  TForm form(nullptr);
  ReadComponentFromStream(stream, &form);
  auto* g = dynamic_cast<TXPTreeList*>(form.FindComponent("G"));
  ASSERT_NE(g, nullptr);
  // Compared for equality, so an option left on by default would fail as much as a missing one.
  EXPECT_EQ(g->Options(), TdxTreeListOptions(aoEditing | aoTabThrough | aoMultiSelect));
  ASSERT_EQ(g->ColumnCount(), 2);
  const struct {
    const char* caption;
    int width;
  } columns[] = {{"Vd (V)", 158}, {"Id (A)", 120}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g->Columns(i)->Caption(), columns[i].caption);
    EXPECT_EQ(g->Columns(i)->Width(), columns[i].width);
    EXPECT_EQ(g->Columns(i)->Index(), i);
  }
}
}  // namespace xp_tree_list_tests
