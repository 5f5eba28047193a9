/*
 * Passes an image's size and RGB rows to WritePngRgb.
 */
#include "PngWriter.h"

#include "WinPng.h"

bool WritePng(const RasterImage& image, std::FILE* file) {
  return WritePngRgb(file, image.Width(), image.Height(), image.Pixels().data());
}
