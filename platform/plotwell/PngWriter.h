#pragma once
// PNG encoding of an RGB image: 8-bit truecolour, no filter, one zlib stream.
#include "RasterImage.h"

#include <string>

std::string EncodePng(const RasterImage& image);
