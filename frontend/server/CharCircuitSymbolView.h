#pragma once
// The circuit page's symbol view: the schematic server's component painter
// view embedded in the page's symbol panel.
#include <memory>
#include "SimPrefsForm_CharacteristicCircuits.h"

// Null when the schematic server gives no painter view.
std::unique_ptr<ICharacteristicCircuitSymbolView> NewCharacteristicCircuitSymbolView(TWinControl* parent);
