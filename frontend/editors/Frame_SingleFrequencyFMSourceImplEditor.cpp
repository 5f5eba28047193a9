// Voltage/Current Source / Single-Frequency FM: SFFM, every argument required.
#include "ImplEditorFrames.h"
#include "Frame_SourceImplEditor.h"

// Edits the parameters of an SFFM source and composes its netlist template, for a voltage and a
// current source alike. The constructor lays out the DC and AC rows and the five waveform rows,
// and GetNetlistTemplate picks the values up by the same parameter names.
class TSingleFrequencyFMSourceImplEditorFrame : public TSourceFrame {
public:
  explicit TSingleFrequencyFMSourceImplEditorFrame(TComponent* owner) : TSourceFrame(owner) {
    // The waveform rows start at 4 because DcAcFields takes rows 1 to 3.
    ReadForm(DcAcFields("Edit_DCMagnitude", true,
                        {{"Offset", "", true, 4, "Edit_Offset"},
                         {"Amplitude", "", true, 5, "Edit_Amplitude"},
                         {"Carrier Frequency", "", true, 6, "Edit_CarrierFreq"},
                         {"Modulation Index", "", true, 7, "Edit_ModIndex"},
                         {"Signal Frequency", "", true, 8, "Edit_SignalFreq"}}));
  }
  void GetNetlistTemplate(std::string& text) override {
    // No argument names a fallback or is optional, so Waveform writes a plain reference for each,
    // in the order SFFM reads them.
    text = SourceTemplate(DcTemplatePart(), Waveform("SFFM", {{"Offset"},
                                                              {"Amplitude"},
                                                              {"Carrier Frequency"},
                                                              {"Modulation Index"},
                                                              {"Signal Frequency"}}));
  }
};

void RegisterSingleFrequencyFMSourceImplEditorFrame() {
  RegisterSourceImplEditor<TSingleFrequencyFMSourceImplEditorFrame>("Single-Frequency FM");
}
