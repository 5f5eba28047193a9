// Voltage/Current Source / Exponential: EXP with every argument but the fall
// time constant falling back to a default.
#include "ImplEditorFrames.h"
#include "Frame_SourceImplEditor.h"

// Supplies the exponential source's fields, the DC and AC ones first and six for the waveform
// after them, and builds its netlist text from a DC part and an EXP part.
class TExponentialSourceImplEditorFrame : public TSourceFrame {
public:
  explicit TExponentialSourceImplEditorFrame(TComponent* owner) : TSourceFrame(owner) {
    ReadForm(DcAcFields("Edit_DCMagnitude", false,
                        {{"Initial Value", "", true, 4, "Edit_InitialValue"},
                         {"Pulsed Value", "", true, 5, "Edit_PulsedValue"},
                         {"Rise Delay Time", "", false, 6, "Edit_RiseDelay"},
                         {"Rise Time Constant", "", false, 7, "Edit_RiseTimeConst"},
                         {"Fall Delay Time", "", false, 8, "Edit_FallDelay"},
                         {"Fall Time Constant", "", false, 9, "Edit_FallTimeConst"}}));
  }
  void GetNetlistTemplate(std::string& text) override {
    // SPICE reads EXP arguments by position, so their order is fixed and a blank one needs a
    // default to keep later ones in place. Setting only the pulsed value to 3 gives 0, 3, 1u,
    // 700n, 2u; the last argument has no default and nothing after it to shift.
    text = SourceTemplate(DcTemplatePart(), Waveform("EXP", {{"Initial Value", "0"},
                                                             {"Pulsed Value", "5"},
                                                             {"Rise Delay Time", "1u"},
                                                             {"Rise Time Constant", "700n"},
                                                             {"Fall Delay Time", "2u"},
                                                             {"Fall Time Constant", "", true}}));
  }
};

void RegisterExponentialSourceImplEditorFrame() {
  RegisterSourceImplEditor<TExponentialSourceImplEditorFrame>("Exponential");
}
