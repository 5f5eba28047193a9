// Transistor / MESFET: as the JFET, without a temperature of its own.
#include "DeviceConditionFields.h"
#include "ImplEditorFrames.h"

// Describes a MESFET to the shared fixed-field code through a table of four rows, and builds its
// netlist line from the same parameter names.
class TMESFETImplEditorFrame : public TFixedFieldFrame<TSimImplEditor> {
public:
  explicit TMESFETImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Area Factor", "", false, 1, "Edit_AreaFactor"},
              StartingConditionField(2),
              {"Initial D-S Voltage", "", false, 3, "Edit_InitialDSVoltage"},
              {"Initial G-S Voltage", "", false, 4, "Edit_InitialGSVoltage"}});
  }
  void GetSpicePrefix(std::string& prefix) override { prefix = "Z"; }
  void GetModelPins(TStringList& list) override { SetModelPins(list, {"Drain", "Gate", "Source"}); }
  // The template contains @MODEL, so the line cannot be completed without a model name.
  bool RequiresModel() override { return true; }
  void GetNetlistTemplate(std::string& text) override {
    // The pin order of GetModelPins decides what %1 to %3 mean, so the two must change together.
    text =
        "@DESIGNATOR %1 %2 %3 @MODEL &\"AREA FACTOR\" &\"STARTING CONDITION\" ?\"INITIAL D-S VOLTAGE\"|"
        "IC=@\"INITIAL D-S VOLTAGE\", @\"INITIAL G-S VOLTAGE\"|";
  }
};

void RegisterMESFETImplEditorFrame() {
  RegisterImplEditor("Transistor", "MESFET", ImplEditorClass<TMESFETImplEditorFrame>(), "");
}
