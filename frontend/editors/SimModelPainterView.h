#pragma once
// The model preview as an external form: the host or a dialog embeds it and
// drives it through ISimModelPainterView.
#include "ExternalForms.h"
#include "Form_SimModelPainter.h"
#include "HostSim.h"
#include "SimPrefsForm_CharacteristicCircuits.h"

class TSimModelPainterView : public TExternalForm, public ISimModelPainterView {
public:
  TSimModelPainterView();
  TSimModelPainterControl& Painter() const { return *form_->Painter(); }
  TSimModelPainterForm& PainterForm() const { return *form_; }
  bool Busy() const { return busy_; }

  HRESULT QueryInterface(const TGUID& iid, void** out) override;
  uint32_t AddRef() override { return TExternalForm::AddRef(); }
  uint32_t Release() override { return TExternalForm::Release(); }

  HRESULT AddParameter(const WideString& name, const WideString& value) override;
  HRESULT ClearParameters() override;
  HRESULT ManageCircuits() override;
  HRESULT CircuitCount(int32_t& count) override;
  HRESULT CircuitAt(int32_t index, TCharacteristicCircuit*& circuit) override;
  HRESULT CurrentCircuitIndex(int32_t& index) override;
  HRESULT SetCurrentCircuitIndex(int32_t index, int32_t& answer) override;
  HRESULT SetCircuit(TCharacteristicCircuit* circuit) override;
  HRESULT SetModelFile(const WideString& modelName, const WideString& modelFile) override;
  HRESULT SetModel(IInterface* model) override;
  HRESULT SetComponent(ISch_Component* component, ISch_Implementation* implementation) override;
  HRESULT HideCircuitChoice() override;

private:
  // Runs a subject change unless one is running (a run pumps the host's messages).
  HRESULT Subject(const std::function<void()>& body);
  TSimModelPainterForm* form_;
  bool busy_ = false;
};

// The library model a host object stands for: its library component (the
// library file, the reference, the source library) and the component's
// current SIM model. False when the object is none.
bool LibraryModelOf(IInterface* object, TLibraryModel& model);

// The circuit page's preview: a painter view embedded in parent, without the
// circuit choice (the page is where circuits are chosen).
std::unique_ptr<ICharacteristicCircuitPreview> NewCharacteristicCircuitPreview(TWinControl* parent);
