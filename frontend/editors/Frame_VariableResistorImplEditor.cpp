// General / Resistor(Variable): a resistance scaled by a position.
#include "Frame_FixedFieldImplEditor.h"
#include "ImplEditorFrames.h"
#include "MessageBoxes.h"
#include "StdCtrls.h"

class TVariableResistorImplEditorFrame : public TFixedFieldFrame<TBaseResistorImplEditorFrame> {
public:
  explicit TVariableResistorImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Value", "", true, 1, "Edit_Resistance"}, {"Set Position", "", false, 2, "Edit_VariableSetting"}});
  }
  void GetNetlistTemplate(std::string& text) override { text = "@DESIGNATOR %1 %2 {@VALUE * @\"SET POSITION\"}"; }
  // Unlike the potentiometer, the message alone: the page and focus stay.
  bool ValidateParameters() override {
    if (IsUnitRangeText(fields_.ValueControl("Set Position")->Text())) return true;
    ShowErrorBox("Variable setting must be in the range [0,1] (inclusive)");
    return false;
  }
};

void RegisterVariableResistorImplEditorFrame() {
  RegisterImplEditor("General", "Resistor(Variable)", ImplEditorClass<TVariableResistorImplEditorFrame>(), "");
}
