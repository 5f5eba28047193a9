#pragma once
// Checks the names a definition uses against what this program's libraries
// registered: each object's class (RegisterComponentClass) and each
// property, dotted paths and collection items included, against the
// property tables. The root's class is the module's own form class: when
// nobody registered it, the root is checked as a TForm.
#include "FormTextTree.h"

// EFormTextError at the line of the first unknown class, unknown property
// or name the layer refuses.
void CheckFormText(const TTextObject& root);
