#pragma once
// The text calls' table of font instances (WinText.cpp), apart from the GDI
// records so that the class layer's modules can include it.
#include <cstddef>

#include "WinTypes.h"

// The table made without loading a face, for a module whose statics must go
// before it at exit; the faces themselves load on first use.
WINAPI_EXPORT void MakeFontTable();
// The faces loaded so far, each a font file read and its 256 glyphs measured.
WINAPI_EXPORT size_t LoadedFontCount();
