// The buttons page, a 400 x 260 dialog: the bit button's kinds, a
// four-image glyph and a disabled single-image one, the three-state check
// box, radio buttons in two groups and in a group box, a vertical up-down
// with a count of its steps, a transparent button, and a gradient panel along the bottom under a
// splitter with its notch.
#include "FormStreams.h"
#include "GalleryPages.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinXPButtons.h"
#include "XPExtCtrls.h"
#include "XPGroups.h"
#include "XPPanels.h"
#include "XPSplit.h"

namespace {
template <class T>
T* Place(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
  auto* c = new T(owner);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// Four 16 x 16 images (up, disabled, down, stay-down): a square whose
// colour tells which one is drawn.
void FillFourImageGlyph(TBitmap& glyph) {
  glyph.SetSize(64, 16);
  const TColor colours[] = {clGreen, clGray, clNavy, clMaroon};
  TCanvas* c = glyph.Canvas();
  c->Brush()->SetColor(clOlive);  // the bottom-left pixel: transparent
  c->FillRect(Rect(0, 0, 64, 16));
  for (int i = 0; i < 4; ++i) {
    c->Brush()->SetColor(colours[i]);
    c->FillRect(Rect(i * 16 + 3, 3, i * 16 + 13, 13));
  }
}

// One 16 x 16 image: a red square on an olive ground, which greys to 166.
void FillOneImageGlyph(TBitmap& glyph) {
  glyph.SetSize(16, 16);
  TCanvas* c = glyph.Canvas();
  c->Brush()->SetColor(clOlive);
  c->FillRect(Rect(0, 0, 16, 16));
  c->Brush()->SetColor(clRed);
  c->FillRect(Rect(3, 3, 13, 13));
}

const char* StateName(TCheckBoxState s) {
  static const char* const kNames[] = {"cbUnchecked", "cbChecked", "cbGrayed"};
  return kNames[s];
}

// What the script reads of the check controls.
void PublishCheckControls() {
  static bool done = false;
  if (done) return;
  done = true;
  using P = TPersistent*;
  RegisterPropertyTable({IsInstanceOf<TXPCheckControl>, {}, {{"Checked", [](P p) -> std::string {
                                                                return dynamic_cast<TXPCheckControl*>(p)->Checked()
                                                                           ? "True"
                                                                           : "False";
                                                              }}}});
  RegisterPropertyTable({IsInstanceOf<TXPCheckBox>, {}, {{"State", [](P p) -> std::string {
                                                            return StateName(dynamic_cast<TXPCheckBox*>(p)->State());
                                                          }}}});
  RegisterPropertyTable({IsInstanceOf<TXPCustomBitBtn>, {}, {{"NumGlyphs", [](P p) -> std::string {
                                                                return IntToStr(
                                                                    dynamic_cast<TXPCustomBitBtn*>(p)->NumGlyphs());
                                                              }}}});
}
}  // namespace

void BuildButtonsPage(TTabSheet* sheet) {
  PublishCheckControls();
  TComponent* owner = sheet->Owner();
  Place<TXPBitBtn>(owner, sheet, "OK", 10, 10, 75, 25)->SetKind(bkOK);
  Place<TXPBitBtn>(owner, sheet, "Cancel", 95, 10, 75, 25)->SetKind(bkCancel);
  auto* custom = Place<TXPBitBtn>(owner, sheet, "Custom", 10, 145, 110, 25);
  custom->SetCaption("Custom");
  TBitmap glyph;
  FillFourImageGlyph(glyph);
  custom->SetGlyph(&glyph);

  auto* check = Place<TXPCheckBox>(owner, sheet, "Check", 10, 50, 120, 17);
  check->SetCaption("Three states");
  check->AllowGrayed = true;
  const struct {
    const char* name;
    int top, group;
  } radios[] = {{"R1", 75, 0}, {"R2", 95, 0}, {"R3", 115, 1}};
  for (const auto& r : radios) {
    auto* radio = Place<TXPRadioButton>(owner, sheet, r.name, 10, r.top, 120, 17);
    radio->SetCaption(r.name);
    radio->SetGroupIndex(r.group);
  }

  auto* group = Place<TXPGroupBox>(owner, sheet, "Group", 200, 10, 185, 105);
  group->SetCaption("Group");
  Place<TXPRadioButton>(owner, group, "InGroup", 10, 20, 120, 17)->SetCaption("In the group");
  auto* upDown = Place<TXPUpDown>(owner, sheet, "UpDown", 200, 125, 17, 32);
  upDown->SetKind(udkVertical);
  // The up-down's steps counted, so that its repeat shows while it is held.
  auto* steps = new TLabel(owner);
  steps->SetName("Steps");
  steps->SetParent(sheet);
  steps->SetBounds(260, 130, 80, 13);
  steps->SetCaption("0");
  auto step = [steps](int by) { steps->SetCaption(IntToStr(StrToInt(steps->Caption()) + by)); };
  upDown->OnUpClick = [step](TObject*) { step(1); };
  upDown->OnDownClick = [step](TObject*) { step(-1); };

  auto* disabled = Place<TXPBitBtn>(owner, sheet, "Disabled", 125, 145, 70, 25);
  disabled->SetCaption("Off");
  FillOneImageGlyph(glyph);
  disabled->SetGlyph(&glyph);
  disabled->SetEnabled(false);

  auto* trans = new TXPTransButton(owner, false, "GALLERY_TRANS");
  trans->SetName("Trans");
  trans->SetParent(sheet);
  trans->SetBounds(230, 125, trans->Width(), trans->Height());

  // The panel along the bottom first, so that the splitter sits on it and sizes it.
  auto* gradient = Place<TXPExtPanel>(owner, sheet, "Gradient", 0, 219, kButtonsPageWidth, 41);
  gradient->SetKind(epkGradient);
  gradient->SetAlign(alBottom);
  // A splitter is made left-aligned: its side is chosen before it is placed.
  auto* splitter = new TXPSplitter(owner);
  splitter->SetName("Splitter");
  splitter->SetAlign(alBottom);
  splitter->SetParent(sheet);
  splitter->SetBounds(0, 213, kButtonsPageWidth, 6);
  splitter->DrawNotch = true;
}
