// General / Resistor(Semiconductor): a value, or a geometry and a model.
#include "Frame_FixedFieldImplEditor.h"
#include "ImplEditorFrames.h"

// Edits a resistor given by value or by geometry, with its own optional temperature, and writes it
// as one line. Prefix R and pins 1 and 2 come from the base.
class TSemiconductorResistorImplEditorFrame : public TFixedFieldFrame<TBaseResistorImplEditorFrame> {
public:
  explicit TSemiconductorResistorImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Value", "", false, 1, "Edit_Value"},
              {"Length", "", false, 3, "Edit_Length"},
              {"Width", "", false, 4, "Edit_Width"},
              {"Temperature", "", false, 6, "Edit_Temperature"}});
  }
  bool RequiresModel() override { return true; }
  void GetNetlistTemplate(std::string& text) override {
    // A keyword is written only along with its value: Width 2u and Temperature 50 alone give W=2u
    // TEMP=50, with no L=.
    text = "@DESIGNATOR %1 %2 &VALUE &MODEL ?LENGTH|L=@LENGTH| ?WIDTH|W=@WIDTH| ?TEMPERATURE|TEMP=@TEMPERATURE|";
  }
};

void RegisterSemiconductorResistorImplEditorFrame() {
  RegisterImplEditor("General", "Resistor(Semiconductor)", ImplEditorClass<TSemiconductorResistorImplEditorFrame>(),
                     "");
}
