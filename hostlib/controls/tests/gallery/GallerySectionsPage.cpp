// The sections page: a collapse-sections panel of four bordered sections,
// each with its caption written inside, the splitters and buttons named so
// that a script can drag and click them.
#include "FormStreams.h"
#include "GalleryPages.h"
#include "StdCtrls.h"
#include "XPSplit.h"

namespace {
// What the script reads of a collapse section and of its buttons.
void PublishCollapseSections() {
  static bool done = false;
  if (done) return;
  done = true;
  using P = TPersistent*;
  RegisterPropertyTable(
      {IsInstanceOf<TXPCustomCollapseSection>,
       {},
       {{"Collapsed",
         [](P p) -> std::string { return dynamic_cast<TXPCustomCollapseSection*>(p)->Collapsed() ? "True" : "False"; }},
        {"SectionHeight",
         [](P p) -> std::string { return std::to_string(dynamic_cast<TXPCustomCollapseSection*>(p)->Height()); }}}});
  RegisterPropertyTable({IsInstanceOf<TXPArrowButton>,
                         {},
                         {{"HintText", [](P p) { return dynamic_cast<TXPArrowButton*>(p)->BuildHint(); }},
                          {"GlyphIndex", [](P p) -> std::string {
                             auto* e = dynamic_cast<TXPExpandButton*>(p);
                             return e ? std::to_string(e->GlyphIndex()) : "";
                           }}}});
}
}  // namespace

void BuildSectionsPage(TTabSheet* sheet) {
  PublishCollapseSections();
  TComponent* owner = sheet->Owner();
  auto* panel = new TXPCollapseSectionsPanel(owner);
  panel->BeginLoading();
  panel->SetName("Sections");
  panel->SetParent(sheet);
  // Four sections of 36 and three splitters of 5 inside the margin of 8.
  panel->SetBounds(4, 4, 260, 175);
  panel->SetResizeStyle(rsUpdate);
  const char* captions[] = {"Pin map", "Symbol", "Preview", "Notes"};
  for (int i = 0; i < 4; ++i) {
    auto* s = new TXPCollapseSection(owner);
    const std::string n = std::to_string(i + 1);
    s->BeginLoading();
    s->SetName("S" + n);
    s->SetParent(panel);
    s->SetCaption(captions[i]);
    s->SetMinSize(20);
    s->SetShowBorder(true);
    s->SetBounds(0, 0, 239, 36);
    s->Splitter()->SetName("Splitter");
    s->CollapseButton()->SetName("Collapse");
    s->ExpandButton()->SetName("Expand");
    auto* label = new TLabel(owner);
    label->SetName("Caption" + n);
    label->SetParent(s);
    label->SetCaption(captions[i]);
    label->SetBounds(6, 4, 120, 14);
    s->Loaded();
  }
  panel->Loaded();
}
