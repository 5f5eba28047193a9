// General / Inductor: a value and an optional initial current.
#include "Frame_FixedFieldImplEditor.h"
#include "ImplEditorFrames.h"

// Describes an inductor to the shared fixed-field code through a two-row table and supplies the
// prefix, pins and netlist line that go with it.
class TInductanceImplEditorFrame : public TFixedFieldFrame<TSimImplEditor> {
public:
  explicit TInductanceImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Value", "", true, 1, "Edit_Inductance"}, {"Initial Current", "", false, 2, "Edit_InitialCurrent"}});
  }
  void GetSpicePrefix(std::string& prefix) override { prefix = "L"; }
  void GetModelPins(TStringList& list) override { SetModelPins(list, {"POS", "NEG"}); }
  void GetNetlistTemplate(std::string& text) override {
    // POS fills %1 and NEG %2, following GetModelPins' order; the IC= part depends on an initial
    // current being given.
    text = "@DESIGNATOR %1 %2 @VALUE ?\"INITIAL CURRENT\"|IC=@\"INITIAL CURRENT\"|";
  }
};

void RegisterInductanceImplEditorFrame() {
  RegisterImplEditor("General", "Inductor", ImplEditorClass<TInductanceImplEditorFrame>(), "");
}
