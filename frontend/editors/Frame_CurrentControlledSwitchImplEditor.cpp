// Switch / Current-Controlled: a zero-volt source between the controlling
// pins carries the current the switch is controlled by.
#include "DeviceConditionFields.h"
#include "ImplEditorFrames.h"

// Supplies the switch's single field, its pins and a template that expands to two netlist lines.
class TCurrentControlledSwitchImplEditorFrame : public TFixedFieldFrame<TSimImplEditor> {
public:
  explicit TCurrentControlledSwitchImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({SwitchInitialConditionField()});
  }
  void GetSpicePrefix(std::string& prefix) override { prefix = "W"; }
  void GetModelPins(TStringList& list) override { SetModelPins(list, {"POS_CTRL", "NEG_CTRL", "POS", "NEG"}); }
  bool RequiresModel() override { return true; }
  void GetNetlistTemplate(std::string& text) override {
    // For W1 the sensing source is VW1, and the switch line must repeat that name, as a SPICE W
    // element reads its current through a named voltage source. Zero volts leaves the controlling
    // circuit unchanged.
    text = "V@DESIGNATOR %1 %2 0V\\n@DESIGNATOR %3 %4 V@DESIGNATOR @MODEL &\"INITIAL CONDITION\"";
  }
};

void RegisterCurrentControlledSwitchImplEditorFrame() {
  RegisterImplEditor("Switch", "Current-Controlled", ImplEditorClass<TCurrentControlledSwitchImplEditorFrame>(), "");
}
