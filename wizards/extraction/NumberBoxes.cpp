/*
 * Hangs the check on each box's own OnExit, replacing any handler set there before.
 */
#include "NumberBoxes.h"

#include "Controls.h"
#include "StringFunctions.h"

void BindNumberBoxes(std::initializer_list<TWinControl*> boxes) {
  for (TWinControl* box : boxes) box->OnExit = [box](TObject*) { ValidateNumberEdit(*box); };
}
