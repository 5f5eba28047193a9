// Initial Condition / Set Initial Condition and Initial Node Voltage Guess:
// one frame for both, its control line chosen by the registered qualifier.
#include "Frame_FixedFieldImplEditor.h"
#include "ImplEditorFrames.h"
#include "SysUtils.h"

class TInitialConditionEditor : public TFixedFieldFrame<TSimImplEditor> {
public:
  explicit TInitialConditionEditor(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Initial Voltage", "", true, 1, "Edit_InitialVoltage"}});
  }
  void GetModelPins(TStringList& list) override { SetModelPins(list, {"1"}); }
  void GetNetlistTemplate(std::string& text) override {
    text = "V(%1)=@\"INITIAL VOLTAGE\"";
    if (SameText(Qualifier, "Set Initial Condition")) text = ".IC " + text;
    else if (SameText(Qualifier, "Initial Node Voltage Guess")) text = ".NODESET " + text;
  }
};

void RegisterInitialConditionImplEditor() {
  for (const char* subKind : {"Set Initial Condition", "Initial Node Voltage Guess"})
    RegisterImplEditor("Initial Condition", subKind, ImplEditorClass<TInitialConditionEditor>(), subKind);
}
