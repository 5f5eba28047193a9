// The frame page: two buttons that show windows modally, themed as the client
// library's dialogs are: the "Model" dialog (bsDialog with the system menu and
// help) with an OK button that closes it, and a sizeable window with the
// minimize and maximize buttons, which shows the program's icon. The label
// under them says how the last one closed.
#include <memory>
#include "FormStreams.h"
#include "GalleryPages.h"
#include "StdCtrls.h"
#include "WinWindows.h"
#include "XPThemeForm.h"

namespace {
// What the script reads of a themed window: the help requests its default
// procedure took, and whether it is maximized.
void PublishFrameState() {
  static bool done = false;
  if (done) return;
  done = true;
  using P = TPersistent*;
  RegisterPropertyTable(
      {IsInstanceOf<TCustomForm>,
       {},
       {{"ContextHelpRequests",
         [](P p) { return std::to_string(ContextHelpRequests(dynamic_cast<TCustomForm*>(p)->Handle())); }},
        {"Zoomed",
         [](P p) -> std::string { return IsZoomed(dynamic_cast<TCustomForm*>(p)->Handle()) ? "True" : "False"; }}}});
}

int ShowThemedWindow(const char* name, TFormBorderStyle style, TBorderIcons icons, int width, int height) {
  auto dialog = std::make_unique<TForm>(nullptr);
  dialog->SetName(name);
  dialog->SetBorderStyle(style);
  dialog->BorderIcons = icons;
  dialog->SetCaption(name);
  dialog->SetBounds(160, 140, width, height);
  ApplyXPFormTheme(dialog.get());
  auto* ok = new TButton(dialog.get());
  ok->SetName(std::string(name) + "OK");
  ok->SetParent(dialog.get());
  ok->SetCaption("OK");
  ok->SetBounds(100, 80, 75, 23);
  ok->ModalResult = 1;
  return dialog->ShowModal();
}
}  // namespace

void BuildFramePage(TTabSheet* sheet) {
  PublishFrameState();
  auto* result = new TLabel(sheet->Owner());
  result->SetName("ModelResult");
  result->SetParent(sheet);
  result->SetBounds(8, 40, 200, 14);
  const struct {
    const char* button;
    const char* caption;
    int left;
    int (*show)();
  } buttons[] = {
      {"ModelButton", "Model...", 8,
       [] { return ShowThemedWindow("Model", bsDialog, biSystemMenu | biHelp, 280, 160); }},
      {"SizeableButton", "Sizeable...", 106,
       [] { return ShowThemedWindow("Sizeable", bsSizeable, biSystemMenu | biMinimize | biMaximize, 320, 180); }},
  };
  for (const auto& b : buttons) {
    auto* button = new TButton(sheet->Owner());
    button->SetName(b.button);
    button->SetParent(sheet);
    button->SetCaption(b.caption);
    button->SetBounds(b.left, 8, 90, 23);
    button->OnClick = [result, show = b.show](TObject*) {
      result->SetCaption("ModalResult=" + std::to_string(show()));
    };
  }
}
