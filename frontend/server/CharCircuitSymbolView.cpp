/*
 * Asks the schematic server for a component painter view and shows it inside a parent control. One
 * server object is used through two interfaces: as the form that is embedded and as the painter
 * that is told which component to draw. When the server or either interface is missing, the caller
 * gets null and no control is created.
 */
#include "CharCircuitSymbolView.h"
#include "ExternalForms.h"
#include "SchObjects.h"

namespace {
class TCharCircuitSymbolView : public ICharacteristicCircuitSymbolView {
public:
  TCharCircuitSymbolView(TWinControl* parent, TIntf<IExternalForm> form, TIntf<ISch_ComponentPainterView> painter)
      : holder_(new TExternalFormComponent(parent)), form_(std::move(form)), painter_(std::move(painter)) {
    holder_->SetName("SymbolView");
    holder_->BevelOuter = bvNone;
    holder_->SetParent(parent);
    holder_->SetAlign(alClient);
    holder_->SetExternalForm(form_.Get());
    form_->SetBounds(0, 0, holder_->Width(), holder_->Height());
  }
  ~TCharCircuitSymbolView() override {
    // The painter drops its component and the holder lets go of the form before the two references
    // are released with the members.
    painter_->SetComponent(nullptr);
    holder_->SetExternalForm(nullptr);
  }
  void SetComponent(ISch_Component* component) override { painter_->SetComponent(component); }
  void SetVisible(bool visible) override { holder_->SetVisible(visible); }

private:
  TExternalFormComponent* holder_;  // the parent owns it
  TIntf<IExternalForm> form_;
  TIntf<ISch_ComponentPainterView> painter_;
};
}  // namespace

std::unique_ptr<ICharacteristicCircuitSymbolView> NewCharacteristicCircuitSymbolView(TWinControl* parent) {
  auto server = GetSchServer();
  if (!server) return nullptr;
  TIntf<IInterface> view;
  if (!Succeeded(server->CreateComponentPainterView(view.Put())) || !view) return nullptr;
  auto form = view.As<IExternalForm>();
  auto painter = view.As<ISch_ComponentPainterView>();
  if (!form || !painter) return nullptr;
  return std::make_unique<TCharCircuitSymbolView>(parent, form, painter);
}
