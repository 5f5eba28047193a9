// Transistor / MOSFET: geometry in the first column, starting state and
// conditions in the second; the source net stands also for the bulk.
#include "DeviceConditionFields.h"
#include "ImplEditorFrames.h"

// Describes a MOSFET to the shared fixed-field code as two columns of narrow rows, and turns the
// same parameters into one netlist line. Most of that line is optional, each geometry value being
// written with its own keyword.
class TMOSFETImplEditorFrame : public TFixedFieldFrame<TSimImplEditor> {
public:
  explicit TMOSFETImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    // Entries are filled by position, so the flags must precede the column: "ffNarrow, 2" at the
    // end means a narrow row in column 2. Row numbers start again at 1 there.
    ReadForm({{"Length", "", false, 1, "Edit_Length", ffNarrow},
              {"Width", "", false, 2, "Edit_Width", ffNarrow},
              {"Drain Area", "", false, 3, "Edit_DrainArea", ffNarrow},
              {"Source Area", "", false, 4, "Edit_SourceArea", ffNarrow},
              {"Drain Perimeter", "", false, 5, "Edit_DrainPerimeter", ffNarrow},
              {"Source Perimeter", "", false, 6, "Edit_SourcePerimeter", ffNarrow},
              {"NRD", "", false, 7, "Edit_NRD", ffNarrow},
              {"NRS", "", false, 8, "Edit_Nrs", ffNarrow},
              StartingConditionField(9, 1, ffNarrow),
              {"Initial D-S Voltage", "", false, 1, "Edit_InitialVDS", ffNarrow, 2},
              {"Initial G-S Voltage", "", false, 2, "Edit_InitialVGS", ffNarrow, 2},
              {"Initial B-S Voltage", "", false, 3, "Edit_InitialVBS", ffNarrow, 2},
              {"Temperature", "", false, 4, "Edit_Temperature", ffNarrow, 2}});
  }
  void GetSpicePrefix(std::string& prefix) override { prefix = "M"; }
  void GetModelPins(TStringList& list) override { SetModelPins(list, {"Drain", "Gate", "Source"}); }
  bool RequiresModel() override { return true; }
  void GetNetlistTemplate(std::string& text) override {
    // Three pins fill four nodes: with nets A, B and C the line has "A B C C" before the model.
    // Names containing blanks need the quotes, one-word names such as LENGTH do not. The IC=
    // values go by position: D-S, G-S, B-S.
    text =
        "@DESIGNATOR %1 %2 %3 %3 @MODEL ?LENGTH|L=@LENGTH| ?WIDTH|W=@WIDTH| ?\"DRAIN AREA\"|AD=@\"DRAIN AREA\"| "
        "?\"SOURCE AREA\"|AS=@\"SOURCE AREA\"| ?\"DRAIN PERIMETER\"|PD=@\"DRAIN PERIMETER\"| "
        "?\"SOURCE PERIMETER\"|PS=@\"SOURCE PERIMETER\"| ?NRD|NRD=@NRD| ?NRS|NRS=@NRS| &\"STARTING CONDITION\" "
        "?\"INITIAL D-S VOLTAGE\"|IC=@\"INITIAL D-S VOLTAGE\", @\"INITIAL G-S VOLTAGE\", @\"INITIAL B-S VOLTAGE\"| "
        "?TEMPERATURE|TEMP=@TEMPERATURE|";
  }
};

void RegisterMOSFETImplEditorFrame() {
  RegisterImplEditor("Transistor", "MOSFET", ImplEditorClass<TMOSFETImplEditorFrame>(), "");
}
