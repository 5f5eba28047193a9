// The measured-data grids on the library's tree list: paste and import by a
// table of texts, the keys, inserting rows, the shortcut menu, and a loader
// run through the grid's copy and back.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "Clipbrd.h"
#include "Diode_DC_Parameter_Extraction.h"
#include "Forms.h"
#include "GridMenu.h"
#include "ImportTextFile.h"
#include "StringGridProcedures.h"
#include "WinInject.h"
#include "WinUser.h"
#include "XPTreeList.h"

namespace measured_data_grid_tests {
namespace {
using TRows = std::vector<std::vector<std::string>>;

// A shown form with a two-column grid. The form is declared first because the grid's initializer
// uses it as owner, and deleting the form therefore deletes the grid as well.
struct TGridForm {
  TForm* form = new TForm(nullptr);
  TXPTreeList* grid = new TXPTreeList(form);
  explicit TGridForm(const TRows& rows = {}) {
    form->SetClientSize(300, 260);
    grid->SetParent(form);
    grid->SetBounds(10, 10, 280, 240);
    grid->SetOptions(grid->Options() | aoMultiSelect);
    grid->CreateColumn()->SetCaption("Vd (V)");
    grid->CreateColumn()->SetCaption("Id (A)");
    for (const auto& row : rows) {
      TdxTreeListNode* n = grid->Add();
      for (size_t c = 0; c < row.size(); ++c) n->SetStrings(int(c), row[c]);
    }
    form->Show();
    // Handles the messages caused by showing the form, so that a test starts with a settled grid.
    Application().ProcessMessages();
  }
  ~TGridForm() {
    delete form;
    // Drops injected input that is still waiting, so it cannot reach the next test's grid.
    ClearInjected();
  }
  TRows Rows() const {
    TRows rows;
    // Reads the two columns the constructor makes; a further column would not show up here.
    for (int r = 0; r < grid->Count(); ++r) rows.push_back({grid->Items(r)->Strings(0), grid->Items(r)->Strings(1)});
    return rows;
  }
  std::vector<int> Selected() const {
    std::vector<int> rows;
    for (int r = 0; r < grid->Count(); ++r)
      if (grid->Items(r)->Selected()) rows.push_back(r);
    return rows;
  }
  // Gives -1 when no row has the focus.
  int Focused() const { return grid->FocusedNode() ? grid->FocusedNode()->Index() : -1; }
};

// A file in the test's folder, written as given.
std::string WriteFile(const std::string& name, const std::string& text) {
  // Binary mode keeps CR, LF and CR LF as the test wrote them; text mode on Windows would turn
  // each LF into CR LF.
  const std::string path = (std::filesystem::current_path() / name).string();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}
}  // namespace

// Each case starts from the row 9, 9, which must disappear when there is text and stay when there
// is none. Replacing ignores the focused column, unlike the appending paste in the next test.
TEST(MeasuredDataGrid, PasteTakesEveryLineEndAndKeepsRowsWithoutText) {
  const struct {
    const char* what;
    bool hasText;
    std::string text;
    int focusedColumn;
    TRows expected;
  } cases[] = {
      {"CR LF", true, "0.6\t1e-6\r\n0.7\t2e-5\r\n", 0, {{"0.6", "1e-6"}, {"0.7", "2e-5"}}},
      {"LF, no last break", true, "0.6\t1e-6\n0.7\t2e-5", 0, {{"0.6", "1e-6"}, {"0.7", "2e-5"}}},
      {"CR", true, "0.6\t1e-6\r0.7\t2e-5\r", 0, {{"0.6", "1e-6"}, {"0.7", "2e-5"}}},
      {"cells kept as they are", true, " 0.6 \t\r\n", 0, {{" 0.6 ", ""}}},
      {"extra fields dropped", true, "0.6\t1e-6\t99\t98\r\n", 0, {{"0.6", "1e-6"}}},
      {"from the first column, whichever is focused", true, "1e-6\t5\r\n", 1, {{"1e-6", "5"}}},
      {"an empty line is an empty row", true, "0.6\t1\r\n\r\n0.7\t2", 0, {{"0.6", "1"}, {"", ""}, {"0.7", "2"}}},
      {"no text keeps the rows", false, "", 0, {{"9", "9"}}},
      {"an empty text keeps them too", true, "", 0, {{"9", "9"}}},
  };
  for (const auto& c : cases) {
    TGridForm f(TRows{{"9", "9"}});
    // A clipboard holding an empty text and one holding no text are different states; both must
    // keep the rows.
    if (c.hasText) Clipboard().SetAsText(c.text);
    else Clipboard().Clear();
    f.grid->SetFocusedNode(f.grid->Items(0));
    f.grid->SetFocusedColumnIndex(c.focusedColumn);
    // The menu's Paste and Ctrl+V replace the rows.
    EXPECT_EQ(ReplaceGridFromClipboard(*f.grid), !c.text.empty()) << c.what;
    EXPECT_EQ(f.Rows(), c.expected) << c.what;
  }
}

// A paste into the rows there are appends from the focused column.
TEST(MeasuredDataGrid, PasteIntoExistingRowsStartsAtTheFocusedColumn) {
  TGridForm f(TRows{{"9", "9"}});
  Clipboard().SetAsText("1e-6\t5\r\n");
  f.grid->SetFocusedNode(f.grid->Items(0));
  f.grid->SetFocusedColumnIndex(1);
  EXPECT_TRUE(PasteClipboardToGrid(*f.grid));
  // The first field lands in the focused second column and leaves the first cell empty. The second
  // field would fall beyond the last column and is dropped.
  EXPECT_EQ(f.Rows(), (TRows{{"9", "9"}, {"", "1e-6"}}));
}

// A line holding only a comma gives an empty row, while a blank line gives none. A short line is
// filled with empty cells, and quotes have no special meaning.
TEST(MeasuredDataGrid, ImportSplitsTrimsAndLeavesRowsWhenTheFileCannotBeRead) {
  const struct {
    const char* what;
    std::string text;
    TRows expected;
  } cases[] = {
      {"a row and an empty row", "0.6,1E-6\n,\n", {{"0.6", "1E-6"}, {"", ""}}},
      {"blank lines skipped, fields trimmed", "  \r\n 0.6 , 1E-6 \r\n\r\n0.7,2E-5", {{"0.6", "1E-6"}, {"0.7", "2E-5"}}},
      {"extra fields dropped, a short line", "0.6,1E-6,3,4\r0.7\r", {{"0.6", "1E-6"}, {"0.7", ""}}},
      {"quotes and headers are text", "\"Vd\",Id\n", {{"\"Vd\"", "Id"}}},
  };
  for (const auto& c : cases) {
    TGridForm f(TRows{{"9", "9"}});
    std::string message;
    ASSERT_TRUE(
        ImportTextFileToGrid(',', *f.grid, WriteFile("grid_import.csv", c.text), message, TImportMode::imReplace))
        << c.what;
    EXPECT_EQ(f.Rows(), c.expected) << c.what;
    EXPECT_EQ(message, "") << c.what;
  }
  TGridForm f(TRows{{"0.6", "1E-6"}, {"0.7", "2E-5"}});
  std::string appendMessage;
  // Without a mode argument the import appends, so the two rows there grow to three.
  ImportTextFileToGrid(',', *f.grid, WriteFile("grid_append.csv", "0.8,3E-4\n"), appendMessage);
  EXPECT_EQ(f.grid->Count(), 3) << "appended";
  // One path does not exist and the other is a folder; both must give the same message and leave
  // the rows alone.
  for (const std::string& path :
       {(std::filesystem::current_path() / "no such file.csv").string(), std::filesystem::current_path().string()}) {
    std::string message;
    EXPECT_FALSE(ImportTextFileToGrid(',', *f.grid, path, message, TImportMode::imReplace));
    EXPECT_EQ(message, "Cannot open file " + path + ".");
    EXPECT_EQ(f.grid->Count(), 3) << "the rows stay";
  }
}

TEST(MeasuredDataGrid, DownOnTheLastRowAddsOneRowAndCtrlVReplacesTheRows) {
  TGridForm f(TRows{{"0.6", "1"}, {"0.7", "2"}});
  // The grid gets its extra keys only through this handler, so the test has to connect it as a
  // form would.
  f.grid->OnKeyDown = [&](TObject*, WORD& key, TShiftState shift) { GridKeyDown(key, shift, *f.grid); };
  f.grid->SetFocus();
  f.grid->SetFocusedNode(f.grid->Items(0));
  // Injected keys wait until the messages are processed, so each press is carried out before the
  // next check.
  auto press = [&](WORD key) {
    InjectKey(key, true);
    InjectKey(key, false);
    Application().ProcessMessages();
  };
  press(VK_DOWN);
  EXPECT_EQ(f.grid->Count(), 2) << "Down on the first row adds none";
  EXPECT_EQ(f.Focused(), 1);
  press(VK_DOWN);
  EXPECT_EQ(f.grid->Count(), 3);
  EXPECT_EQ(f.Focused(), 2) << "the grid moves into the new row";

  Clipboard().SetAsText("0.6\t1e-6\n0.7\t2e-5");
  // Control stays down around the press of V, which makes the grid see the two as one shortcut.
  InjectKey(VK_CONTROL, true);
  press('V');
  InjectKey(VK_CONTROL, false);
  EXPECT_EQ(f.Rows(), (TRows{{"0.6", "1e-6"}, {"0.7", "2e-5"}}));
}

// With rows 1 and 2 selected, two blank rows go in at index 1 and the old rows follow: a, blank,
// blank, b, c, d. Without a selection one row is inserted at the focused row, or at index 4, after
// the last, when nothing has the focus.
TEST(MeasuredDataGrid, InsertAtTheSelectionElseTheFocusedRowElseTheEnd) {
  const struct {
    const char* what;
    std::vector<int> selected;
    int focused;
    int newFirst, added;
  } cases[] = {
      {"two rows selected", {1, 2}, 2, 1, 2},
      {"no selection: the focused row", {}, 2, 2, 1},
      {"neither: the end", {}, -1, 4, 1},
  };
  for (const auto& c : cases) {
    TGridForm f(TRows{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}});
    f.grid->ClearSelection();
    f.grid->SetFocusedNode(c.focused >= 0 ? f.grid->Items(c.focused) : nullptr);
    // Cleared a second time because moving the focus may itself select a row, which would hide the
    // cases without a selection.
    f.grid->ClearSelection();
    for (int r : c.selected) f.grid->Items(r)->SetSelected(true);
    InsertGridRows(*f.grid);
    ASSERT_EQ(f.grid->Count(), 4 + c.added) << c.what;
    for (int i = 0; i < c.added; ++i) EXPECT_EQ(f.grid->Items(c.newFirst + i)->Strings(0), "") << c.what;
    // The rows before stay in order and those after move down.
    const std::string order = "abcd";
    // Blank rows add nothing to the text, so joining the first column leaves just the old rows in
    // their present order.
    std::string after;
    for (int r = 0; r < f.grid->Count(); ++r) after += f.grid->Items(r)->Strings(0);
    EXPECT_EQ(after, order) << c.what;
    EXPECT_EQ(f.Focused(), c.newFirst) << c.what;
    EXPECT_EQ(f.Selected(), std::vector<int>{c.newFirst}) << c.what;
  }
}

