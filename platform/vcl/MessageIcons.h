#pragma once
// The message box's icons: the system's information icon, and the
// question, warning and error icons drawn here in its manner (a shape of a
// colour lighter toward the top left, and a glyph on it), 32 x 32, made once
// and kept. 0 for a box of no kind.
#include "WinMessageBox.h"

HICON MessageBoxIcon(TMessageBoxKind kind);
