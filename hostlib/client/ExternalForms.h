#pragma once
// A form of this library shown inside another's window (TExternalForm), and
// the panel that embeds anyone's external form (TExternalFormComponent).
#include <memory>
#include "ExtCtrls.h"
#include "Forms.h"
#include "HostExternalForms.h"

class TExternalForm : public TInterfacedObject<IExternalForm> {
public:
  // Takes the form. ownedByModule: the module's own page, freed at once.
  TExternalForm(std::unique_ptr<TCustomForm> form, bool ownedByModule);
  ~TExternalForm() override;
  TCustomForm* Form() const { return form_.get(); }

  HRESULT SetHolder(IExternalFormHolder* holder) override;
  HRESULT ShowInHolder() override;
  HRESULT Detach() override;
  HRESULT GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) override;
  HRESULT GetCaption(WideString& caption) override;
  HRESULT GetHandle(THostWindow& handle) override;
  HRESULT Hide() override;
  HRESULT SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  HRESULT SetFocus() override;
  HRESULT Show() override;
  HRESULT FocusFirstControl() override;

private:
  std::unique_ptr<TCustomForm> form_;
  bool ownedByModule_;
  TIntf<IExternalFormHolder> holder_;
};

// WM_USER + 1 on the panel: non-zero makes it transparent.
constexpr UINT CM_SETTRANSPARENT = WM_USER + 1;

class TExternalFormComponent : public TPanel, public TInterfacedObjectNoRef<IExternalFormHolder> {
public:
  explicit TExternalFormComponent(TComponent* owner);
  ~TExternalFormComponent() override;
  IExternalForm* ExternalForm() const { return form_.Get(); }
  bool Transparent() const { return transparent_; }
  TNotifyEvent OnActivated;
  // Embeds the form (or none), rebuilding the panel's window in place.
  virtual void SetExternalForm(IExternalForm* form);
  void SetFocus() override;

  HRESULT GetParentHandle(THostWindow& handle) override;
  HRESULT SetDialogHandle(THostWindow handle) override;

  void Dispatch(TMessage& m) override;

protected:
  virtual void Activated();
  void CreateWnd() override;
  void DestroyWnd() override;
  void BoundsChanged(bool sized) override;
  void Paint() override;

private:
  void RebuildWindowInPlace();
  TIntf<IExternalForm> form_;
  bool transparent_ = false;
  bool forwarding_ = false;  // a Tab being sent on to the parent form
};

// Paints the part of the parent under the control into the control's DC.
void PaintParentBackground(TControl* control, HDC dc);
