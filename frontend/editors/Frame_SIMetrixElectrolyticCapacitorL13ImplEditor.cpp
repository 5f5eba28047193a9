// General / Spice Subcircuit for the library's level-selectable electrolytic
// capacitor: rows of fixed names over the parameters its model file
// declares. The level decides which series parts the model uses, so it
// enables their edits; USEIC follows whether an initial voltage is given.
#include <charconv>
#include "ImplEditorFrames.h"
#include "Frame_FixedFieldImplEditor.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "XPEdits2.h"

class TSIMetrixElectrolyticCapacitorL13ImplEditorFrame : public TFixedFieldFrame<TBaseSubcircuitImplEditorFrame> {
public:
  explicit TSIMetrixElectrolyticCapacitorL13ImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"CC", "", false, 1, "Edit_Value", ffNoValueCheck, 1, "Value"},
              {"IC", "", false, 2, "Edit_InitialVoltage", ffNoValueCheck, 1, "Initial Voltage"},
              {"LEVEL", "", false, 3, "Edit_Level", ffNoValueCheck, 1, "Level"},
              {"RSH_CC", "", false, 4, "Edit_LeakageResistance", ffNoValueCheck, 1, "Leakage Resistance"},
              {"RESR", "", false, 5, "Edit_SeriesResistance", ffNoValueCheck, 1, "Series Resistance"},
              {"LESL", "", false, 6, "Edit_SeriesInductance", ffNoValueCheck, 1, "Series Inductance"}});
    auto* level = dynamic_cast<TCustomXPSpinEdit*>(fields_.ValueControl("LEVEL"));
    level->OnChange = [this](TObject* sender) { CheckBox_LevelChange(sender); };
  }
  void DefineParameters() override { TBaseSubcircuitImplEditorFrame::DefineParameters(); }
  void LoadControls() override {
    fields_.Load();
    CheckBox_LevelChange(nullptr);
  }
  void SaveControls() override {
    // Disabled edits are stored as they stand; undeclared names are not stored.
    fields_.Save();
    StoreParameter("USEIC", fields_.ValueControl("IC")->Text().empty() ? "0" : "1",
                   fields_.CheckBoxOf("IC")->Checked());
  }
  // Level 2 adds the series resistance, level 3 the series inductance; a
  // text that is no integer changes nothing.
  void CheckBox_LevelChange(TObject*) {
    const std::string text = Trim(fields_.ValueControl("LEVEL")->Text());
    int level = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return;
    fields_.ValueControl("RESR")->SetEnabled(level > 1);
    fields_.ValueControl("LESL")->SetEnabled(level > 2);
  }
};

void RegisterSIMetrixElectrolyticCapacitorL13ImplEditorFrame() {
  for (const char* qualifier : {"SIMetrix_ELEC_CAP_L13", "SIMPLIS_ELEC_CAP_L13"})
    RegisterImplEditor("General", "Spice Subcircuit",
                       ImplEditorClass<TSIMetrixElectrolyticCapacitorL13ImplEditorFrame>(), qualifier);
}
