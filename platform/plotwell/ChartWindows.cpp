#include "ChartWindows.h"

#include "ChartRenderer.h"
#include "ViewerModel.h"
#include "ViewerReport.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "WinClock.h"
#include "WinGdi.h"
#include "WinMessages.h"
#include "WinMetrics.h"
#include "WinPaint.h"
#include "WinWindows.h"

namespace {

// While points arrive: at most five updates a second, and about a tenth of
// the run's time at most spent drawing (a chart of many points takes long).
constexpr uint64_t kUpdateInterval = 200;
constexpr uint64_t kDrawingShare = 10;
constexpr int kCascadeStep = 28;
constexpr int kCascadeCount = 8;

// A window finds its set through the window long its creation gave it.
LRESULT ChartWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams));
  auto* windows = reinterpret_cast<TChartWindows*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT:
      if (windows) windows->Paint(window);
      return 0;
    case WM_DESTROY:
      if (windows) windows->Destroyed(window);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterChartClass() {
  WNDCLASSA info{};
  if (GetClassInfoA(nullptr, kChartWindowClass, &info)) return;
  WNDCLASSA cls{0, ChartWindowProc, 0, 0, nullptr, 0, IDC_ARROW, HBRUSH(COLOR_WINDOW + 1), nullptr, kChartWindowClass};
  RegisterClassA(&cls);
}

// "Transient Analysis - rc_lowpass.sdf"
std::string CaptionOf(const TViewerWindow& window, const TViewerChart& chart) {
  std::string title = chart.title.empty() ? "Chart " + std::to_string(chart.number) : chart.title;
  const size_t slash = window.documentPath.find_last_of('/');
  return title + " - " + window.documentPath.substr(slash == std::string::npos ? 0 : slash + 1);
}

// The picture as a 32-bit top-down bitmap of the layer, opaque.
HBITMAP BitmapOf(const RasterImage& image) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), image.Width(), -image.Height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return bitmap;
  const uint8_t* rgb = image.Pixels().data();
  auto* bgra = static_cast<uint8_t*>(bits);
  for (size_t i = 0, n = size_t(image.Width()) * size_t(image.Height()); i < n; ++i, rgb += 3, bgra += 4) {
    bgra[0] = rgb[2], bgra[1] = rgb[1], bgra[2] = rgb[0], bgra[3] = 255;
  }
  return bitmap;
}

void DropPicture(HBITMAP& picture) {
  if (picture) DeleteObject(picture);
  picture = 0;
}

}  // namespace

// One chart as the model has it now; the picture only where it changed.
struct TChartWindows::TView {
  int32_t chart;
  std::string caption;
  std::optional<RasterImage> picture;
};

void TChartWindows::Show() {
  RegisterChartClass();
  shown_ = true;
  thread_ = std::this_thread::get_id();
  nextUpdate_ = 0;
  std::lock_guard<std::mutex> hold(TheViewer().lock);
  TheViewer().pictureDrawn = [this](const TViewerChart& chart, const RasterImage& picture) { Drawn(chart, picture); };
}

// The picture of a PNG just written is the window's next one, unless the
// chart changes before the next update.
void TChartWindows::Drawn(const TViewerChart& chart, const RasterImage& picture) {
  if (std::this_thread::get_id() != thread_) return;
  TShownChart& shown = charts_[chart.id];
  if (shown.closed) return;
  shown.drawn = picture;
  shown.revision = chart.revision;
}

void TChartWindows::Update(bool now) noexcept {
  // The windows live on the thread that showed them; a paint or a pump inside
  // an update must not start another.
  if (!shown_ || updating_ || std::this_thread::get_id() != thread_) return;
  const uint64_t start = GetTickCount64();
  if (!now && start < nextUpdate_) return;
  updating_ = true;
  try {
    Refresh();
  } catch (const std::exception& e) {
    ReportViewerFailure("could not show", "the charts", e.what());
  } catch (...) {
    ReportViewerFailure("could not show", "the charts", "unknown failure");
  }
  const uint64_t end = GetTickCount64();
  nextUpdate_ = end + std::max(kUpdateInterval, kDrawingShare * (end - start));
  updating_ = false;
}

