// Transistor / JFET: area, starting state, the D-S and G-S initial voltages
// as one IC= list, and temperature.
#include "DeviceConditionFields.h"
#include "ImplEditorFrames.h"

// Describes a JFET to the shared fixed-field code: the table drives the form, and the template
// turns the same parameters into the netlist line. A parameter renamed in one must be renamed in
// the other.
class TJFETImplEditorFrame : public TFixedFieldFrame<TSimImplEditor> {
public:
  explicit TJFETImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Area Factor", "", false, 1, "Edit_AreaFactor"},
              StartingConditionField(2),
              {"Initial D-S Voltage", "", false, 3, "Edit_InitialDSVoltage"},
              {"Initial G-S Voltage", "", false, 4, "Edit_InitialGSVoltage"},
              {"Temperature", "", false, 5, "Edit_Temperature"}});
  }
  void GetSpicePrefix(std::string& prefix) override { prefix = "J"; }
  void GetModelPins(TStringList& list) override { SetModelPins(list, {"Drain", "Gate", "Source"}); }
  bool RequiresModel() override { return true; }
  // %1, %2 and %3 follow the pin order drain, gate, source. The values after IC= are told apart by
  // position alone, D-S before G-S, and the test on the D-S voltage governs the whole list.
  void GetNetlistTemplate(std::string& text) override {
    text =
        "@DESIGNATOR %1 %2 %3 @MODEL &\"AREA FACTOR\" &\"STARTING CONDITION\" ?\"INITIAL D-S VOLTAGE\"|"
        "IC=@\"INITIAL D-S VOLTAGE\", @\"INITIAL G-S VOLTAGE\"| ?TEMPERATURE|TEMP=@TEMPERATURE|";
  }
};

void RegisterJFETImplEditorFrame() {
  RegisterImplEditor("Transistor", "JFET", ImplEditorClass<TJFETImplEditorFrame>(), "");
}
