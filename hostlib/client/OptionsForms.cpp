/*
 * Puts preference pages and document-options forms behind the interfaces the host calls. The host
 * talks to a wrapper, which forwards to the form it holds and still answers when there is none.
 * Work that runs a form's own code goes through HostCall, and out values are set beforehand. The
 * modified state is kept in two places, the form's flag and its controls, which are reached by a
 * message sent down the control tree.
 */
#include "OptionsForms.h"
#include "ServerModule.h"

bool BroadcastModifiedQuery(TWinControl* parent, WPARAM parameter) {
  bool any = false;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    // For a holder panel the same message switches transparency: asking it
    // would make it transparent and count as modified.
    if (dynamic_cast<TExternalFormComponent*>(c)) continue;
    if (c->Perform(WM_USER + 1, parameter, 0)) any = true;
    // The recursive call stands before "|| any", so it runs even when a change was already found.
    // With parameter 2 the message clears the controls, and a short cut would leave some of them
    // uncleared.
    if (auto* w = dynamic_cast<TWinControl*>(c)) any = BroadcastModifiedQuery(w, parameter) || any;
  }
  return any;
}

TOptionsForm::TOptionsForm(TComponent* owner) : TFormWithHelp(owner) { SetParentFont(true); }

// Parameter 2 makes the controls forget their changes, where 1 asks for them; the answers are not
// used here.
void TOptionsForm::ClearModified() { BroadcastModifiedQuery(this, 2); }

HRESULT TOptionsForm::GetModified(bool& modified) {
  // Set before the call, so a query that fails leaves false behind.
  modified = false;
  return HostCall([&] { modified = modified_ || BroadcastModifiedQuery(this, 1); });
}

HRESULT TOptionsForm::SetModified(bool modified) {
  return HostCall([&] {
    if (loading_) return;
    modified_ = modified;
    // The flag alone is not enough: GetModified also asks the controls, and one that still reports
    // a change would make the page modified again.
    if (!modified) ClearModified();
  });
}

HRESULT TOptionsForm::SaveToPreferences() {
  return HostCall([&] { DoSaveToPreferences(); });
}

HRESULT TOptionsForm::LoadFromPreferences() {
  return HostCall([&] {
    // Filling the controls can set off their change handlers; SetModified returns early while this
    // mark is set, so loading does not count as an edit.
    loading_ = true;
    try {
      LoadControls();
      // Called directly, since SetModified would return early here.
      ClearModified();
    } catch (...) {
      // Taken back on failure as well: a mark left set would make SetModified ignore every later
      // change.
      loading_ = false;
      throw;
    }
    loading_ = false;
  });
}

HRESULT TOptionsForm::SetDefaults() {
  return HostCall([&] { DoSetDefaults(); });
}

// ---- The page wrapper.
TOptionsPage::TOptionsPage(std::unique_ptr<TOptionsForm> form) : TExternalForm(std::move(form), true) {}

// Null when there is no form; the forwarding methods then answer S_OK without doing anything.
IOptionsPage* TOptionsPage::Page() const { return dynamic_cast<TOptionsForm*>(Form()); }

HRESULT TOptionsPage::QueryInterface(const TGUID& iid, void** out) {
  // The cast picks the IOptionsPage part of the object, whose address can differ from that of the
  // TExternalForm part. The reference added here belongs to the caller.
  if (out && iid == IOptionsPage::IID) {
    *out = static_cast<IOptionsPage*>(this);
    AddRef();
    return S_OK;
  }
  return TExternalForm::QueryInterface(iid, out);
}

HRESULT TOptionsPage::GetModified(bool& modified) {
  modified = false;
  return Page() ? Page()->GetModified(modified) : S_OK;
}
HRESULT TOptionsPage::SetModified(bool modified) { return Page() ? Page()->SetModified(modified) : S_OK; }
HRESULT TOptionsPage::SaveToPreferences() { return Page() ? Page()->SaveToPreferences() : S_OK; }
HRESULT TOptionsPage::LoadFromPreferences() { return Page() ? Page()->LoadFromPreferences() : S_OK; }
HRESULT TOptionsPage::GetPageInteger(int32_t& value) {
  // The answer without a form, and also that of a form which does not override the method.
  value = -1;
  return Page() ? Page()->GetPageInteger(value) : S_OK;
}
HRESULT TOptionsPage::SetDefaults() { return Page() ? Page()->SetDefaults() : S_OK; }
HRESULT TOptionsPage::ReservedOperation() { return Page() ? Page()->ReservedOperation() : S_OK; }

// ---- The document-options view.
TDocumentOptionsView::TDocumentOptionsView(std::unique_ptr<TDocumentOptionsForm> form)
    : TExternalForm(std::move(form), false) {
  // The link back lets the form reach its wrapper.
  if (OptionsForm()) OptionsForm()->View = this;
}

TDocumentOptionsView::~TDocumentOptionsView() {
  // The base, which took over the form, is destroyed after this body, so the form can still be
  // reached here and is left without a pointer to a dead view.
  if (OptionsForm()) OptionsForm()->View = nullptr;
}

HRESULT TDocumentOptionsView::QueryInterface(const TGUID& iid, void** out) {
  if (out && iid == IDocumentOptionsView::IID) {
    *out = static_cast<IDocumentOptionsView*>(this);
    AddRef();
    return S_OK;
  }
  return TExternalForm::QueryInterface(iid, out);
}

HRESULT TDocumentOptionsView::Option1(const WideString& text) {
  return HostCall([&] {
    if (OptionsForm()) OptionsForm()->Option1(WideToUtf8(text));
  });
}
HRESULT TDocumentOptionsView::Option2(bool& flag) {
  flag = false;
  return HostCall([&] {
    if (OptionsForm()) flag = OptionsForm()->Option2();
  });
}
HRESULT TDocumentOptionsView::Option3() {
  return HostCall([&] {
    if (OptionsForm()) OptionsForm()->Option3();
  });
}
HRESULT TDocumentOptionsView::Option4() {
  return HostCall([&] {
    if (OptionsForm()) OptionsForm()->Option4();
  });
}
HRESULT TDocumentOptionsView::Option5(bool& flag) {
  flag = false;
  return HostCall([&] {
    if (OptionsForm()) flag = OptionsForm()->Option5();
  });
}
HRESULT TDocumentOptionsView::Option6() {
  return HostCall([&] {
    if (OptionsForm()) OptionsForm()->Option6();
  });
}
HRESULT TDocumentOptionsView::Option7() {
  return HostCall([&] {
    if (OptionsForm()) OptionsForm()->Option7();
  });
}
HRESULT TDocumentOptionsView::Option8(const WideString& first, const WideString& second) {
  return HostCall([&] {
    if (OptionsForm()) OptionsForm()->Option8(WideToUtf8(first), WideToUtf8(second));
  });
}
HRESULT TDocumentOptionsView::Option9(const WideString& text, IInterface** out) {
  // Nulled first, so that the caller finds no stale pointer after a failure or without a form.
  if (out) *out = nullptr;
  return HostCall([&] {
    // Detach hands the reference over to the caller, who has to release it. Without an out pointer
    // Option9 is not run at all.
    if (OptionsForm() && out) *out = OptionsForm()->Option9(WideToUtf8(text)).Detach();
  });
}
