#pragma once
// What the transistor wizard's code needs to know of its form's 28 pages:
// the names of the characteristic groups of pages 4 and 5, the grids of the
// data pages with the rows they start with, the parameter boxes and the
// charts of the results pages. The form holds their captions and places.
#include <vector>

constexpr int kBJTPageCount = 28;

// Page 4: the data-sheet groups; page 5: the measured ones.
const std::vector<const char*>& BJTVendorGroups();
const std::vector<const char*>& BJTMeasuredGroups();

struct TBJTGrid {
  int Page;
  const char* Name;
  int Rows;  // the rows it starts with and gets back from Clear Fields
};
// Every grid of the wizard, pages 10 and 11 with their two tables each.
const std::vector<TBJTGrid>& BJTGrids();

// A parameter box of a results page; its set's text for Parameter fills it.
struct TBJTBox {
  int Page;
  const char* Parameter;
  const char* Name;
};
const std::vector<TBJTBox>& BJTResultBoxes();
// The Restore button of a results page.
const char* BJTRestoreButton(int page);

struct TBJTChart {
  int Page;
  const char* Name;
};
const std::vector<TBJTChart>& BJTCharts();