// The shortcut menu's five grid actions (the dialogs' forms hold the menu
// itself); with no current grid they do nothing.
TEST(MeasuredDataGrid, MenuActionsActOnTheGridAndNoneWithoutOne) {
  TGridForm f(TRows{{"0.6", "1"}, {"0.7", "2"}, {"0.8", "3"}});
  // A known text, so that a copy made without a grid would be noticed.
  Clipboard().SetAsText("kept");
  CopyAllGridRows(nullptr);
  CopySelectedGridRows(nullptr);
  PasteGridRows(nullptr);
  DeleteSelectedGridRows(nullptr);
  InsertGridRowsAtSelection(nullptr);
  EXPECT_EQ(Clipboard().AsText(), "kept");
  EXPECT_EQ(f.grid->Count(), 3);

  SelectGridRows(*f.grid, 1, 2);
  CopySelectedGridRows(f.grid);
  EXPECT_EQ(Clipboard().AsText(), "0.7\t2\r\n0.8\t3\r\n");
  CopyAllGridRows(f.grid);
  EXPECT_EQ(Clipboard().AsText(), "0.6\t1\r\n0.7\t2\r\n0.8\t3\r\n");
  // The selection made before the two copies is still in force, so the last two rows go and the
  // first stays.
  DeleteSelectedGridRows(f.grid);
  EXPECT_EQ(f.Rows(), (TRows{{"0.6", "1"}}));
  PasteGridRows(f.grid);
  // The clipboard still holds the three rows of the full copy. Appending them to the one remaining
  // row would give four.
  EXPECT_EQ(f.grid->Count(), 3) << "Paste replaces the rows";
  Clipboard().Clear();
  PasteGridRows(f.grid);
  EXPECT_EQ(f.grid->Count(), 3) << "an empty clipboard keeps them";
  SelectGridRows(*f.grid, 0, 0);
  InsertGridRowsAtSelection(f.grid);
  EXPECT_EQ(f.grid->Count(), 4);
  EXPECT_EQ(f.grid->Items(0)->Strings(0), "");
}

