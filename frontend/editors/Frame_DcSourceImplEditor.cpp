// Voltage/Current Source / DC Source: a DC value and the AC magnitude and phase.
#include "ImplEditorFrames.h"
#include "Frame_SourceImplEditor.h"

// Supplies the DC source's three fields and joins the value into the template shared by the
// sources.
class TDcSourceImplEditorFrame : public TSourceFrame {
public:
  explicit TDcSourceImplEditorFrame(TComponent* owner) : TSourceFrame(owner) {
    ReadForm({{"Value", "", true, 1, "Edit_DcValue"},
              {"AC Magnitude", "", true, 2, "Edit_AcMagnitude"},
              {"AC Phase", "", true, 3, "Edit_AcPhase"}});
  }
  void GetNetlistTemplate(std::string& text) override {
    std::string value;
    // The value goes in as a parameter reference, not as a number; the empty second argument means
    // no waveform follows.
    ParameterReference("Value", false, value);
    text = SourceTemplate(value, "");
  }
};

void RegisterDcSourceImplEditorFrame() { RegisterSourceImplEditor<TDcSourceImplEditorFrame>("DC Source"); }
