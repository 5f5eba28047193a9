// Transmission Line / Lossless: given by its delay or by a frequency with a
// normalised length, and optional initial conditions at both ports.
#include "ImplEditorFrames.h"
#include "Frame_FixedFieldImplEditor.h"

class TLosslessTxLineImplEditorFrame : public TFixedFieldFrame<TSimImplEditor> {
public:
  explicit TLosslessTxLineImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    // The port conditions sit in a group box without check boxes: stored
    // with SetParameterValue, their ComponentLevel stays as it was.
    ReadForm({{"Char. Impedance", "", true, 1, "Edit_CharImp"},
              {"Transmission Delay", "", true, 3, "Edit_TranDelay"},
              {"Frequency", "", true, 5, "Edit_Frequency"},
              {"Normalised Length", "", true, 6, "Edit_NormLength"},
              {"Initial Voltage 1", "", false, 0, "Edit_Voltage1", ffNoCheckBox},
              {"Initial Current 1", "", false, 0, "Edit_Current1", ffNoCheckBox},
              {"Initial Voltage 2", "", false, 0, "Edit_Voltage2", ffNoCheckBox},
              {"Initial Current 2", "", false, 0, "Edit_Current2", ffNoCheckBox}});
  }
  void ArrangeControls() override {
    fields_.Arrange();
    // "OR" stands between the delay row and the frequency rows.
    TControl* orLabel = fields_.Control("Label_Or");
    orLabel->SetBounds(40, 99, orLabel->Width(), orLabel->Height());
    TControl* group = fields_.Control("GroupBox_InitialConditions");
    group->SetBounds(20, fields_.ValueControl("Normalised Length")->Top() + 50, group->Width(), group->Height());
  }
  void GetSpicePrefix(std::string& prefix) override { prefix = "T"; }
  void GetModelPins(TStringList& list) override { SetModelPins(list, {"1", "2", "3", "4"}); }
  void GetNetlistTemplate(std::string& text) override {
    text =
        "@DESIGNATOR %1 %2 %3 %4 Z0=@\"CHAR. IMPEDANCE\" ?\"TRANSMISSION DELAY\"/TD=@\"TRANSMISSION DELAY\"//"
        "F=@FREQUENCY ?\"NORMALISED LENGTH\"|NL=@\"NORMALISED LENGTH\"|/ ?\"INITIAL VOLTAGE 1\"|"
        "IC=@\"INITIAL VOLTAGE 1\", @\"INITIAL CURRENT 1\", @\"INITIAL VOLTAGE 2\", @\"INITIAL CURRENT 2\"|";
  }
};

void RegisterLosslessTxLineImplEditorFrame() {
  RegisterImplEditor("Transmission Line", "Lossless", ImplEditorClass<TLosslessTxLineImplEditorFrame>(), "");
}
