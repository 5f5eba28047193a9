/*
 * Shows a server's option pages in one modal dialog and saves what was changed.
 * RunPreferencesDialog asks the server for its pages by name and gives them to the dialog, which
 * sizes itself to them, loads them all and shows the first. One holder panel serves the pages in
 * turn: ShowPage takes the old page out before it puts the new one in. A page call that fails
 * during loading or saving is traced and the dialog goes on, whereas a page that cannot be created
 * ends the whole request before any window appears.
 */
#include "HostPreferences.h"
#include <algorithm>
#include <memory>
#include <vector>
#include "ExtCtrls.h"
#include "Forms.h"
#include "HostExternalForms.h"
#include "HostParameters.h"
#include "HostTrace.h"
#include "StdCtrls.h"
#include "SysUtils.h"

namespace {
// The panel a page is embedded in. A Tab that the page hands back at its
// edge is sent on to the dialog once.
class THostPageHolder : public TPanel, public TInterfacedObjectNoRef<IExternalFormHolder> {
public:
  explicit THostPageHolder(TComponent* owner) : TPanel(owner) {
    BevelOuter = bvLowered;
    SetTabStop(true);
  }
  TIntf<IExternalForm> page;

  HRESULT GetParentHandle(THostWindow& handle) override {
    handle = THostWindow(Handle());
    return S_OK;
  }
  HRESULT SetDialogHandle(THostWindow handle) override {
    Application().DialogHandle = HWND(handle);
    return S_OK;
  }
  // Focus given to the panel moves on into the embedded page. Between two pages the pointer is
  // empty and the panel keeps the focus.
  void SetFocus() override {
    TPanel::SetFocus();
    if (page) page->FocusFirstControl();
  }
  void Dispatch(TMessage& m) override {
    if (m.Msg == CM_DIALOGKEY && m.WParam == VK_TAB && !forwarding_) {
      if (TCustomForm* dialog = GetParentForm(this)) {
        // The dialog looks for the next control from its active one, so the holder has to be
        // active for Tab to leave the page rather than move within it.
        if (dialog->ActiveControl() != this) dialog->SetActiveControl(this);
        Trace(std::string("preferences forward ") + (TShiftState(m.LParam) & ssShift ? "Shift+Tab" : "Tab"));
        // Should the dialog pass the key down to its children again, the set flag sends it to the
        // panel's own handling instead of round in a loop.
        forwarding_ = true;
        m.Result = SendMessageA(dialog->Handle(), CM_DIALOGKEY, m.WParam, m.LParam);
        forwarding_ = false;
        return;
      }
    }
    TPanel::Dispatch(m);
  }

private:
  bool forwarding_ = false;
};

// The two interfaces belong to the same page object: options loads and saves its values, form
// shows it.
struct TPreferencePage {
  std::string name;
  TIntf<IOptionsPage> options;
  TIntf<IExternalForm> form;
};

class TPreferencesDialog : public TForm {
public:
  TPreferencesDialog(IServerModulePreferences* server, std::vector<TPreferencePage> pages)
      : TForm(nullptr), server_(server), pages_(std::move(pages)) {
    SetName("Preferences");
    SetCaption("Preferences");
    SetBorderStyle(bsDialog);
    Position = poScreenCenter;
    // The holder takes the largest page with its 2-pixel margin, never less
    // than the dialog's own size.
    int holderWidth = 366, holderHeight = 286;
    for (auto& p : pages_) {
      int32_t l = 0, t = 0, w = 0, h = 0;
      if (Succeeded(p.form->GetBounds(l, t, w, h))) {
        // The 4 is the margin on both sides: a page 400 wide gives a holder of 404, and ShowPage
        // takes the 4 off again.
        holderWidth = std::max(holderWidth, int(w) + 4);
        holderHeight = std::max(holderHeight, int(h) + 4);
      }
    }
    // With the smallest holder, 366 by 286, right is 512 and buttonsTop 306, so the client area is
    // 520 by 340.
    const int right = 146 + holderWidth, buttonsTop = 8 + holderHeight + 12;
    SetClientSize(right + 8, buttonsTop + 34);
    list_ = new TListBox(this);
    list_->SetName("List_Pages");
    list_->SetParent(this);
    list_->SetBounds(8, 8, 130, holderHeight);
    list_->SetTabStop(true);
    for (auto& p : pages_) list_->Items()->Add(p.name);
    list_->OnClick = [this](TObject*) { ShowPage(list_->ItemIndex()); };
    holder_ = new THostPageHolder(this);
    holder_->SetName("Panel_Holder");
    holder_->SetParent(this);
    holder_->SetBounds(146, 8, holderWidth, holderHeight);
    holder_->SetCaption("");
    // Has to be set before the first AddButton, which places its button by it.
    buttonsTop_ = buttonsTop;
    AddButton("Button_Defaults", "Set To Defaults", 8, 110, 0, [this] { SetDefaults(); });
    // The three buttons on the right are 75 wide with gaps of 6, and Apply ends flush with the
    // holder's right edge.
    AddButton("Button_OK", "OK", right - 237, 75, mrOk, [this] { Apply(); })->SetDefault(true);
    AddButton("Button_Cancel", "Cancel", right - 156, 75, mrCancel, nullptr)->Cancel = true;
    AddButton("Button_Apply", "Apply", right - 75, 75, 0, [this] { Apply(); });
    // All pages are loaded up front, since Apply later asks each of them whether it was modified,
    // shown or not.
    for (auto& p : pages_) CheckPage(p.options->LoadFromPreferences(), "LoadFromPreferences", p);
    ShowPage(0);
    SetActiveControl(list_);
  }
  // The pages are taken out while the holder still exists: this body runs before the members and
  // the base form are destroyed.
  ~TPreferencesDialog() override {
    for (auto& p : pages_) {
      p.form->Hide();
      p.form->Detach();
      p.form->SetHolder(nullptr);
    }
  }

private:
  TButton* AddButton(const char* name, const char* caption, int left, int width, int result,
                     std::function<void()> run) {
    auto* b = new TButton(this);
    b->SetName(name);
    b->SetParent(this);
    b->SetCaption(caption);
    b->SetBounds(left, buttonsTop_, width, 25);
    b->SetTabStop(true);
    b->ModalResult = result;
    // Cancel passes no action, and an empty function must not be wrapped, because calling it would
    // throw.
    if (run) b->OnClick = [run](TObject*) { run(); };
    return b;
  }
  void CheckPage(HRESULT r, const char* operation, const TPreferencePage& p) {
    if (!Succeeded(r))
      TraceFailure(Format("preferences page %s: %s failed (code 0x%08X)", p.name.c_str(), operation, unsigned(r)));
  }
  void ShowPage(int index) {
    // Covers a list without a selection (index -1) and a click on the page already shown, which
    // would otherwise be taken out and embedded again.
    if (index < 0 || size_t(index) >= pages_.size() || index == current_) return;
    if (current_ >= 0) {
      // Emptied first, so that focus reaching the holder during the change is not sent to the page
      // being hidden.
      holder_->page.Reset();
      pages_[size_t(current_)].form->Hide();
      pages_[size_t(current_)].form->SetHolder(nullptr);
    }
    current_ = index;
    auto& p = pages_[size_t(index)];
    holder_->page = p.form;
    // The form needs its holder before it is shown, as the holder supplies the parent window.
    p.form->SetHolder(holder_);
    p.form->ShowInHolder();
    p.form->SetBounds(2, 2, holder_->Width() - 4, holder_->Height() - 4);
    list_->SetItemIndex(index);
    Trace("preferences page " + p.name);
  }
  // Acts on the page in view; the other pages keep their values.
  void SetDefaults() {
    if (current_ < 0) return;
    auto& p = pages_[size_t(current_)];
    CheckPage(p.options->SetDefaults(), "SetDefaults", p);
  }
  // Each modified page saves itself, then the server saves its preferences.
  void Apply() {
    for (auto& p : pages_) {
      // Starts false, so a page whose GetModified fails without setting it is not saved.
      bool modified = false;
      CheckPage(p.options->GetModified(modified), "GetModified", p);
      if (!modified) continue;
      Trace("preferences save " + p.name);
      CheckPage(p.options->SaveToPreferences(), "SaveToPreferences", p);
      p.options->SetModified(false);
    }
    // Runs even when no page was modified.
    if (!Succeeded(server_->SavePreferences())) TraceFailure("preferences: SavePreferences failed");
  }