void TChartWindows::Refresh() {
  std::vector<TView> views;
  std::set<int32_t> live;
  {
    std::lock_guard<std::mutex> hold(TheViewer().lock);
    for (const auto& [id, window] : TheViewer().Windows())
      for (const auto& chart : window->charts) {
        live.insert(chart->id);
        TShownChart& shown = charts_[chart->id];
        if (shown.closed) continue;
        TView view{chart->id, CaptionOf(*window, *chart) + (progress_.empty() ? "" : " - " + progress_), std::nullopt};
        if (shown.drawn && shown.revision == chart->revision) {
          view.picture = std::move(shown.drawn);
        } else if (!shown.window || shown.revision != chart->revision) {
          view.picture = RenderChart(*chart);
          shown.revision = chart->revision;
        }
        shown.drawn.reset();
        views.push_back(std::move(view));
      }
  }
  // A chart the model no longer has (its document closed) takes its window.
  for (auto it = charts_.begin(); it != charts_.end();) {
    if (live.count(it->first)) {
      ++it;
      continue;
    }
    HWND window = it->second.window;
    DropPicture(it->second.picture);
    it = charts_.erase(it);  // before the window goes, so that its end is not taken for the user's
    if (window) DestroyWindow(window);
  }
  for (TView& view : views) Apply(view);
  PumpInput();
}

void TChartWindows::Apply(TView& view) {
  TShownChart& shown = charts_[view.chart];
  if (view.picture) {
    DropPicture(shown.picture);
    shown.picture = BitmapOf(*view.picture);
    shown.width = view.picture->Width(), shown.height = view.picture->Height();
  }
  if (!shown.window) {
    shown.caption = view.caption;
    Place(shown, shown.width, shown.height);
    return;
  }
  if (shown.caption != view.caption) {
    shown.caption = view.caption;
    SetWindowTextA(shown.window, shown.caption.c_str());
  }
  if (!view.picture) return;
  RECT client;
  GetClientRect(shown.window, &client);
  if (client.right != shown.width || client.bottom != shown.height) {
    RECT outer{0, 0, shown.width, shown.height};
    AdjustWindowRectEx(&outer, kChartWindowStyle, 0, 0);
    SetWindowPos(shown.window, 0, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(shown.window, nullptr, 0);
  UpdateWindow(shown.window);
}

// A new window cascades from the work area's top left and stays on it whole,
// as far as its size allows.
void TChartWindows::Place(TShownChart& shown, int width, int height) {
  RECT work{0, 0, 0, 0};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  RECT outer{0, 0, width, height};
  AdjustWindowRectEx(&outer, kChartWindowStyle, 0, 0);
  const int w = std::min<int>(outer.right - outer.left, work.right - work.left);
  const int h = std::min<int>(outer.bottom - outer.top, work.bottom - work.top);
  const int step = kCascadeStep * (1 + placed_++ % kCascadeCount);
  const int x = std::max<int>(work.left, std::min<int>(work.left + step, work.right - w));
  const int y = std::max<int>(work.top, std::min<int>(work.top + step, work.bottom - h));
  shown.window = CreateWindowExA(0, kChartWindowClass, shown.caption.c_str(), kChartWindowStyle | WS_VISIBLE, x, y, w,
                                 h, 0, 0, nullptr, this);
  if (shown.window) UpdateWindow(shown.window);
}

// Between updates the run has the thread: the windows' own messages (the
// display's input among them) are taken now, and nothing else of the queue.
void TChartWindows::PumpInput() {
  std::vector<HWND> windows;
  for (const auto& [id, shown] : charts_)
    if (shown.window) windows.push_back(shown.window);
  MSG message;
  for (HWND window : windows)
    while (IsWindow(window) && PeekMessageA(&message, window, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
}

int TChartWindows::OpenCount() const {
  return int(std::count_if(charts_.begin(), charts_.end(), [](const auto& c) { return c.second.window != 0; }));
}

TChartWindows::~TChartWindows() {
  if (shown_) {
    std::lock_guard<std::mutex> hold(TheViewer().lock);
    TheViewer().pictureDrawn = nullptr;
  }
  CloseAll();
}

void TChartWindows::CloseAll() {
  std::map<int32_t, TShownChart> charts;
  charts.swap(charts_);
  for (auto& [id, shown] : charts) {
    DropPicture(shown.picture);
    if (shown.window) DestroyWindow(shown.window);
  }
}

void TChartWindows::Paint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  for (const auto& [id, shown] : charts_) {
    if (shown.window != window || !shown.picture) continue;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, shown.picture);
    BitBlt(dc, 0, 0, shown.width, shown.height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  EndPaint(window, &paint);
}

void TChartWindows::Destroyed(HWND window) {
  for (auto& [id, shown] : charts_)
    if (shown.window == window) {
      shown.window = 0;
      shown.closed = true;
      DropPicture(shown.picture);
    }
}

TChartWindows& TheChartWindows() {
  TheViewer();  // made first, so it outlives the windows, which unhook from it as they go
  static TChartWindows windows;
  return windows;
}
