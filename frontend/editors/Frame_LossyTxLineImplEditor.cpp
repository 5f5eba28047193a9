// Transmission Line / Lossy: everything about the line is in its model, so
// the frame keeps no parameters of its own (component-level ones stay).
#include "ImplEditorFrames.h"
#include "Frame_FixedFieldImplEditor.h"

class TLossyTxImplEditorFrame : public TFixedFieldFrame<TSimImplEditor> {
public:
  explicit TLossyTxImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) { ReadForm({}); }
  void GetSpicePrefix(std::string& prefix) override { prefix = "O"; }
  void GetModelPins(TStringList& list) override { SetModelPins(list, {"1", "2", "3", "4"}); }
  bool RequiresModel() override { return true; }
  void GetNetlistTemplate(std::string& text) override { text = "@DESIGNATOR %1 %2 %3 %4 @MODEL"; }
};

void RegisterLossyTxLineImplEditorFrame() {
  RegisterImplEditor("Transmission Line", "Lossy", ImplEditorClass<TLossyTxImplEditorFrame>(), "");
}
