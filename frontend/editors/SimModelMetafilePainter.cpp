/*
 * Runs a component's simulation model in a chosen characteristic circuit and writes the result to
 * an enhanced metafile. SetComponent must come first, as it collects the circuits that PaintToFile
 * indexes. Paint then builds and runs the netlist, draws a chart or a message into a bitmap, and
 * copies that bitmap into the file.
 */
#include "SimModelMetafilePainter.h"

#include <cmath>
#include <stdexcept>

#include "CharacteristicCircuitRuns.h"
#include "ServerModule.h"
#include "SysUtils.h"
#include "WinGdi.h"
#include "XPTypes.h"

// The heights are 180 for 256 (179.2 taken up) and 359 for 512 (358.4 taken up). On false, size is
// left untouched.
bool PreviewPictureSize(int32_t sizeIndex, TPreviewPictureSize& size) {
  if (sizeIndex < 0 || sizeIndex > 2) return false;
  const int width = sizeIndex == 0 ? 256 : 512;
  size = {width, int(std::ceil(width * 0.7)), sizeIndex == 0 ? 1.0 : 1.5};
  return true;
}

HRESULT TSimModelMetafilePainter::SetComponent(ISch_Component* component, ISch_Implementation* implementation) {
  return HostCall([&] {
    component_ = component;
    implementation_ = implementation;
    // Cleared before the null test, so passing a null component or implementation leaves no
    // circuits of the previous one.
    circuits_.clear();
    if (component && implementation)
      GetCharacteristicCircuitManager().FindForComponent(component, implementation, circuits_);
  });
}

HRESULT TSimModelMetafilePainter::PaintToFile(int32_t circuitIndex, bool grey, int32_t sizeIndex,
                                              const WideString& fileName) {
  // Having nothing to draw counts as success and writes no file; this is tested before the
  // indices, so even a bad index then gives S_OK.
  if (!component_ || !implementation_ || circuits_.empty()) return S_OK;
  TPreviewPictureSize size{};
  if (circuitIndex < 0 || size_t(circuitIndex) >= circuits_.size() || !PreviewPictureSize(sizeIndex, size))
    return E_FAIL;
  return HostCall([&] { Paint(circuitIndex, grey, size, WideToUtf8(fileName)); });
}

void TSimModelMetafilePainter::Paint(int32_t circuitIndex, bool grey, const TPreviewPictureSize& size,
                                     const std::string& fileName) {
  // The last run and its message are dropped first, so a failed build cannot show an earlier
  // result.
  run_.Release();
  message_ = kNoPreviewAvailable;
  const TCharacteristicCircuit& circuit = *circuits_[size_t(circuitIndex)];
  if (BuildForComponent(circuit, component_.Get(), implementation_.Get(), message_, nullptr, 1) &&
      FileExists(circuit.TempNetlistFileName()))
    run_.Run(circuit.TempNetlistFileName(), message_);

  TBitmap picture;
  picture.SetSize(size.width, size.height);
  TCanvas& canvas = *picture.Canvas();
  const TRect all{0, 0, size.width, size.height};
  const std::string text = PreviewText(message_, run_.ChartCollection() != nullptr);
  if (!text.empty()) {
    PaintPreviewMessage(canvas, all, text);
    // FrameRect draws with the brush, so the brush is set again after the message is painted.
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
    canvas.Brush()->SetColor(clWindowText);
    canvas.FrameRect(all);
  } else {
    PaintPreviewChart(canvas, all, run_.ChartCollection(), size.scale);
  }
  // Greying must come before the copy below, since the metafile records the bitmap's pixels as
  // they are then.
  if (grey) {
    picture.SetPixelFormat(TPixelFormat::pf32bit);
    ConvertBitmapToGray(&picture);
  }
  // The metafile is of the picture's size on the screen, the picture drawn
  // into it as the system draws it: over (0, 0, width - 1, height - 1).
  const RECT frame{0, 0, LONG(std::lround(size.width * 2540.0 / 96)), LONG(std::lround(size.height * 2540.0 / 96))};
  // The frame is in hundredths of a millimetre at 96 pixels to the inch: 256 by 180 pixels become
  // 6773 by 4763.
  const HDC metafile = CreateEnhMetaFileA(0, fileName.c_str(), &frame, nullptr);
  if (!metafile) throw std::runtime_error("cannot make the metafile " + fileName);
  StretchBlt(metafile, 0, 0, size.width - 1, size.height - 1, picture.Canvas()->Handle(), 0, 0, size.width, size.height,
             SRCCOPY);
  const HENHMETAFILE written = CloseEnhMetaFile(metafile);
  if (!written) throw std::runtime_error("cannot write the metafile " + fileName);
  // This frees only the handle; the file on disk stays.
  DeleteEnhMetaFile(written);
}
