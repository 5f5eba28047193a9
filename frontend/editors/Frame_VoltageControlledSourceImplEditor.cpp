// Voltage/Current Source / Voltage-Controlled: the output pins, then the
// controlling pins, then the gain.
#include "ImplEditorFrames.h"
#include "Frame_SourceImplEditor.h"

class TVoltageControlledSourceImplEditorFrame : public TControlledSourceFrame {
public:
  explicit TVoltageControlledSourceImplEditorFrame(TComponent* owner) : TControlledSourceFrame(owner, "E", "G") {
    ReadForm(GainField());
  }
  void GetNetlistTemplate(std::string& text) override { text = "@DESIGNATOR %3 %4 %1 %2 @GAIN"; }
};

void RegisterVoltageControlledSourceImplEditorFrame() {
  RegisterSourceImplEditor<TVoltageControlledSourceImplEditorFrame>("Voltage-Controlled");
}
