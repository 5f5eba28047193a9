// General / Spice Subcircuit for the library's lossy inductor: rows of fixed
// names over the parameters its model file declares. USEIC has no row: it
// follows whether an initial current is given.
#include "ImplEditorFrames.h"
#include "Frame_FixedFieldImplEditor.h"
#include "StdCtrls.h"

class TSIMetrixLossyInductorImplEditorFrame : public TFixedFieldFrame<TBaseSubcircuitImplEditorFrame> {
public:
  explicit TSIMetrixLossyInductorImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Value", "", false, 1, "Edit_Value", ffNoValueCheck},
              {"IC", "", false, 2, "Edit_InitialCurrent", ffNoValueCheck, 1, "Initial Current"},
              {"RSHUNT", "", false, 3, "Edit_ShuntResistance", ffNoValueCheck, 1, "Shunt Resistance"},
              {"RSERIES", "", false, 4, "Edit_SeriesResistance", ffNoValueCheck, 1, "Series Resistance"}});
  }
  // The parameter set is the model file's.
  void DefineParameters() override { TBaseSubcircuitImplEditorFrame::DefineParameters(); }
  void SaveControls() override {
    // StoreParameter leaves names the model file did not declare unstored.
    fields_.Save();
    StoreParameter("USEIC", fields_.ValueControl("IC")->Text().empty() ? "0" : "1",
                   fields_.CheckBoxOf("IC")->Checked());
  }
};

void RegisterSIMetrixLossyInductorImplEditorFrame() {
  RegisterImplEditor("General", "Spice Subcircuit", ImplEditorClass<TSIMetrixLossyInductorImplEditorFrame>(),
                     "SIMetrix_LOSSYL");
}
