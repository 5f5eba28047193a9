#pragma once
// The gallery's pages, one per built unit of the control library: each row
// names its tab and fills its sheet. A unit's page is added as a row.
#include <string>
#include "ComCtrls.h"

struct TGalleryPage {
  const char* Caption;
  void (*Build)(TTabSheet* sheet);
  // The sheet's size the page is laid out for; the form grows to give it.
  int Width = 0, Height = 0;
};
const TGalleryPage* GalleryPages(size_t& count);

// The text page: smooth and system text, vertical text and a path
// ellipsis, drawn by a transparent control over a bitmap.
void BuildTextPage(TTabSheet* sheet);
// The buttons page, laid out as a 400 x 260 dialog: bit buttons, the check
// box, radio buttons, a group box, an up-down, a gradient panel under a
// splitter, and a transparent button.
constexpr int kButtonsPageWidth = 400, kButtonsPageHeight = 260;
void BuildButtonsPage(TTabSheet* sheet);
// The sections page: a collapse-sections panel of four sections.
void BuildSectionsPage(TTabSheet* sheet);
// The edits page: plain, read-only, disabled, password, number and
// transparent edits.
void BuildEditsPage(TTabSheet* sheet);
// The pages page: the page control with flat tabs, its tabs at the top and,
// scrolled, at the bottom.
void BuildTabsPage(TTabSheet* sheet);
// The wizard page: a five-page wizard frame.
void BuildWizardPage(TTabSheet* sheet);
// The lists page, 360 x 300: the scroll bars "VBar" (17 x 200, 100 with a
// page of 10) and "HBar" (at 50 of 100), the list "List" (10 items, 4 rows),
// the check-box list "Checks" (grayed allowed), "Columns" (two columns), the
// combo "Combo" ("Alpha", "Beta") and "ComboList" (10 items, 3 rows shown).
constexpr int kListsPageWidth = 360, kListsPageHeight = 300;
void BuildListsPage(TTabSheet* sheet);
// The grids page, a 420 x 300 form: "Grid" (4 columns, 8 rows, multi-select,
// row-and-column) and "Sheet" (spreadsheet, alternating rows), the label
// "GridCopy" telling what Ctrl+C copied.
constexpr int kGridsPageWidth = 420, kGridsPageHeight = 300;
void BuildGridsPage(TTabSheet* sheet);
// The chart page, 470 x 300 (wide enough for every tab to show): "Chart" (400 x 250: "Data sheet values"
// in red, "Calculated values" in green, the footer "N = 1.50" in blue) and the
// button "Steeper", which takes 0.1 off N and redraws the green curve.
constexpr int kChartPageWidth = 470, kChartPageHeight = 300;
void BuildChartPage(TTabSheet* sheet);
// The frame page: a button that shows the themed "Model" dialog.
void BuildFramePage(TTabSheet* sheet);
// What the controls' look is chosen from, as a line: "Level=<n>
// Face=<r,g,b>", and at level 2 " Edit=<fill r,g,b>/<text r,g,b>".
std::string DescribeLook();
