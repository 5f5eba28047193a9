#pragma once
// What the host and tests need of metafiles beyond the GDI calls (WinGdi.h).
#include "WinGdi.h"

// Plays the metafile file onto a white picture of its frame's pixel size and
// writes that as a PNG file; false when the metafile cannot be read or the
// PNG cannot be written.
WINAPI_EXPORT bool WinGdi_MetafileToPng(const char* metafileName, const char* pngName, SIZE* size = nullptr);
