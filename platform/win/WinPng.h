#pragma once
// PNG encoding of 8-bit RGB rows: truecolour, no filter, one zlib stream.
#include <cstdint>
#include <cstdio>
#include <string>

#include "WinTypes.h"

// rgb holds height rows of width * 3 bytes, top row first.
WINAPI_EXPORT std::string EncodePngRgb(int width, int height, const uint8_t* rgb);
// The same bytes written to a seekable file as they are compressed, so that
// the packed image is never held; false when a write or seek fails.
WINAPI_EXPORT bool WritePngRgb(std::FILE* file, int width, int height, const uint8_t* rgb);
