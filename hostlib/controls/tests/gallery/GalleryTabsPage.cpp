// The pages page: a flat-tab page control with three pages, one of them
// holding an edit, and beside it a narrow one with its tabs at the bottom,
// too many to fit, so that its scroller shows, and a themed page control.
#include "GalleryPages.h"
#include "StdCtrls.h"
#include "XPPageControl.h"
#include "XPTabs.h"
#include "XPTabs2.h"

namespace {
TXPPageControl* PlacePages(TComponent* owner, TWinControl* parent, const char* name, const TRect& bounds,
                           const std::vector<const char*>& captions) {
  auto* pages = new TXPPageControl(owner);
  pages->SetName(name);
  pages->SetParent(parent);
  pages->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
  pages->SetTabStop(true);
  for (const char* caption : captions) {
    auto* sheet = new TXPTabSheet(owner);
    sheet->SetName(std::string(name) + caption);
    sheet->SetCaption(caption);
    sheet->SetPageControl(pages);
    auto* label = new TLabel(owner);
    label->SetParent(sheet);
    label->SetBounds(10, 10, 200, 16);
    label->SetCaption(std::string("This is page ") + caption + ".");
  }
  pages->SetActivePage(pages->Pages(0));
  return pages;
}
}  // namespace

void BuildTabsPage(TTabSheet* sheet) {
  TComponent* owner = sheet->Owner();
  TXPPageControl* pages = PlacePages(owner, sheet, "XPPages", Rect(10, 10, 230, 160), {"One", "Two", "Three"});
  auto* edit = new TEdit(owner);
  edit->SetName("XPPagesEdit");
  edit->SetParent(pages->Pages(0));
  edit->SetBounds(10, 40, 150, 21);
  TXPPageControl* scrolled = PlacePages(owner, sheet, "XPScrolled", Rect(240, 10, 390, 110),
                                        {"First", "Second", "Third", "Fourth", "Fifth", "Sixth"});
  scrolled->SetTabPosition(xtpBottom);
  // A tab set under the pages, its selected caption in the window text
  // colour as the front end sets it.
  auto* tabSet = new TXPTabSet(owner);
  tabSet->SetName("XPTabSet");
  tabSet->SetParent(sheet);
  tabSet->SetBounds(10, 160, 220, 21);
  tabSet->Colors()->Set(TXPTabSetColors::crActiveText, clWindowText);
  tabSet->SetOptions(tabSet->Options() | tsoHotTrack);
  for (const char* caption : {"Template", "Preview", "Model file"}) tabSet->Tabs()->Add(caption);
  tabSet->SetTabIndex(0);
  // The themed page control below the scrolled one.
  auto* themed = new TWinXPPageControl(owner);
  themed->SetName("XPThemed");
  themed->SetParent(sheet);
  themed->SetBounds(240, 115, 150, 65);
  for (const char* caption : {"Alpha", "Beta"}) {
    auto* page = new TWinXPTabSheet(owner);
    page->SetName(std::string("XPThemed") + caption);
    page->SetCaption(caption);
    page->SetPageControl(themed);
  }
}
