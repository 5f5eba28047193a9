// General / Capacitor: a value and an optional initial voltage.
#include "ImplEditorFrames.h"
#include "Frame_FixedFieldImplEditor.h"

// Supplies the capacitor's two fields and netlist line, leaving the rest to its base.
class TCapacitorImplEditorFrame : public TFixedFieldFrame<TBaseCapacitorImplEditor> {
public:
  explicit TCapacitorImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Value", "", true, 1, "Edit_Capacitance"}, {"Initial Voltage", "", false, 2, "Edit_InitialVoltage"}});
  }
  void GetNetlistTemplate(std::string& text) override {
    // The part between the bars is written only for a given voltage: 5 adds IC=5, and a blank adds
    // nothing.
    text = "@DESIGNATOR %1 %2 @VALUE ?\"INITIAL VOLTAGE\"|IC=@\"INITIAL VOLTAGE\"|";
  }
};

void RegisterCapacitorImplEditorFrame() {
  RegisterImplEditor("General", "Capacitor", ImplEditorClass<TCapacitorImplEditorFrame>(), "");
}
