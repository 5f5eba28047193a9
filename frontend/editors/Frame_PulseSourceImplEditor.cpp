// Voltage/Current Source / Pulse: PULSE with every argument but the phase
// falling back to a default.
#include "ImplEditorFrames.h"
#include "Frame_SourceImplEditor.h"

// Edits a pulse waveform and writes it as the PULSE part of a source's netlist line. The
// constructor names the rows, and GetNetlistTemplate looks the same names up again, so a renamed
// row must change in both places.
class TPulseSourceImplEditorFrame : public TSourceFrame {
public:
  explicit TPulseSourceImplEditorFrame(TComponent* owner) : TSourceFrame(owner) {
    ReadForm(DcAcFields("Edit_DCMagnitude", false,
                        {{"Initial Value", "", true, 4, "Edit_InitialValue"},
                         {"Pulsed Value", "", true, 5, "Edit_PulsedValue"},
                         {"Time Delay", "", false, 6, "Edit_DelayTime"},
                         {"Rise Time", "", false, 7, "Edit_RiseTime"},
                         {"Fall Time", "", false, 8, "Edit_FallTime"},
                         {"Pulse Width", "", true, 9, "Edit_PulseWidth"},
                         {"Period", "", true, 10, "Edit_Period"},
                         {"Phase", "", false, 11, "Edit_Phase"}}));
  }
  void GetNetlistTemplate(std::string& text) override {
    // SPICE reads these arguments by position, so their order is fixed and an empty one needs a
    // default to keep later ones in place. The defaults 4u rise, 0 width and 1u fall add up to the
    // 5u period. Phase comes last, so leaving it out shifts nothing.
    text = SourceTemplate(DcTemplatePart(), Waveform("PULSE", {{"Initial Value", "0"},
                                                               {"Pulsed Value", "5"},
                                                               {"Time Delay", "0"},
                                                               {"Rise Time", "4u"},
                                                               {"Fall Time", "1u"},
                                                               {"Pulse Width", "0"},
                                                               {"Period", "5u"},
                                                               {"Phase", "", true}}));
  }
};

void RegisterPulseSourceImplEditorFrame() { RegisterSourceImplEditor<TPulseSourceImplEditorFrame>("Pulse"); }
