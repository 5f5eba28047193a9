/*
 * Checks the shared number, wildcard, formatting, float and grid helpers against fixed inputs and
 * exact results. The table-driven tests print the failing input and carry on, so one bad case does
 * not hide the next. The grid tests build small grids with a local helper, and the routines then
 * sort, extend, clear or select rows in place. Messages are compared word for word, so a changed
 * wording fails here.
 */
#include <gtest/gtest.h>

#include "ExtractionMath.h"
#include "FileOpenSave.h"
#include "FloatChecks.h"
#include "ResultFormats.h"
#include "StringFunctions.h"
#include "StringGridProcedures.h"

TEST(ValidateNumberText, SuffixesUnitsAndRefusals) {
  // A scale letter becomes an exponent and a unit is dropped, so 10mA turns into 10E-3. Text that
  // stops being a number keeps its readable start beside the message, as 5x leaves 5, while a
  // value below zero leaves nothing. A scale letter after a typed exponent is ignored: 1E3k stays
  // 1E3. An empty field is accepted.
  const std::string invalid = "The value you have entered is not a valid floating point value.";
  struct Case {
    const char* typed;
    char decimal;
    const char* text;
    std::string message;
  } cases[] = {
      {"1Meg", '.', "1E+6", ""},
      {"10mA", '.', "10E-3", ""},
      {"25u", '.', "25E-6", ""},
      {"k", '.', "1E+3", ""},
      {"2.5e-3", '.', "2.5e-3", ""},
      {"5V", '.', "5", ""},
      {"-5", '.', "", "Enter a value greater than zero."},
      {"5x", '.', "5", invalid},
      {"1E3k", '.', "1E3", ""},
      {"1.5", ',', "1", invalid},
      {"", '.', "", ""},
  };
  for (const Case& c : cases) {
    TNumberEditResult r = ValidateNumberText(c.typed, c.decimal);
    EXPECT_EQ(r.Text, c.text) << c.typed;
    EXPECT_EQ(r.Message, c.message) << c.typed;
  }
}

TEST(WildcardMatch, StarsQuestionMarksAndCase) {
  // A pattern has to cover the whole text, so A*B refuses ABC. A star also matches nothing, as B*
  // does on B, while a question mark needs exactly one character.
  struct Case {
    const char* text;
    const char* pattern;
    bool match;
  } cases[] = {{"BASE", "B*", true},     {"B", "B*", true},    {"MyBaseX", "*Base*", true},
               {"Bas", "*Base*", false}, {"X", "?", true},     {"XY", "?", false},
               {"", "?", false},         {"", "*", true},      {"base", "B*", false},
               {"AB", "A*B", true},      {"ABC", "A*B", false}};
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.text, c.pattern), c.match) << c.text << " " << c.pattern;
  // The third argument turns case sensitivity on. The search in a list below ignores case, since
  // b* finds Base.
  EXPECT_TRUE(WildcardMatchText("base", "B*", false));
  EXPECT_FALSE(WildcardMatchText("base", "B*", true));
  TStringList pins;
  pins.Add("Collector");
  pins.Add("Base");
  pins.Add("Emitter");
  EXPECT_EQ(FindWildcardIndex(pins, "b*"), 1);
  EXPECT_EQ(FindWildcardIndex(pins, "Gate"), -1);
}

TEST(SharedRoutines, CommaFilterModelPathAndBoxFormats) {
  // Each comma is replaced, even where the result is no longer one number.
  EXPECT_EQ(ReplaceCommaWithPoint("1,5e-9,2"), "1.5e-9.2");
  EXPECT_EQ(ModelPathFromAnswer("C:\\models\\Q1"), "C:\\models\\Q1.MDL");
  EXPECT_EQ(ModelPathFromAnswer("/m/Q1.lib"), "/m/Q1.lib");
  // The dot belongs to the folder, so the name still counts as having no extension and gets one.
  EXPECT_EQ(ModelPathFromAnswer("/m.d/Q1"), "/m.d/Q1.MDL");
  EXPECT_EQ(FormatScientific(1e-16), "1.0000E-0016");
  EXPECT_EQ(FormatScientific(1.00227e-15), "1.0023E-0015");
  EXPECT_EQ(FormatFixed(145.80976), "145.8098");
  EXPECT_EQ(FormatFixed(2), "2.0000");
  EXPECT_EQ(PercentError(2, 1), 50);
  // A zero first value would divide by zero; it gives 100 against a nonzero second value and 0
  // against another zero.
  EXPECT_EQ(PercentError(0, 4), 100);
  EXPECT_EQ(PercentError(0, 0), 0);
}