  // Not owned: RunPreferencesDialog holds the reference in prefs, which is declared before the
  // dialog and so outlives it.
  IServerModulePreferences* server_;
  std::vector<TPreferencePage> pages_;
  TListBox* list_;
  THostPageHolder* holder_;
  int buttonsTop_ = 0;
  int current_ = -1;
};
}  // namespace

bool RunPreferencesDialog(IServerModule* server, const std::string& parameters) {
  THostParameters params(parameters);
  TIntf<IServerModulePreferences> prefs;
  // Without a server prefs stays empty, and the test below reports both cases alike.
  if (server) server->QueryInterface(IServerModulePreferences::IID, reinterpret_cast<void**>(prefs.Put()));
  if (!prefs) {
    TraceFailure("preferences: the server has no preference pages: " + parameters);
    return false;
  }
  std::vector<TPreferencePage> pages;
  // The numbering must have no gap: with PageName and PageName3 given, the missing PageName2 ends
  // the loop after one page.
  for (int i = 1;; ++i) {
    const std::string key = i == 1 ? "PageName" : "PageName" + std::to_string(i);
    std::string name;
    if (!params.Find(key, name)) break;
    TPreferencePage p{name, {}, {}};
    TIntf<IInterface> page;
    prefs->CreateOptionsPage(Utf8ToWide(p.name), page.Put());
    p.options = page.As<IOptionsPage>();
    p.form = page.As<IExternalForm>();
    // Whether the page was created is judged by these two interfaces, not by the result of
    // CreateOptionsPage.
    if (!p.options || !p.form) {
      TraceFailure("preferences: no page " + p.name);
      return false;
    }
    pages.push_back(std::move(p));
  }
  if (pages.empty()) {
    TraceFailure("preferences: no PageName in " + parameters);
    return false;
  }
  auto dialog = std::make_unique<TPreferencesDialog>(prefs.Get(), std::move(pages));
  int result = mrCancel;
  try {
    result = dialog->ShowModal();
  } catch (const Exception& e) {
    // The modal loop could not go on (a script that ran out has said so
    // already): the dialog ends unanswered, as a module's form does.
    Trace("preferences closed: " + std::string(e.what()));
    return false;
  }
  Trace("preferences closed " + std::string(result == mrOk ? "OK" : "Cancel"));
  // True means that the dialog was answered, be it with OK or Cancel.
  return true;
}
