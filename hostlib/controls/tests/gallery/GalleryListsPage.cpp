// The lists page: a vertical scroll bar of 100 showing 10 at a time, and a
// horizontal one with its thumb in the middle.
#include "FormStreams.h"
#include "GalleryPages.h"
#include "SysUtils.h"
#include "XPScrolls.h"

namespace {
// What the script reads of the scroll bars.
void PublishScrollBars() {
  static bool done = false;
  if (done) return;
  done = true;
  using P = TPersistent*;
  RegisterPropertyTable(
      {IsInstanceOf<TCustomXPScrollBar>, {}, {{"Position", [](P p) -> std::string {
                                                 return IntToStr(dynamic_cast<TCustomXPScrollBar*>(p)->Position());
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
}  // namespace

void BuildListsPage(TTabSheet* sheet) {
  PublishScrollBars();
  TComponent* owner = sheet->Owner();
  TCustomXPScrollBar* vertical = PlaceBar(owner, sheet, "VBar", true, Rect(10, 10, 27, 210));
  vertical->SetPageSize(10);
  vertical->LargeChange = 10;
  TCustomXPScrollBar* across = PlaceBar(owner, sheet, "HBar", false, Rect(40, 10, 190, 27));
  across->SetPosition(50);
}
