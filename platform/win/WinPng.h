#pragma once
// PNG encoding of 8-bit RGB rows: truecolour, no filter, one zlib stream.
#include <cstdint>
#include <string>

#include "WinTypes.h"

// rgb holds height rows of width * 3 bytes, top row first.
WINAPI_EXPORT std::string EncodePngRgb(int width, int height, const uint8_t* rgb);
