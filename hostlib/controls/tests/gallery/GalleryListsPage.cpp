// The lists page, laid out as a 360 x 300 form: a vertical scroll bar of 100
// showing 10 at a time, a horizontal one with its thumb in the middle, a list
// of 10 items showing 4 rows, a check-box list that allows grayed boxes, a
// list of two columns, an editable combo with its second button and a
// pick-only one of ten items.
#include <string>
#include "FormStreams.h"
#include "GalleryPages.h"
#include "SysUtils.h"
#include "XPCombo.h"
#include "XPGraphics.h"
#include "XPLists.h"
#include "XPScrolls.h"

namespace {
// What the script reads of the scroll bars and of the check boxes.
void PublishListsPage() {
  static bool done = false;
  if (done) return;
  done = true;
  using P = TPersistent*;
  RegisterPropertyTable(
      {IsInstanceOf<TCustomXPScrollBar>, {}, {{"Position", [](P p) -> std::string {
                                                 return IntToStr(dynamic_cast<TCustomXPScrollBar*>(p)->Position());
                                               }}}});
  // The items' check states, one letter each: U, C or G.
  RegisterPropertyTable({IsInstanceOf<TCustomXPListBox>, {}, {{"CheckStates", [](P p) {
                                                                 auto* list = dynamic_cast<TCustomXPListBox*>(p);
                                                                 std::string states;
                                                                 for (int i = 0; i < list->Count(); ++i)
                                                                   states += "UCG"[list->GetState(i)];
                                                                 return states;
                                                               }}}});
}

TCustomXPScrollBar* PlaceBar(TComponent* owner, TWinControl* parent, const char* name, bool vertical, const TRect& r) {
  auto* bar = new TCustomXPScrollBar(owner);
  bar->SetName(name);
  bar->SetParent(parent);
  bar->SetVertical(vertical);
  bar->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  return bar;
}

// A list with count items named prefix 0, prefix 1 ...; rows > 0 makes
// it that many plain rows (the font's height) high.
TXPListBox* PlaceList(TComponent* owner, TWinControl* parent, const char* name, const TRect& r, const char* prefix,
                      int count, int rows = 0) {
  auto* list = new TXPListBox(owner);
  list->SetName(name);
  list->SetParent(parent);
  list->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  for (int i = 0; i < count; ++i) list->Items()->Add(std::string(prefix) + " " + IntToStr(i));
  if (rows > 0) list->SetHeight(rows * FontHeightOf(list->Font()) + list->Height() - list->ClientHeight());
  return list;
}
}  // namespace

void BuildListsPage(TTabSheet* sheet) {
  PublishListsPage();
  TComponent* owner = sheet->Owner();
  TCustomXPScrollBar* vertical = PlaceBar(owner, sheet, "VBar", true, Rect(10, 10, 27, 210));
  vertical->SetPageSize(10);
  vertical->LargeChange = 10;
  TCustomXPScrollBar* across = PlaceBar(owner, sheet, "HBar", false, Rect(40, 10, 190, 27));
  across->SetPosition(50);
  PlaceList(owner, sheet, "List", Rect(40, 40, 180, 100), "Item", 10, 4);
  TXPListBox* checks = PlaceList(owner, sheet, "Checks", Rect(200, 40, 350, 130), "Option", 0);
  checks->SetUseCheckBoxes(true);
  checks->AllowGrayed = true;
  for (const char* text : {"Gain", "Offset", "Noise", "Drift", "Limits"}) checks->Items()->Add(text);
  TXPListBox* columns = PlaceList(owner, sheet, "Columns", Rect(40, 140, 350, 220), "Node", 0);
  columns->SetColumns(2);
  for (int i = 0; i < 12; ++i) columns->Items()->Add("Node " + IntToStr(i));

  auto* combo = new TXPComboBox(owner);
  combo->SetName("Combo");
  combo->SetParent(sheet);
  combo->SetBounds(40, 240, 140, 21);
  for (const char* text : {"Alpha", "Beta"}) combo->Items()->Add(text);
  combo->SetShowButton2(true);
  auto* pick = new TXPComboBox(owner);
  pick->SetName("ComboList");
  pick->SetParent(sheet);
  pick->SetBounds(200, 240, 150, 21);
  pick->SetStyle(csDropDownList);
  pick->SetDropDownCount(3);
  for (const char* text : {"None", "One", "Two", "Off", "Three", "Four", "Five", "Six", "Seven", "Eight"})
    pick->Items()->Add(text);
}
