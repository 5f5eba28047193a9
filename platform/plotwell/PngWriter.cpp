#include "PngWriter.h"

#include "WinPng.h"

std::string EncodePng(const RasterImage& image) {
  return EncodePngRgb(image.Width(), image.Height(), image.Pixels().data());
}
