// General / Capacitor(Semiconductor): a value, or a geometry and a model.
#include "Frame_FixedFieldImplEditor.h"
#include "ImplEditorFrames.h"

// Edits a capacitor given by value or by geometry and writes a single line in which blank fields
// leave no trace. The base supplies the prefix C and the pins POS and NEG, in that order.
class TSemiconductorCapacitorImplEditorFrame : public TFixedFieldFrame<TBaseCapacitorImplEditor> {
public:
  explicit TSemiconductorCapacitorImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Value", "", false, 1, "Edit_Value"},
              {"Length", "", false, 3, "Edit_Length"},
              {"Width", "", false, 4, "Edit_Width"},
              {"Initial Voltage", "", false, 6, "Edit_InitialVoltage"}});
  }
  bool RequiresModel() override { return true; }
  void GetNetlistTemplate(std::string& text) override {
    // Each ?NAME|...| group appears only when its parameter is filled: Length 10u with no Width
    // gives L=10u and no W=.
    text =
        "@DESIGNATOR %1 %2 &VALUE &MODEL ?LENGTH|L=@LENGTH| ?WIDTH|W=@WIDTH| "
        "?\"INITIAL VOLTAGE\"|IC=@\"INITIAL VOLTAGE\"|";
  }
};

void RegisterSemiconductorCapacitorImplEditorFrame() {
  RegisterImplEditor("General", "Capacitor(Semiconductor)", ImplEditorClass<TSemiconductorCapacitorImplEditorFrame>(),
                     "");
}
