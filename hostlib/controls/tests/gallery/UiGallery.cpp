// A plug-in for the tests and for a person to look at, module "Gallery":
// the control library's controls on a page per built unit.
//   Show     the gallery form, modally; then "Gallery closed ModalResult=<n>"
//            in status-bar pane 4
//   Render   "Page=<tab caption>|File=<png path>": that page written as a
//            PNG; then "Rendered <page>" in pane 4
#include <memory>
#include "Forms.h"
#include "GalleryForm.h"
#include "HostModule.h"
#include "ParameterList.h"
#include "WinPaint.h"

namespace {
class TGalleryModule : public THostModule {
public:
  explicit TGalleryModule(IClient* client) : THostModule(client, "Gallery") {
    RegisterCommand("Show", [this](IServerView*, const char*) {
      auto form = std::make_unique<TGalleryForm>(nullptr);
      Report("Gallery closed ModalResult=" + IntToStr(form->ShowModal()));
    });
    RegisterCommand("Render", [this](IServerView*, const char* parameters) {
      std::string page, file;
      if (!GetParameterValue(parameters, "Page", page) || !GetParameterValue(parameters, "File", file))
        throw Exception("Gallery:Render takes Page=<tab>|File=<png path>");
      auto form = std::make_unique<TGalleryForm>(nullptr);
      TTabSheet* sheet = form->PageNamed(page);
      if (!sheet) throw Exception("Gallery:Render: no page \"" + page + "\"");
      form->Pages()->SetActivePage(sheet);
      form->Show();
      Application().ProcessMessages();
      if (!WriteWindowPng(sheet->Handle(), file.c_str())) throw Exception("Gallery:Render: cannot write " + file);
      form->Hide();
      Report("Rendered " + page);
    });
  }

private:
  void Report(const std::string& text) { ReportInStatusBar(Client(), text); }
};
}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t ServerFactory(IClient* client, IServerModule** out) {
  return CreateServerModule<TGalleryModule>(client, out);
}
