#pragma once
// The transistor wizard's fixed texts: the caption and instruction of each of
// its 28 pages, the two sets of characteristic groups of pages 4 and 5, and
// the grids of the data pages with their columns and default row counts.
#include <string>
#include <vector>

constexpr int kBJTPageCount = 28;

struct TBJTPageText {
  const char* Caption;
  const char* Instruction;
};
// Page p's caption and instruction (empty on pages 0 and 27).
const TBJTPageText& BJTPageText(int page);

struct TBJTGroupText {
  const char* Name;
  const char* Caption;
};
// Page 4: the data-sheet groups; page 5: the measured ones.
const std::vector<TBJTGroupText>& BJTVendorGroups();
const std::vector<TBJTGroupText>& BJTMeasuredGroups();

struct TBJTGridText {
  int Page;
  const char* Name;
  std::vector<const char*> Columns;
  int Rows;  // the rows it starts with and gets back from Clear Fields
};
// Every grid of the wizard, pages 10 and 11 with their two tables each.
const std::vector<TBJTGridText>& BJTGrids();

// A parameter box of a results page; its set's text for Parameter fills it.
struct TBJTBoxText {
  int Page;
  const char* Parameter;
  const char* Name;
};
const std::vector<TBJTBoxText>& BJTResultBoxes();
// The Restore button of a results page.
const char* BJTRestoreButton(int page);

struct TBJTSeriesText {
  const char* Title;
  unsigned Colour;  // a Windows colour
};
struct TBJTChartText {
  int Page;
  const char* Name;
  const char* BottomTitle;
  const char* LeftTitle;
  const char* LeftFormat;  // empty: the chart's own
  bool LogBottom;
  std::vector<TBJTSeriesText> Series;
};
const std::vector<TBJTChartText>& BJTCharts();
