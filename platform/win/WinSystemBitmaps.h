#pragma once
// The system's own bitmaps (LoadBitmapA with no module and an OBM_ id),
// drawn by the layer in the current system colours. Inside the layer only.
#include "WinResources.h"

// A new bitmap the caller owns; 0 for ids the layer does not draw.
HBITMAP LoadSystemBitmap(WORD id);
