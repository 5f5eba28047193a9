#include "GalleryForm.h"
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
  for (size_t i = 0; i < count; ++i) {
    auto* sheet = new TTabSheet(this);
    sheet->SetName(std::string(pages[i].Caption) + "Page");
    sheet->SetCaption(pages[i].Caption);
    sheet->SetPageControl(pages_);
    pages[i].Build(sheet);
  }
  if (count) pages_->SetActivePageIndex(0);
}

TTabSheet* TGalleryForm::PageNamed(const std::string& caption) const {
  for (int i = 0; i < pages_->PageCount(); ++i)
    if (SameText(pages_->Pages(i)->Caption(), caption)) return pages_->Pages(i);
  return nullptr;
}
