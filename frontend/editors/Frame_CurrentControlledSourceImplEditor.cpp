// Voltage/Current Source / Current-Controlled: a zero-volt source between the
// controlling pins senses the current; the source itself names it.
#include "ImplEditorFrames.h"
#include "Frame_SourceImplEditor.h"

class TCurrentControlledSourceImplEditorFrame : public TControlledSourceFrame {
public:
  explicit TCurrentControlledSourceImplEditorFrame(TComponent* owner) : TControlledSourceFrame(owner, "H", "F") {
    ReadForm(GainField());
  }
  void GetNetlistTemplate(std::string& text) override {
    text = "V@DESIGNATOR %1 %2 0V\\n@DESIGNATOR %3 %4 V@DESIGNATOR @GAIN";
  }
};

void RegisterCurrentControlledSourceImplEditorFrame() {
  RegisterSourceImplEditor<TCurrentControlledSourceImplEditorFrame>("Current-Controlled");
}
