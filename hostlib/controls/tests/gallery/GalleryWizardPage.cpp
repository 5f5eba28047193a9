// The wizard page: a five-page wizard frame over a flat-tab page control,
// both caption flags off, with a picture per captioned page, so that the
// band comes and goes as the steps go.
#include "GalleryPages.h"
#include "WinXPButtons.h"
#include "XPTabs.h"
#include "XPWizard.h"

// Sets up the wizard between BeginLoading and Loaded, so Loaded has to stay last, after the pages,
// images, captions and button names are in place.
void BuildWizardPage(TTabSheet* sheet) {
  TComponent* owner = sheet->Owner();
  auto* wizard = new TXPWizard(owner);
  wizard->SetName("Wizard");
  wizard->BeginLoading();
  wizard->SetParent(sheet);
  wizard->SetAlign(alClient);
  auto* pages = new TXPPageControl(owner);
  pages->SetName("WizardPages");
  pages->SetParent(sheet);
  for (int i = 0; i < 5; ++i) {
    auto* page = new TXPTabSheet(owner);
    page->SetName("WizardStep" + std::to_string(i));
    page->SetCaption("Step " + std::to_string(i));
    page->SetPageControl(pages);
    auto* label = new TLabel(owner);
    label->SetParent(page);
    label->SetBounds(10, 10, 300, 16);
    label->SetCaption("This is step " + std::to_string(i) + " of five.");
  }
  auto* images = new TImageList(owner);
  images->SetSize(214, 74);
  TBitmap strip;
  // One bitmap of 642 x 74 carries three pictures side by side; the image list cuts it by its own
  // width, 642 / 214 = 3, so its SetSize has to come before Add. Three are enough for five pages
  // because the first and last show no caption.
  strip.SetSize(214 * 3, 74);
  const TColor colours[] = {TColor(RGB(70, 130, 180)), TColor(RGB(60, 160, 90)), TColor(RGB(200, 140, 40))};
  for (int i = 0; i < 3; ++i) {
    strip.Canvas()->Brush()->SetColor(colours[i]);
    strip.Canvas()->FillRect(Rect(214 * i, 0, 214 * (i + 1), 74));
  }
  images->Add(&strip, nullptr);
  wizard->SetCaptionOnFirstPage(false);
  wizard->SetCaptionOnLastPage(false);
  wizard->SetPageControl(pages);
  wizard->SetCaptionImages(images);
  // One caption and one instruction per page, added in page order.
  for (int i = 0; i < 5; ++i) {
    wizard->PageCaptions()->Add("Step " + std::to_string(i));
    wizard->PageInstructions()->Add("What step " + std::to_string(i) + " asks of you.");
  }
  const char* names[] = {"WizardCancel", "WizardBack", "WizardNext", "WizardFinish"};
  // The names are picked by the button's enum value, so their order has to follow TButton and
  // there must be at least wbCount of them.
  for (int b = 0; b < TXPWizard::wbCount; ++b) wizard->Button(TXPWizard::TButton(b))->SetName(names[b]);
  wizard->Loaded();
}
