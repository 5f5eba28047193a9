/*
 * Shows one schematic component inside a borderless form that the host embeds in a window of its
 * own. The control keeps a counted reference to the component and draws it through
 * DrawSchComponent at each paint, while the view passes the host's calls on to the form. The host
 * sets a holder first, then ShowInHolder asks that holder for the parent window and places the
 * form under it. A null holder detaches the form again.
 */
#include "SchComponentPainterView.h"
#include "Graphics.h"
#include "SchPicture.h"
#include "SysUtils.h"

namespace {
// The host's calls never carry an exception back across the interface.
template <class F>
HRESULT SchPainterViewCall(F&& body) {
  try {
    body();
    return S_OK;
  } catch (const std::exception&) {
    return E_FAIL;
  }
}
}  // namespace

TSchComponentPainter::TSchComponentPainter(TComponent* owner) : TCustomControl(owner) {}

// The same component again is drawn again too: its current part may have changed.
void TSchComponentPainter::SetComponent(ISch_Component* component) {
  // Null is accepted: it drops the held component, and the next paint leaves only the white
  // background because DrawSchComponent returns at once.
  if (component != component_.Get()) component_ = TIntf<ISch_Component>(component);
  Invalidate();
}

void TSchComponentPainter::Paint() {
  TCanvas* c = Canvas();
  // Drawing the symbol changes the brush on this canvas, so solid white has to be set again for
  // every paint.
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  c->Brush()->SetColor(clWhite);
  const TRect area{0, 0, Width(), Height()};
  c->FillRect(area);
  // The font must be in place before the drawing, which measures text with it to choose the margin
  // and to cut the pin labels.
  c->Font()->Assign(Font());
  DrawSchComponent(c, component_.Get(), area);
}

TSchComponentPainterView::TSchComponentPainterView() : form_(std::make_unique<TForm>(nullptr)) {
  form_->SetName("SchComponentPainterView");
  form_->SetBorderStyle(bsNone);
  form_->SetCaption("Component");
  // The form as owner deletes the control, and alClient lets it follow every SetBounds of the
  // form.
  painter_ = new TSchComponentPainter(form_.get());
  painter_->SetName("ComponentPainter");
  painter_->SetParent(form_.get());
  painter_->SetAlign(alClient);
}

TSchComponentPainterView::~TSchComponentPainterView() {
  // This body runs before form_ is destroyed, so painter_ still points to a live control here.
  holder_.Reset();
  painter_->SetComponent(nullptr);
}

HRESULT TSchComponentPainterView::SetHolder(IExternalFormHolder* holder) {
  return SchPainterViewCall([&] {
    holder_ = TIntf<IExternalFormHolder>(holder);
    if (!holder_) Detach();
  });
}

HRESULT TSchComponentPainterView::ShowInHolder() {
  return SchPainterViewCall([&] {
    // Without a holder this hides the form and still reports success.
    if (!holder_) {
      form_->Hide();
      return;
    }
    THostWindow parent = 0;
    holder_->GetParentHandle(parent);
    // The old window is dropped only when the parent differs, so repeated calls under one parent
    // just show the form.
    if (form_->ParentWindow != HWND(parent)) {
      form_->DestroyHandle();
      form_->ParentWindow = HWND(parent);
    }
    form_->Show();
  });
}

HRESULT TSchComponentPainterView::Detach() {
  return SchPainterViewCall([&] {
    form_->DestroyHandle();
    form_->Hide();
    form_->ParentWindow = 0;
  });
}

HRESULT TSchComponentPainterView::GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
  left = form_->Left(), top = form_->Top(), width = form_->Width(), height = form_->Height();
  return S_OK;
}

HRESULT TSchComponentPainterView::GetCaption(WideString& caption) {
  caption = Utf8ToWide(form_->Caption());
  return S_OK;
}

HRESULT TSchComponentPainterView::GetHandle(THostWindow& handle) {
  // Handle() is asked for only when a window exists; otherwise the host gets 0.
  handle = form_->HandleAllocated() ? THostWindow(form_->Handle()) : 0;
  return S_OK;
}

HRESULT TSchComponentPainterView::Hide() {
  return SchPainterViewCall([&] { form_->Hide(); });
}

HRESULT TSchComponentPainterView::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  return SchPainterViewCall([&] { form_->SetBounds(left, top, width, height); });
}

// The view takes no input: focus stays where it was.
HRESULT TSchComponentPainterView::SetFocus() { return S_OK; }
HRESULT TSchComponentPainterView::FocusFirstControl() { return S_OK; }

HRESULT TSchComponentPainterView::Show() {
  return SchPainterViewCall([&] { form_->Show(); });
}

HRESULT TSchComponentPainterView::SetComponent(ISch_Component* component) {
  return SchPainterViewCall([&] { painter_->SetComponent(component); });
}
