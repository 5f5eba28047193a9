// Voltage/Current Source / Sinusoidal: SIN with every argument but the phase
// falling back to a default.
#include "ImplEditorFrames.h"
#include "Frame_SourceImplEditor.h"

// Edits the parameters of a SIN source and composes its netlist template, for a voltage and a
// current source alike. The constructor gives ReadForm the shared DC and AC rows followed by the
// six waveform rows; GetNetlistTemplate then refers to the same parameters by name. A parameter
// renamed in one place must be renamed in the other.
class TSinusoidalSourceImplEditorFrame : public TSourceFrame {
public:
  explicit TSinusoidalSourceImplEditorFrame(TComponent* owner) : TSourceFrame(owner) {
    ReadForm(DcAcFields("Edit_DCValue", true,
                        {{"Offset", "0", true, 4, "Edit_Offset"},
                         {"Amplitude", "1", true, 5, "Edit_Amplitude"},
                         {"Frequency", "1k", true, 6, "Edit_Frequency"},
                         {"Delay", "", false, 7, "Edit_Delay"},
                         {"Damping Factor", "", false, 8, "Edit_DampingFactor"},
                         {"Phase", "", false, 9, "Edit_PhaseDelay"}}));
  }
  void GetNetlistTemplate(std::string& text) override {
    // SIN reads its arguments by position. An empty Delay or Damping Factor is therefore written
    // as 0, which keeps Phase in sixth place; Phase comes last, so it can drop out without
    // shifting another argument.
    text = SourceTemplate(DcTemplatePart(), Waveform("SIN", {{"Offset", "0"},
                                                             {"Amplitude", "1"},
                                                             {"Frequency", "1k"},
                                                             {"Delay", "0"},
                                                             {"Damping Factor", "0"},
                                                             {"Phase", "", true}}));
  }
};

void RegisterSinusoidalSourceImplEditorFrame() {
  RegisterSourceImplEditor<TSinusoidalSourceImplEditorFrame>("Sinusoidal");
}
