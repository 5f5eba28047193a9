/*
 * Puts the model painter form behind an interface the host can call, and wraps the same view as a
 * preview to be placed inside another window. Calls are converted from wide strings and passed to
 * the painter. Those that change what is shown go through Subject, which shares one busy flag
 * among them. LibraryModelOf turns a schematic component into the names the painter needs.
 */
#include "SimModelPainterView.h"

#include "ServerModule.h"
#include "SimLookups.h"
#include "SysUtils.h"

// The base takes ownership of the form and is built before form_, so Form() is already valid here;
// form_ is only a typed pointer to that same form.
TSimModelPainterView::TSimModelPainterView()
    : TExternalForm(std::make_unique<TSimModelPainterForm>(nullptr), false),
      form_(static_cast<TSimModelPainterForm*>(Form())) {}

HRESULT TSimModelPainterView::QueryInterface(const TGUID& iid, void** out) {
  // The caller gets its own reference and must release it. Other interfaces, and a null out, are
  // left to the base.
  if (out && iid == ISimModelPainterView::IID) {
    *out = static_cast<ISimModelPainterView*>(this);
    AddRef();
    return S_OK;
  }
  return TExternalForm::QueryInterface(iid, out);
}

HRESULT TSimModelPainterView::Subject(const std::function<void()>& body) {
  // A call arriving while another is still running, for instance from inside the painter, is
  // dropped with S_OK and not queued. Callers therefore cannot take S_OK as proof that the subject
  // changed.
  if (busy_) return S_OK;
  // The destructor clears the flag even if an exception leaves the body; otherwise every later
  // change of subject would be ignored.
  struct TBusy {
    bool& flag;
    explicit TBusy(bool& f) : flag(f) { flag = true; }
    ~TBusy() { flag = false; }
  } busy(busy_);
  return HostCall(body);
}

HRESULT TSimModelPainterView::AddParameter(const WideString& name, const WideString& value) {
  return HostCall([&] { Painter().AddParameter(WideToUtf8(name), WideToUtf8(value)); });
}
HRESULT TSimModelPainterView::ClearParameters() {
  return HostCall([&] { Painter().ClearParameters(); });
}
HRESULT TSimModelPainterView::ManageCircuits() {
  return HostCall([&] { Painter().ManageCircuits(); });
}
HRESULT TSimModelPainterView::CircuitCount(int32_t& count) {
  count = Painter().CircuitCount();
  return S_OK;
}
HRESULT TSimModelPainterView::CircuitAt(int32_t index, TCharacteristicCircuit*& circuit) {
  circuit = Painter().CircuitAt(index);
  return circuit ? S_OK : E_FAIL;
}
HRESULT TSimModelPainterView::CurrentCircuitIndex(int32_t& index) {
  index = Painter().CurrentIndex();
  return S_OK;
}
HRESULT TSimModelPainterView::SetCurrentCircuitIndex(int32_t index, int32_t& answer) {
  // Set beforehand so that the caller has a defined answer even if the painter throws.
  answer = index;
  return HostCall([&] { answer = Painter().SetCurrentCircuitIndex(index); });
}
HRESULT TSimModelPainterView::SetCircuit(TCharacteristicCircuit* circuit) {
  return Subject([&] { Painter().SetCircuit(circuit); });
}
HRESULT TSimModelPainterView::SetModelFile(const WideString& modelName, const WideString& modelFile) {
  return Subject([&] { Painter().SetModelFile(WideToUtf8(modelName), WideToUtf8(modelFile)); });
}
HRESULT TSimModelPainterView::SetModel(IInterface* model) {
  return Subject([&] {
    TLibraryModel library;
    // The result is not needed: for an object that is no component, library is left empty and the
    // painter is given that empty model.
    LibraryModelOf(model, library);
    Painter().SetModel(library);
  });
}
HRESULT TSimModelPainterView::SetComponent(ISch_Component* component, ISch_Implementation* implementation) {
  return Subject([&] { Painter().SetComponent(component, implementation); });
}
HRESULT TSimModelPainterView::HideCircuitChoice() {
  Painter().ShowCircuitChoice = false;
  return S_OK;
}

// True means only that the object is a component. Each field is read on its own, so a failed call
// leaves that one empty, and ModelName also stays empty without a current simulation
// implementation.
bool LibraryModelOf(IInterface* object, TLibraryModel& model) {
  model = {};
  auto component = TIntf<IInterface>(object).As<ISch_Component>();
  if (!component) return false;
  WideString text;
  if (Succeeded(component->GetOwnerDocumentPath(text))) model.SchLibrary = WideToUtf8(text);
  if (Succeeded(component->GetLibReference(text))) model.LibReference = WideToUtf8(text);
  if (Succeeded(component->GetSourceLibraryName(text))) model.SourceLibrary = WideToUtf8(text);
  if (auto implementation = FindCurrentSchSimImplementation(component.Get()))
    if (Succeeded(implementation->GetModelName(text))) model.ModelName = WideToUtf8(text);
  return true;
}

namespace {
// Shows the painter view in a holder control that fills the parent. The parent owns the holder,
// yet the destructor still uses it, so this object must be destroyed before the parent.
class TCharacteristicCircuitPainterPreview : public ICharacteristicCircuitPreview {
public:
  explicit TCharacteristicCircuitPainterPreview(TWinControl* parent)
      : holder_(new TExternalFormComponent(parent)), view_(new TSimModelPainterView) {
    holder_->SetName("PainterView");
    holder_->BevelOuter = bvNone;
    holder_->SetParent(parent);
    holder_->SetAlign(alClient);
    view_->HideCircuitChoice();
    holder_->SetExternalForm(view_.Get());
  }
  ~TCharacteristicCircuitPainterPreview() override {
    // The circuit is let go while the view is still attached. The holder outlives this object, so
    // it must then give up the form before view_ drops its reference.
    view_->SetCircuit(nullptr);
    holder_->SetExternalForm(nullptr);
  }
  void SetCircuit(TCharacteristicCircuit* circuit) override { view_->SetCircuit(circuit); }
  void SetVisible(bool visible) override { holder_->SetVisible(visible); }

private:
  TExternalFormComponent* holder_;  // the parent owns it
  TIntf<TSimModelPainterView> view_;
};
}  // namespace

// The caller owns the returned preview but not the holder control it adds to parent.
std::unique_ptr<ICharacteristicCircuitPreview> NewCharacteristicCircuitPreview(TWinControl* parent) {
  return std::make_unique<TCharacteristicCircuitPainterPreview>(parent);
}
