// A plug-in for the script tests only, module "Probe". Its processes put what
// they saw in status-bar pane 4, where the host's trace shows it:
//   Open       the probe form, modally: "ModalResult=<n>"
//   Confirm    a Yes/No box: "Confirm=<answer>"
//   OpenFile   the Open dialog: "File=<name>" or "File=(cancelled)"
//   Clipboard  the clipboard's text: "Clipboard=<text>"
#include <memory>
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "HostModule.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "WinClipboard.h"

namespace {
class TProbeForm : public TForm {
public:
  explicit TProbeForm(TComponent* owner);
};

template <class T>
T* Place(TProbeForm* form, TWinControl* parent, const char* name, int left, int top, int width, int height) {
  T* c = new T(form);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// The probe's components, names and layout: the one place that makes them.
void BuildProbeForm(TProbeForm* f) {
  f->SetName("Probe");
  f->SetCaption("Probe");
  f->SetBorderStyle(bsDialog);
  f->Position = poScreenCenter;
  f->SetClientSize(320, 220);

  auto* label = Place<TLabel>(f, f, "Label1", 8, 12, 0, 0);
  label->SetCaption("&Value:");
  auto* edit = Place<TEdit>(f, f, "Edit1", 56, 8, 120, 21);
  edit->SetText("");
  label->FocusControl = edit;
  Place<TCheckBox>(f, f, "CheckBox1", 192, 10, 120, 17)->SetCaption("Enabled");
  auto* list = Place<TListBox>(f, f, "List1", 8, 40, 100, 135);
  for (const char* item : {"first", "second", "third"}) list->Items()->Add(item);

  auto* pages = Place<TPageControl>(f, f, "Page", 116, 40, 196, 135);
  const struct {
    const char *sheet, *caption, *label, *text;
  } kSheets[] = {{"TabOne", "One", "LabelOne", "Page one"}, {"TabTwo", "Two", "LabelTwo", "Page two"}};
  for (const auto& s : kSheets) {
    auto* sheet = new TTabSheet(f);
    sheet->SetName(s.sheet);
    sheet->SetCaption(s.caption);
    sheet->SetPageControl(pages);
    Place<TLabel>(f, sheet, s.label, 8, 8, 0, 0)->SetCaption(s.text);
  }
  pages->SetActivePageIndex(0);

  auto* ok = Place<TButton>(f, f, "Button_OK", 156, 186, 75, 25);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  ok->ModalResult = mrOk;
  auto* cancel = Place<TButton>(f, f, "Button_Cancel", 237, 186, 75, 25);
  cancel->SetCaption("Cancel");
  cancel->Cancel = true;
  cancel->ModalResult = mrCancel;

  auto* menu = new TPopupMenu(f);
  menu->SetName("PopupMenu1");
  TMenuItem* clear = NewItem(f, "Clear", [edit](TObject*) { edit->SetText(""); });
  clear->SetName("ClearItem");
  menu->Items()->Add(clear);
  f->SetPopupMenu(menu);
  f->SetActiveControl(edit);
}

TProbeForm::TProbeForm(TComponent* owner) : TForm(owner) { BuildProbeForm(this); }

class TProbeModule : public THostModule {
public:
  explicit TProbeModule(IClient* client) : THostModule(client, "Probe") {
    RegisterCommand("Open", [this](IServerView*, const char*) {
      auto form = std::make_unique<TProbeForm>(nullptr);
      Report("ModalResult=" + IntToStr(form->ShowModal()));
    });
    RegisterCommand("Confirm", [this](IServerView*, const char*) {
      Report("Confirm=" + IntToStr(MessageDlg("Proceed?", TMsgDlgType::mtConfirmation, mbYes | mbNo, 0)));
    });
    RegisterCommand("OpenFile", [this](IServerView*, const char*) {
      TOpenDialog dialog(nullptr);
      dialog.Title = "Probe deck";
      Report("File=" + (dialog.Execute() ? dialog.FileName : std::string("(cancelled)")));
    });
    RegisterCommand("Clipboard", [this](IServerView*, const char*) {
      std::string text;
      if (OpenClipboard(0)) {
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
          text = static_cast<const char*>(GlobalLock(data));
          GlobalUnlock(data);
        }
        CloseClipboard();
      }
      Report("Clipboard=" + text);
    });
  }

private:
  void Report(const std::string& text) {
    TIntf<IUserInterfaceManager> ui;
    CheckHostCall(Client()->GetUserInterfaceManager(ui.Put()), "GetUserInterfaceManager");
    CheckHostCall(ui->SetStatusBarText(4, Utf8ToWide(text)), "SetStatusBarText");
  }
};
}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t ServerFactory(IClient* client, IServerModule** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return GuardHostCall([&] {
    TIntf<IServerModule> module(new TProbeModule(client));
    *out = module.Detach();
  });
}
