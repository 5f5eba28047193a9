/*
 * Gives plug-ins the current chart of a document window in two forms: a picture stretched into
 * their device context, and an object through which the chart's X axis can be reset. Both objects
 * hold only ids, so a call takes the viewer's lock and looks its chart up again. Drawing renders
 * under that lock; the conversion to a bitmap and the stretching run after it is released, on the
 * finished picture.
 */
#include "ChartCollection.h"

#include <mutex>
#include <optional>
#include <vector>

#include "ChartRenderer.h"
#include "ChartWindows.h"
#include "ViewerModel.h"
#include "WinGdi.h"

namespace {
// Falls back to the window's first chart when the active id matches none. The result is a plain
// pointer into the viewer, so callers hold the viewer's lock for as long as they use it.
TViewerChart* CurrentChartOf(ViewerModel& viewer, int32_t window) {
  TViewerWindow* w = viewer.FindWindow(window);
  if (!w || w->charts.empty()) return nullptr;
  if (TViewerChart* active = viewer.FindChart(window, w->activeChart)) return active;
  return w->charts.front().get();
}

class TPlotwellChart : public TInterfacedObject<IPlotwellChart> {
public:
  TPlotwellChart(int32_t window, int32_t chart) : window_(window), chart_(chart) {}
  HRESULT FitWaveforms() override {
    {
      std::lock_guard<std::mutex> hold(TheViewer().lock);
      TViewerChart* c = TheViewer().FindChart(window_, chart_);
      if (!c) return E_FAIL;
      // An empty range is the viewer's "fit the data".
      c->xAxis.minimum = c->xAxis.maximum = 0;
      ++c->revision;
      TheViewer().FindWindow(window_)->dirty = true;
    }
    TheChartWindows().Update(false);
    return S_OK;
  }

private:
  int32_t window_, chart_;
};

// The DC's logical area: its window under an anisotropic mapping, else what it shows.
bool ChartCollectionArea(HDC dc, RECT& area) {
  if (GetMapMode(dc) == MM_ANISOTROPIC) {
    POINT origin{};
    SIZE extent{};
    if (!GetWindowOrgEx(dc, &origin) || !GetWindowExtEx(dc, &extent)) return false;
    area = {origin.x, origin.y, origin.x + extent.cx, origin.y + extent.cy};
    return true;
  }
  return GetClipBox(dc, &area) != ERROR;
}

class TPlotwellChartCollection : public TInterfacedObject<IPlotwellChartCollection> {
public:
  explicit TPlotwellChartCollection(int32_t window) : window_(window) {}

  HRESULT Draw(uintptr_t handle) override {
    const HDC dc = HDC(handle);
    std::optional<RasterImage> picture;
    {
      std::lock_guard<std::mutex> hold(TheViewer().lock);
      if (TViewerChart* c = CurrentChartOf(TheViewer(), window_)) picture.emplace(RenderChart(*c));
    }
    RECT area{};
    if (!picture || !ChartCollectionArea(dc, area)) return E_FAIL;
    const int w = picture->Width(), h = picture->Height();
    BITMAPINFO info{};
    // The negative height asks for rows from the top down, the picture's own order, and at 32 bits
    // a row needs no padding, so one running index serves both buffers. Red, green and blue of 31,
    // 119, 180 are stored as 180, 119, 31, 0.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    if (!bitmap) return E_FAIL;
    const TPixels& rgb = picture->Pixels();
    auto* out = static_cast<uint8_t*>(bits);
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
      out[4 * i] = rgb[3 * i + 2], out[4 * i + 1] = rgb[3 * i + 1], out[4 * i + 2] = rgb[3 * i], out[4 * i + 3] = 0;
    const HDC source = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(source, bitmap);
    // The picture is drawn at its own size and reduced by averaging, so its
    // text stays readable at the preview's sizes.
    const int mode = SetStretchBltMode(dc, HALFTONE);
    const BOOL drawn = StretchBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, source, 0, 0,
                                  w, h, SRCCOPY);
    SetStretchBltMode(dc, mode);
    // A bitmap cannot be deleted while a DC has it selected, so the old object goes back first.
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
    return drawn ? S_OK : E_FAIL;
  }

  HRESULT GetCurrentChart(IPlotwellChart** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::lock_guard<std::mutex> hold(TheViewer().lock);
    TViewerChart* c = CurrentChartOf(TheViewer(), window_);
    if (!c) return E_FAIL;
    // The object is bound to this chart's id and stays with it when another chart becomes active,
    // whereas Draw looks for the current chart on each call.
    return ReturnIntf<IPlotwellChart>(new TPlotwellChart(window_, c->id), out);
  }

private:
  int32_t window_;
};
}  // namespace

HRESULT NewChartCollection(int32_t window, IPlotwellChartCollection** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!window) return E_FAIL;
  return ReturnIntf<IPlotwellChartCollection>(new TPlotwellChartCollection(window), out);
}