// ReadDataGrid takes captions, rows, focus and selection into a plain copy, and WriteDataGrid puts
// them back. LoadThroughDataGrid does both around a loader, and writes the copy back even when the
// loader returns false.
TEST(MeasuredDataGrid, LoadersSeeAndChangeTheGridThroughItsCopy) {
  TGridForm f(TRows{{"0.7", "2"}, {"0.65", "1"}, {"", "5"}, {"0.65", "3"}});
  f.grid->SetFocusedNode(f.grid->Items(3));
  SelectGridRows(*f.grid, 1, 3);
  TDataGrid copy;
  ReadDataGrid(*f.grid, copy);
  EXPECT_EQ(copy.Captions, (std::vector<std::string>{"Vd (V)", "Id (A)"}));
  EXPECT_EQ(copy.Rows, f.Rows());
  EXPECT_EQ(copy.FocusedRow, 3);
  EXPECT_EQ(copy.SelectedFirst, 1);
  EXPECT_EQ(copy.SelectedLast, 3);
  // Written back unchanged, the grid is as it was.
  WriteDataGrid(copy, *f.grid);
  EXPECT_EQ(f.Rows(), copy.Rows);
  EXPECT_EQ(f.Selected(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(f.Focused(), 3);
  // The restored selection spans both columns, from 0 to 1.
  EXPECT_EQ(f.grid->ColFrom(), 0);
  EXPECT_EQ(f.grid->ColTo(), 1);

  // A loader that sorts, drops and marks: the duplicates stay selected.
  std::string message;
  // The row without a voltage is dropped and the rest are sorted. The two rows of 0.65 keep their
  // order, 1 before 3, and end up selected as rows 0 and 1.
  EXPECT_FALSE(LoadThroughDataGrid(*f.grid, [&](TDataGrid& g) {
    SortGridAndDropIncomplete(g);
    return CheckGridDuplicates(message, g);
  }));
  EXPECT_EQ(f.Rows(), (TRows{{"0.65", "1"}, {"0.65", "3"}, {"0.7", "2"}}));
  EXPECT_EQ(f.Selected(), (std::vector<int>{0, 1}));
  EXPECT_EQ(message, "Two values in the column 'Vd (V)' are the same. Delete one of these rows and try again.");

  // The diode's loader adds its blank rows to a grid of one row.
  TGridForm one(TRows{{"0.6", "1e-3"}});
  TDiodeDcParamExtraction diode;
  // The load fails for want of a second row, yet the filled-up grid of 18 rows reaches the form.
  EXPECT_FALSE(LoadThroughDataGrid(*one.grid, [&](TDataGrid& g) { return diode.LoadForwardData(g, message); }));
  EXPECT_EQ(message, "Enter two or more values into the grid.");
  EXPECT_EQ(one.grid->Count(), 18);
}
}  // namespace measured_data_grid_tests
