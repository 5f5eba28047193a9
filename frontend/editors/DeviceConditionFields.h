#pragma once
// What the switch and semiconductor frames share: the list-only combo boxes
// of their starting states. ArrangeControls sets the items, so they are in
// place before the first LoadControls and a resize keeps the shown choice.
#include "Frame_FixedFieldImplEditor.h"

// "" and "OFF": a semiconductor may start switched off.
inline TFixedField StartingConditionField(int row, int column = 1, unsigned flags = 0) {
  return {"Starting Condition", "", false, row, "ComboBox_StartCondition", flags, column, "", "\nOFF"};
}

// "", "ON" and "OFF": a switch's state before the first time point.
inline TFixedField SwitchInitialConditionField() {
  return {"Initial Condition", "", false, 1, "ComboBox_InitialCondition", 0, 1, "", "\nON\nOFF"};
}
