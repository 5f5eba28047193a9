#pragma once
// The extraction wizards' plain number boxes (breakdown, recovery time,
// frequencies, Early voltages): leaving one turns what was typed, scale
// suffix and all, into a number text (ValidateNumberEdit).
#include <initializer_list>

class TWinControl;

void BindNumberBoxes(std::initializer_list<TWinControl*> boxes);
