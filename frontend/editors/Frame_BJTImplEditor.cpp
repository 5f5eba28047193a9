// Transistor / BJT: area, starting state, the B-E and C-E initial voltages
// as one IC= list, and temperature.
#include "DeviceConditionFields.h"
#include "ImplEditorFrames.h"

// Supplies the BJT's fields, SPICE prefix, pins and netlist line, while the base frame handles the
// form and its values; the template finds each field by its parameter name, so the two must agree.
class TBJTImplEditorFrame : public TFixedFieldFrame<TSimImplEditor> {
public:
  explicit TBJTImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Area Factor", "", false, 1, "Edit_AreaFactor"},
              StartingConditionField(2),
              {"Initial B-E Voltage", "", false, 3, "Edit_InitialBEVoltage"},
              {"Initial C-E Voltage", "", false, 4, "Edit_InitialCEVoltage"},
              {"Temperature", "", false, 5, "Edit_Temperature"}});
  }
  void GetSpicePrefix(std::string& prefix) override { prefix = "Q"; }
  void GetModelPins(TStringList& list) override { SetModelPins(list, {"Collector", "Base", "Emitter"}); }
  bool RequiresModel() override { return true; }
  void GetNetlistTemplate(std::string& text) override {
    // %1 to %3 follow the pin list, collector, base, emitter, as a SPICE Q line wants them.
    // Voltages of 0.6 and 5 give IC=0.6, 5.
    text =
        "@DESIGNATOR %1 %2 %3 @MODEL &\"AREA FACTOR\" &\"STARTING CONDITION\" ?\"INITIAL B-E VOLTAGE\"|"
        "IC=@\"INITIAL B-E VOLTAGE\", @\"INITIAL C-E VOLTAGE\"| ?TEMPERATURE|TEMP=@TEMPERATURE|";
  }
};

void RegisterBJTImplEditorFrame() {
  RegisterImplEditor("Transistor", "BJT", ImplEditorClass<TBJTImplEditorFrame>(), "");
}
