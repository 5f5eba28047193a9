#pragma once
// Preference pages and document-options views: forms of this library that
// the host embeds through the external-form interface.
#include <memory>
#include "ExternalForms.h"
#include "FormBases.h"

// A preference page's form, with the dialogs' help and host font. Modified
// when its own flag is set or any of its controls answers WM_USER + 1
// (parameter 1) with non-zero.
class TOptionsForm : public TFormWithHelp, public TInterfacedObjectNoRef<IOptionsPage> {
public:
  explicit TOptionsForm(TComponent* owner);
  bool Loading() const { return loading_; }

  virtual void ClearModified();
  HRESULT GetModified(bool& modified) override;
  // Ignored while the form loads from the preferences.
  HRESULT SetModified(bool modified) override;
  HRESULT SaveToPreferences() override;
  // Loads the controls with the loading mark set, then clears modified.
  HRESULT LoadFromPreferences() override;
  HRESULT GetPageInteger(int32_t& value) override {
    value = -1;
    return S_OK;
  }
  HRESULT SetDefaults() override;
  HRESULT ReservedOperation() override { return S_OK; }

protected:
  virtual void DoSaveToPreferences() {}
  virtual void LoadControls() {}
  virtual void DoSetDefaults() {}

private:
  bool modified_ = false, loading_ = false;
};

// WM_USER + 1 to every control below a parent; true when any answers non-zero.
bool BroadcastModifiedQuery(TWinControl* parent, WPARAM parameter);

// A module's preference page: its form, owned by the module, behind the
// page interface. Without a form it is not modified and answers -1.
class TOptionsPage : public TExternalForm, public IOptionsPage {
public:
  explicit TOptionsPage(std::unique_ptr<TOptionsForm> form);
  HRESULT QueryInterface(const TGUID& iid, void** out) override;
  uint32_t AddRef() override { return TExternalForm::AddRef(); }
  uint32_t Release() override { return TExternalForm::Release(); }

  HRESULT GetModified(bool& modified) override;
  HRESULT SetModified(bool modified) override;
  HRESULT SaveToPreferences() override;
  HRESULT LoadFromPreferences() override;
  HRESULT GetPageInteger(int32_t& value) override;
  HRESULT SetDefaults() override;
  HRESULT ReservedOperation() override;

private:
  IOptionsPage* Page() const;
};

class TDocumentOptionsView;

// A document-options form: the nine operations its view forwards to.
class TDocumentOptionsForm : public TFormWithHelp {
public:
  using TFormWithHelp::TFormWithHelp;
  TDocumentOptionsView* View = nullptr;  // the view that wraps the form
  virtual void Option1(const std::string&) {}
  virtual bool Option2() { return false; }
  virtual void Option3() {}
  virtual void Option4() {}
  virtual bool Option5() { return false; }
  virtual void Option6() {}
  virtual void Option7() {}
  virtual void Option8(const std::string&, const std::string&) {}
  virtual TIntf<IInterface> Option9(const std::string&) { return {}; }
};

class TDocumentOptionsView : public TExternalForm, public IDocumentOptionsView {
public:
  explicit TDocumentOptionsView(std::unique_ptr<TDocumentOptionsForm> form);
  ~TDocumentOptionsView() override;
  HRESULT QueryInterface(const TGUID& iid, void** out) override;
  uint32_t AddRef() override { return TExternalForm::AddRef(); }
  uint32_t Release() override { return TExternalForm::Release(); }

  // The external-form methods are the wrapper's own.
  HRESULT SetHolder(IExternalFormHolder* h) override { return TExternalForm::SetHolder(h); }
  HRESULT ShowInHolder() override { return TExternalForm::ShowInHolder(); }
  HRESULT Detach() override { return TExternalForm::Detach(); }
  HRESULT GetBounds(int32_t& l, int32_t& t, int32_t& w, int32_t& h) override {
    return TExternalForm::GetBounds(l, t, w, h);
  }
  HRESULT GetCaption(WideString& c) override { return TExternalForm::GetCaption(c); }
  HRESULT GetHandle(THostWindow& h) override { return TExternalForm::GetHandle(h); }
  HRESULT Hide() override { return TExternalForm::Hide(); }
  HRESULT SetBounds(int32_t l, int32_t t, int32_t w, int32_t h) override {
    return TExternalForm::SetBounds(l, t, w, h);
  }
  HRESULT SetFocus() override { return TExternalForm::SetFocus(); }
  HRESULT Show() override { return TExternalForm::Show(); }
  HRESULT FocusFirstControl() override { return TExternalForm::FocusFirstControl(); }

  HRESULT Option1(const WideString& text) override;
  HRESULT Option2(bool& flag) override;
  HRESULT Option3() override;
  HRESULT Option4() override;
  HRESULT Option5(bool& flag) override;
  HRESULT Option6() override;
  HRESULT Option7() override;
  HRESULT Option8(const WideString& first, const WideString& second) override;
  HRESULT Option9(const WideString& text, IInterface** out) override;

private:
  TDocumentOptionsForm* OptionsForm() const { return static_cast<TDocumentOptionsForm*>(Form()); }
};
