/*
 * Loads the gallery window from its form resource and fills its page control from the table of
 * pages. The constructor needs the loaded controls first, then sizes the form once, then lets each
 * table entry build its sheet. Lookups by caption work on those finished sheets.
 */
#include "GalleryForm.h"
#include <algorithm>
#include "FormStreams.h"
#include "GalleryPages.h"
#include "ResourceStreams.h"
#include "SysUtils.h"

TGalleryForm::TGalleryForm(TComponent* owner) : TForm(owner) {
  if (!InitInheritedComponent(this, HInstance())) throw Exception("UiGallery: the resource TGALLERYFORM is missing");
  pages_ = dynamic_cast<TPageControl*>(FindComponent("Pages"));
  if (!pages_) throw Exception("UiGallery: the gallery form has no page control \"Pages\"");
  size_t count = 0;
  const TGalleryPage* pages = GalleryPages(count);
  int width = 0, height = 0;
  for (size_t i = 0; i < count; ++i) {
    // Width and height peak separately: pages of 400 x 260 and 300 x 280 would ask for 400 x 280.
    width = std::max(width, pages[i].Width);
    height = std::max(height, pages[i].Height);
  }
  FitSheets(width, height);
  for (size_t i = 0; i < count; ++i) {
    // The form owns the sheet, and page builders take sheet->Owner() as owner of their controls.
    auto* sheet = new TTabSheet(this);
    sheet->SetName(std::string(pages[i].Caption) + "Page");
    sheet->SetCaption(pages[i].Caption);
    sheet->SetPageControl(pages_);
    pages[i].Build(sheet);
  }
  if (count) pages_->SetActivePageIndex(0);
}

// The page control grows until its sheets are width x height; the Close
// button keeps its place at the bottom right, and the form grows with them.
void TGalleryForm::FitSheets(int width, int height) {
  const TRect shown = pages_->DisplayRect();
  // Growth is clamped at zero, so smaller pages never shrink the form.
  const int dw = std::max(0, width - (shown.right - shown.left)), dh = std::max(0, height - (shown.bottom - shown.top));
  if (!dw && !dh) return;
  pages_->SetBounds(pages_->Left(), pages_->Top(), pages_->Width() + dw, pages_->Height() + dh);
  if (auto* close = dynamic_cast<TControl*>(FindComponent("Button_Close")))
    close->SetBounds(close->Left() + dw, close->Top() + dh, close->Width(), close->Height());
  SetClientSize(ClientWidth() + dw, ClientHeight() + dh);
}

TTabSheet* TGalleryForm::PageNamed(const std::string& caption) const {
  // Case is ignored, and the first match wins.
  for (int i = 0; i < pages_->PageCount(); ++i)
    if (SameText(pages_->Pages(i)->Caption(), caption)) return pages_->Pages(i);
  return nullptr;
}
