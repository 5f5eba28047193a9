// What the flat and the themed page control share of switching pages: the
// cyclic search for the next page, the focus handover of a switch, and the
// script's lookup of a tab by its text.
#pragma once
#include <algorithm>
#include <string>
#include <vector>
#include "Forms.h"
#include "ScriptQueries.h"
#include "XPGraphics.h"

// The page after (or before) start, round the end; start itself is not
// answered unless it is the only page whose tab may count.
template <class TPage>
TPage* FindNextPageIn(const std::vector<TPage*>& pages, TPage* start, bool goForward, bool checkTabVisible) {
  const int count = int(pages.size());
  if (count == 0) return nullptr;
  int i = int(std::find(pages.begin(), pages.end(), start) - pages.begin());
  if (i == count) i = goForward ? count - 1 : 0;
  const int from = i;
  do {
    i = goForward ? (i + 1) % count : (i + count - 1) % count;
    TPage* page = pages[size_t(i)];
    if (!checkTabVisible || page->TabVisible()) return page;
  } while (i != from);
  return nullptr;
}

// A switch away from a page that holds the form's focus first takes the
// focus to that page (the control inside may refuse to give it up, and then
// the switch does not happen), and moves it on to the new page, or the page
// control, before the old page hides.
class TPageFocusHandover {
public:
  TPageFocusHandover(TWinControl* control, TWinControl* old) : control_(control), form_(GetParentForm(control)) {
    if (!form_ || !old || !form_->ActiveControl() || !old->ContainsControl(form_->ActiveControl())) return;
    try {
      if (old->CanFocus()) form_->SetActiveControl(old);
    } catch (const EInvalidOperation&) {
    }
    if (form_->ActiveControl() != old) refused_ = true;
    else oldHeldFocus_ = true;
  }
  bool Refused() const { return refused_; }
  // Once the new page shows.
  void PageShown(TWinControl* page) {
    if (!oldHeldFocus_) return;
    if (page && page->CanFocus()) form_->SetActiveControl(page);
    else if (control_->CanFocus()) form_->SetActiveControl(control_);
  }
  // Once the switch is done: a page that took the focus hands it to its first control.
  void Finish(TWinControl* page) {
    if (page && form_ && form_->ActiveControl() == page) page->SelectNext(nullptr, true, true);
  }

private:
  TWinControl* control_;
  TCustomForm* form_;
  bool refused_ = false, oldHeldFocus_ = false;
};

// The script's "[tab]" item: a tab by its text without accelerators, or
// by index; notShown is what a tab that has no room on show is called.
template <class TTabsControl>
bool FindScriptTab(TControl* control, const std::string& item, RECT& rect, std::string& error, const char* notShown) {
  auto* tabs = dynamic_cast<TTabsControl*>(control);
  std::vector<std::string> texts;
  for (int i = 0; i < tabs->Tabs()->Count(); ++i) {
    std::string plain;
    StripAmpersands(tabs->Tabs()->Strings(i), plain);
    texts.push_back(plain);
  }
  const int i = ScriptItemIndex(texts, item);
  if (i < 0) return error = "no tab \"" + item + "\"", false;
  rect = tabs->TabRect(i);
  if (rect.right <= rect.left) return error = "the tab \"" + item + "\" " + notShown, false;
  return true;
}
