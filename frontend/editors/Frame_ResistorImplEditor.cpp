// General / Resistor: a value.
#include "Frame_FixedFieldImplEditor.h"
#include "ImplEditorFrames.h"

// Offers one value field and writes it as a single element line between pins 1 and 2; the prefix R
// and the pin list come from the base.
class TResistorImplEditorFrame : public TFixedFieldFrame<TBaseResistorImplEditorFrame> {
public:
  explicit TResistorImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Value", "", true, 1, "ResistanceEdit"}});
  }
  void GetNetlistTemplate(std::string& text) override { text = "@DESIGNATOR %1 %2 @VALUE"; }
};

void RegisterResistorImplEditorFrame() {
  RegisterImplEditor("General", "Resistor", ImplEditorClass<TResistorImplEditorFrame>(), "");
}
