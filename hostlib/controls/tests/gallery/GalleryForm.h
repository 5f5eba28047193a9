#pragma once
// The gallery form, read from the module's TGALLERYFORM resource (the
// build's conversion of UiGallery.form beside this file): a page control
// that gets a sheet per gallery page, and a Close button.
#include "ComCtrls.h"
#include "Forms.h"

class TGalleryForm : public TForm {
public:
  explicit TGalleryForm(TComponent* owner);
  TPageControl* Pages() const { return pages_; }
  // The sheet whose tab reads caption, or nullptr.
  TTabSheet* PageNamed(const std::string& caption) const;

private:
  void FitSheets(int width, int height);
  TPageControl* pages_ = nullptr;
};
