// General / Potentiometer: two resistors split at the wiper's position.
#include "Frame_FixedFieldImplEditor.h"
#include "ImplEditorFrames.h"
#include "MessageBoxes.h"
#include "StdCtrls.h"

class TPotentiometerImplEditorFrame : public TFixedFieldFrame<TBaseResistorImplEditorFrame> {
public:
  explicit TPotentiometerImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Value", "", true, 1, "ResistanceEdit"}, {"Set Position", "", true, 2, "VariableSettingEdit"}});
  }
  void GetModelPins(TStringList& list) override { SetModelPins(list, {"1", "2", "3"}); }
  void GetNetlistTemplate(std::string& text) override {
    // The names must match the rows of ReadForm, upper-cased and quoted where they hold a blank.
    text =
        "@\"DESIGNATOR\"A %1 %2 {@VALUE * @\"SET POSITION\"}\\n"
        "@\"DESIGNATOR\"B %2 %3 {@VALUE - (@VALUE * @\"SET POSITION\")}";
  }
  // The user is taken to the position, which must lie on the track.
  bool ValidateParameters() override {
    auto* edit = dynamic_cast<TCustomEdit*>(fields_.ValueControl("Set Position"));
    if (IsUnitRangeText(edit->Text())) return true;
    ShowErrorBox("Variable setting must be in the range 0 to 1");
    // The request goes out before the focus test, because a control that is not showing cannot
    // take the focus.
    if (OnShowRequest) OnShowRequest(OnShowRequestData);
    if (edit->CanFocus()) edit->SetFocus();
    return false;
  }
};

void RegisterPotentiometerImplEditorFrame() {
  RegisterImplEditor("General", "Potentiometer", ImplEditorClass<TPotentiometerImplEditorFrame>(), "");
}
