// The text page: a transparent control of the library over a bitmap,
// drawing each kind of text in a white cell of its own.
#include "ExtCtrls.h"
#include "GalleryPages.h"
#include "GalleryTextCells.h"
#include "ResourceStreams.h"
#include "SmoothText.h"
#include "StdCtrls.h"
#include "Themes.h"
#include "XPControls.h"

namespace {
TRect RectOf(const TGalleryCell& c) { return Rect(c.left, c.top, c.right, c.bottom); }

// The constructor and Paint both take the path from here, so the caption and the drawn text start
// from one string.
const std::u16string kPath = u"C:\\dir\\file.txt";
}  // namespace

// Its caption is the path as drawn, so that a snapshot lists it.
class TGalleryTextProbe : public TXPCustomTransparentControl {
public:
  explicit TGalleryTextProbe(TComponent* owner) : TXPCustomTransparentControl(owner) {
    Font()->SetName("Tahoma");
    Font()->SetHeight(-16);
    pathFont_.SetName("Tahoma");
    pathFont_.SetHeight(-11);
    // The probe has no parent yet, so a 1 x 1 bitmap lends a canvas to measure on. Font,
    // rectangle, ellipsis kind and smooth flag have to match those Paint uses for kPathCell, or
    // the caption would show another shortening than the picture does.
    TBitmap measure(1, 1);
    measure.Canvas()->Font()->Assign(&pathFont_);
    SetCaption(WideToUtf8(SmoothEllipsis(measure.Canvas(), kPath, RectOf(kPathCell), kEllipsisPath, kTextSmooth)));
  }

protected:
  // Fills the four cells and nothing else, so the backdrop stays visible between them and in
  // kClearCell. The fills come first because the texts are drawn onto them.
  void Paint() override {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(clWhite);
    for (const TGalleryCell* cell : {&kSmoothCell, &kSystemCell, &kPathCell, &kVerticalCell})
      c->FillRect(RectOf(*cell));
    auto draw = [&](const TGalleryCell& cell, const std::u16string& text, BYTE flags, int ellipsis, TFont* font) {
      DrawXPText(c, RectOf(cell), text, ellipsis, flags, kAlignTop, kAlignLeft, clBlack, font);
    };
    draw(kSmoothCell, u"&File", kTextSmooth, kEllipsisNone, Font());
    draw(kSystemCell, u"&File", 0, kEllipsisNone, Font());
    draw(kPathCell, kPath, kTextSmooth, kEllipsisPath, &pathFont_);
    draw(kVerticalCell, u"Vertical", kTextSmooth | kTextVertical | kTextTopToBottom, kEllipsisNone, Font());
  }

private:
  TFont pathFont_;
};

// The face colour goes through ColorToRGB first, since a system colour constant does not hold red,
// green and blue in its bytes. A face of RGB(212, 208, 200) at level 0 gives "Level=0
// Face=212,208,200" when no edit colours come back.
std::string DescribeLook() {
  const COLORREF face = ColorToRGB(XPColors().XPFaceColor);
  std::string line =
      Format("Level=%d Face=%d,%d,%d", GetXPLookLevel(), GetRValue(face), GetGValue(face), GetBValue(face));
  // clNone marks a colour as not supplied: the edit part is added only when the call has replaced
  // both.
  TColor fill = clNone, text = clNone;
  GetThemeEditColors(true, false, fill, text);
  if (fill != clNone && text != clNone)
    line += Format(" Edit=%d,%d,%d/%d,%d,%d", GetRValue(fill), GetGValue(fill), GetBValue(fill), GetRValue(text),
                   GetGValue(text), GetBValue(text));
  return line;
}

void BuildTextPage(TTabSheet* sheet) {
  TComponent* owner = sheet->Owner();
  auto* look = new TLabel(owner);
  look->SetName("LookInfo");
  look->SetParent(sheet);
  look->SetBounds(6, 4, 300, 14);
  look->SetCaption(DescribeLook());

  auto* backdrop = new TPanel(owner);
  backdrop->SetName("Backdrop");
  backdrop->SetParent(sheet);
  backdrop->SetBounds(6, 20, 260, 156);
  backdrop->ShowCaption = false;
  backdrop->SetCaption("");
  auto* picture = new TImage(owner);
  picture->SetName("Picture");
  picture->SetParent(backdrop);
  picture->SetAlign(alClient);
  picture->Stretch = true;
  picture->Picture()->Bitmap()->LoadFromResourceName(HInstance(), "GALLERY_BACKDROP");

  // Created after the picture and in the same parent, so that it lies over it. Its bounds count
  // from the backdrop's corner: 236 x 136 at (12, 10).
  auto* probe = new TGalleryTextProbe(owner);
  probe->SetName("TextProbe");
  probe->SetParent(backdrop);
  const TGalleryCell& b = kTextProbeBounds;
  probe->SetBounds(b.left, b.top, b.right - b.left, b.bottom - b.top);
}

namespace {
const TGalleryPage kPages[] = {{"Text", BuildTextPage},
                               {"Buttons", BuildButtonsPage, kButtonsPageWidth, kButtonsPageHeight},
                               {"Edits", BuildEditsPage},
                               {"Pages", BuildTabsPage},
                               {"Wizard", BuildWizardPage},
                               {"Sections", BuildSectionsPage},
                               {"Lists", BuildListsPage, kListsPageWidth, kListsPageHeight},
                               {"Frame", BuildFramePage},
                               {"Grids", BuildGridsPage, kGridsPageWidth, kGridsPageHeight},
                               {"Chart", BuildChartPage, kChartPageWidth, kChartPageHeight}};
}  // namespace

// The rows are static, so the pointer stays valid and the caller frees nothing; count follows the
// table when a row is added.
const TGalleryPage* GalleryPages(size_t& count) {
  count = std::size(kPages);
  return kPages;
}
