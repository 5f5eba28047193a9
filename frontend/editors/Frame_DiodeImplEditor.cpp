// General / Diode: area, starting state, initial voltage and temperature
// after the diode base's head.
#include "DeviceConditionFields.h"
#include "ImplEditorFrames.h"

// Supplies the diode's four fields and extends the netlist line begun by its base.
class TDiodeImplEditorFrame : public TFixedFieldFrame<TBaseDiodeImplEditorFrame> {
public:
  explicit TDiodeImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Area Factor", "", false, 1, "Edit_AreaFactor"},
              StartingConditionField(2),
              {"Initial Voltage", "", false, 3, "Edit_InitialVoltage"},
              {"Temperature", "", false, 4, "Edit_Temperature"}});
  }
  void GetNetlistTemplate(std::string& text) override {
    // The head must be written first, since the rest is appended to it. The leading space of the
    // added text keeps the area factor apart from the head's last word.
    DiodeTemplate(text);
    text +=
        " &\"AREA FACTOR\" &\"STARTING CONDITION\" ?\"INITIAL VOLTAGE\"|IC=@\"INITIAL VOLTAGE\"| "
        "?TEMPERATURE|TEMP=@TEMPERATURE|";
  }
};

void RegisterDiodeImplEditorFrame() {
  RegisterImplEditor("General", "Diode", ImplEditorClass<TDiodeImplEditorFrame>(), "");
}
