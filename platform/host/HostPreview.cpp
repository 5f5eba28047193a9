/*
 * Embeds an external view in a window of its own and keeps it as large as that window. The
 * constructor builds the form and its holder panel, then hands the holder to the view; later size
 * changes reach the view through the holder. The destructor undoes this in reverse, view first and
 * form last.
 */
#include "HostPreview.h"

#include "ExtCtrls.h"
#include "Forms.h"
#include "HostTrace.h"

namespace {
// The panel the view is embedded in; the view follows its size.
class THostPreviewHolder : public TPanel, public TInterfacedObjectNoRef<IExternalFormHolder> {
public:
  explicit THostPreviewHolder(TComponent* owner) : TPanel(owner) {
    BevelOuter = bvNone;
    ShowCaption = false;
  }
  TIntf<IExternalForm> view;
  HRESULT GetParentHandle(THostWindow& handle) override {
    handle = THostWindow(Handle());
    return S_OK;
  }
  HRESULT SetDialogHandle(THostWindow handle) override {
    Application().DialogHandle = HWND(handle);
    return S_OK;
  }

protected:
  void BoundsChanged(bool sized) override {
    TPanel::BoundsChanged(sized);
    if (sized && view) view->SetBounds(0, 0, ClientWidth(), ClientHeight());
  }
};
}  // namespace

struct THostPreviewWindow::Impl {
  std::unique_ptr<TForm> form;
  THostPreviewHolder* holder = nullptr;
};

THostPreviewWindow::THostPreviewWindow(IExternalForm* view) : impl_(std::make_unique<Impl>()) {
  impl_->form = std::make_unique<TForm>(nullptr);
  TForm& form = *impl_->form;
  form.SetName("Preview");
  form.SetCaption("Preview");
  form.SetClientSize(420, 300);
  // The form is the panel's owner and frees it; Impl keeps a plain pointer.
  impl_->holder = new THostPreviewHolder(&form);
  impl_->holder->SetName("Panel_Holder");
  impl_->holder->SetParent(&form);
  impl_->holder->SetAlign(alClient);
  form.Show();
  // Set after Show, so size changes while the form appears do not reach a view that has no holder
  // yet; the first size is therefore given by hand below.
  impl_->holder->view = TIntf<IExternalForm>(view);
  if (!view) return;
  view->SetHolder(impl_->holder);
  view->ShowInHolder();
  view->SetBounds(0, 0, impl_->holder->ClientWidth(), impl_->holder->ClientHeight());
  Trace("preview window shown");
}

THostPreviewWindow::~THostPreviewWindow() {
  if (auto& view = impl_->holder->view) {
    view->Hide();
    view->Detach();
    view->SetHolder(nullptr);
    // The reference is to the holder's own pointer, so BoundsChanged finds no view while the form
    // is torn down.
    view.Reset();
  }
  impl_->form.reset();
}
