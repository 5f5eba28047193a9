// Switch / Voltage-Controlled: its output pins come first on the card.
#include "DeviceConditionFields.h"
#include "ImplEditorFrames.h"

// Edits a switch's initial condition and writes its S card, which names a model and therefore
// requires one. The pins are listed with the controlling pair first, and the template puts them in
// the card's order.
class TVoltageControlledSwitchImplEditorFrame : public TFixedFieldFrame<TSimImplEditor> {
public:
  explicit TVoltageControlledSwitchImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({SwitchInitialConditionField()});
  }
  void GetSpicePrefix(std::string& prefix) override { prefix = "S"; }
  void GetModelPins(TStringList& list) override { SetModelPins(list, {"POS_CTRL", "NEG_CTRL", "POS", "NEG"}); }
  bool RequiresModel() override { return true; }
  void GetNetlistTemplate(std::string& text) override {
    // Pins 3 and 4 are POS and NEG; 1 and 2 are the controlling pair.
    text = "@DESIGNATOR %3 %4 %1 %2 @MODEL &\"INITIAL CONDITION\"";
  }
};

void RegisterVoltageControlledSwitchImplEditorFrame() {
  RegisterImplEditor("Switch", "Voltage-Controlled", ImplEditorClass<TVoltageControlledSwitchImplEditorFrame>(), "");
}