TEST(FloatChecks, FaultsAreRaisedNotPropagated) {
  EXPECT_THROW(CheckedDivide(1, 0), EZeroDivide);
  EXPECT_THROW(CheckedLn(0), EInvalidOp);
  EXPECT_THROW(CheckedLog10(-1), EInvalidOp);
  EXPECT_THROW(CheckedExp(1000), EOverflow);
  EXPECT_THROW(CheckedSqrt(-1), EInvalidOp);
  EXPECT_DOUBLE_EQ(CheckedDivide(1, 4), 0.25);
  // Equal values whose spread rounds below zero have no spread.
  EXPECT_EQ(SampleSpread(2, 2 * 0.1 + 2 * 0.2, 2 * 0.3 * 0.3), 0);
  // The arguments are count, sum and sum of squares, here for the one value 5. A single sample has
  // no spread.
  EXPECT_EQ(SampleSpread(1, 5, 25), 0);
}

namespace {

TDataGrid Grid(std::vector<std::vector<std::string>> rows, std::vector<std::string> captions = {"Ib (A)", "Vbe (V)"}) {
  TDataGrid g;
  g.Captions = std::move(captions);
  g.Rows = std::move(rows);
  return g;
}

}  // namespace

TEST(GridProcedures, SortsByValueAndDropsIncompleteRows) {
  TDataGrid g = Grid({{"1E-4", "0.7"}, {"1E-5", "0.6"}, {"", "0.5"}, {"2E-4", ""}, {"5e-5", "0.65"}});
  // Ordering is by number: as text, 1E-4 would come before 1E-5. A row with either cell empty
  // goes, which leaves three of the five.
  SortGridAndDropIncomplete(g);
  // Stops the test on a wrong count, because the cell reads below need three rows.
  ASSERT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.Cell(0, 0), "1E-5");
  EXPECT_EQ(g.Cell(1, 0), "5e-5");
  EXPECT_EQ(g.Cell(2, 0), "1E-4");
  AddEmptyRows(g, 2);
  EXPECT_EQ(g.RowCount(), 5);
  ClearGrid(g);
  EXPECT_EQ(g.RowCount(), 0);
}

TEST(GridProcedures, DuplicatesByTextOrValue) {
  std::string message;
  TDataGrid g = Grid({{"0.7", "1"}, {"0.65", "2"}, {"", "3"}, {"0.65", "4"}});
  // Sorting brings the two 0.65 rows together as rows 0 and 1, which the selection must then name.
  SortGridAndDropIncomplete(g);
  EXPECT_FALSE(CheckGridDuplicates(message, g));
  EXPECT_EQ(message, "Two values in the column 'Ib (A)' are the same. Delete one of these rows and try again.");
  EXPECT_EQ(g.SelectedFirst, 0);
  EXPECT_EQ(g.SelectedLast, 1);
  // The texts differ in the case of the exponent letter, but the values are equal.
  TDataGrid h = Grid({{"1E-4", "1"}, {"1e-4", "2"}});
  EXPECT_FALSE(CheckGridDuplicates(message, h));
  TDataGrid k = Grid({{"1E-4", "1"}, {"2e-4", "2"}});
  EXPECT_TRUE(CheckGridDuplicates(message, k));
}

TEST(GridProcedures, NegativeZeroAndTextCells) {
  struct Case {
    const char* cell;
    bool negativeOk, positiveOk;
    std::string message;
  } cases[] = {
      {"-1", false, false, "Negative value in column 'Ib (A)'. All values should be greater than zero."},
      {"0", true, false, "Zero value in column 'Ib (A)'. All values should be greater than zero."},
      {"abc", false, false, "'abc' is not a valid floating point value"},
      {"1e-3", true, true, ""},
  };
  for (const Case& c : cases) {
    std::string m1, m2;
    TDataGrid g = Grid({{"1", "0.6"}, {c.cell, "0.7"}});
    // The negative check lets zero through and the positive check does not; text that is no number
    // fails both.
    EXPECT_EQ(CheckGridNegative(m1, g), c.negativeOk) << c.cell;
    EXPECT_EQ(CheckGridPositive(m2, g), c.positiveOk) << c.cell;
    // Only the positive check's message is compared, and only when that check refuses the cell.
    EXPECT_EQ(c.positiveOk ? "" : m2, c.message) << c.cell;
    if (!c.positiveOk) {
      EXPECT_EQ(g.SelectedFirst, 1);
    }
  }
  // From column 1 on: a zero in column 0 passes.
  std::string m;
  TDataGrid g = Grid({{"0", "2e-12"}, {"1", "1e-12"}});
  EXPECT_TRUE(CheckGridPositive(m, g, 1));
}
