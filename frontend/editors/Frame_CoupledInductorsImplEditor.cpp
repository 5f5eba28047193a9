// General / Coupled Inductors: two inductors named after the part and the
// coupling line between them.
#include "Frame_FixedFieldImplEditor.h"
#include "ImplEditorFrames.h"

// Supplies the fields, pins and template for a part that becomes three netlist lines, two
// inductors and their coupling.
class TCoupledInductorsImplEditorFrame : public TFixedFieldFrame<TSimImplEditor> {
public:
  explicit TCoupledInductorsImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Inductance A", "1mH", true, 1, "Edit_InductanceA"},
              {"Inductance B", "1mH", true, 2, "Edit_InductanceB"},
              {"Coupling Factor", "0.999", true, 3, "Edit_CouplingFactor"}});
  }
  void GetSpicePrefix(std::string& prefix) override { prefix = "K"; }
  void GetModelPins(TStringList& list) override { SetModelPins(list, {"POSA", "NEGA", "POSB", "NEGB"}); }
  void GetNetlistTemplate(std::string& text) override {
    // For K1 this writes LA_K1 on the first pin pair, LB_K1 on the second, then K1 naming both, so
    // the names must match across the lines. The \n stays two characters in the template.
    text =
        "LA_@DESIGNATOR %1 %2 @\"INDUCTANCE A\"\\nLB_@DESIGNATOR %3 %4 @\"INDUCTANCE B\"\\n"
        "@DESIGNATOR LA_@DESIGNATOR LB_@DESIGNATOR @\"COUPLING FACTOR\"";
  }
};

void RegisterCoupledInductorsImplEditorFrame() {
  RegisterImplEditor("General", "Coupled Inductors", ImplEditorClass<TCoupledInductorsImplEditorFrame>(), "");
}
