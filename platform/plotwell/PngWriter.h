#pragma once
// PNG encoding of an RGB image: 8-bit truecolour, no filter, one zlib stream.
#include "RasterImage.h"

#include <cstdio>

// Writes the image to a seekable file; false when the file fails.
bool WritePng(const RasterImage& image, std::FILE* file);
