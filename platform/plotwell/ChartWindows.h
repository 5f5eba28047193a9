#pragma once
// The viewer on a display (halvard --show): every chart of an open data
// document gets a top-level window of the layer showing the picture its PNG
// has (the same renderer). The windows follow the model: a new chart gets
// its window, a changed one is repainted (while points arrive, a few times a
// second at most), a closed document takes its windows along, and a window
// the user closed stays closed. Until Show is called nothing of this runs:
// headless there are no windows.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include "RasterImage.h"
#include "WinUser.h"

struct TViewerChart;

// What a chart window is, for whoever finds or lays one out.
inline constexpr const char* kChartWindowClass = "PlotwellChart";
inline constexpr DWORD kChartWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

class TChartWindows {
public:
  TChartWindows() = default;
  TChartWindows(const TChartWindows&) = delete;
  TChartWindows& operator=(const TChartWindows&) = delete;
  ~TChartWindows();
  // From now on charts get windows, on the calling thread's queue.
  void Show();
  // Brings the windows up to date with the model and lets them take their
  // input. Unless `now`, only when the last update is a while ago (the
  // layer's clock), so a run keeps its speed. Call without the model's lock.
  // A failure is reported, never thrown: the engine's calls end here.
  void Update(bool now) noexcept;
  // A run's progress, after every window's caption from the next update on
  // (nothing after it when empty).
  void SetProgress(std::string text) { progress_ = std::move(text); }
  // The chart windows open now (after an update).
  int OpenCount() const;
  // Destroys every window: the library is about to go.
  void CloseAll();

  // The window procedure's calls.
  void Paint(HWND window);
  void Destroyed(HWND window);
  // The model's: a picture drawn for the chart's PNG (under its lock).
  void Drawn(const TViewerChart& chart, const RasterImage& picture);

private:
  struct TShownChart {
    HWND window = 0;
    bool closed = false;             // by the user: not made again
    uint64_t revision = UINT64_MAX;  // of the chart when `picture` (or `drawn`) was drawn
    HBITMAP picture = 0;
    std::optional<RasterImage> drawn;  // drawn for the chart's PNG, not yet shown
    int width = 0, height = 0;
    std::string caption;
  };
  struct TView;
  void Refresh();
  void Apply(TView& view);
  void Place(TShownChart& shown, int width, int height);
  void PumpInput();

  bool shown_ = false;
  bool updating_ = false;
  std::thread::id thread_;
  uint64_t nextUpdate_ = 0;
  int placed_ = 0;                         // windows made so far: each new one cascades
  std::map<int32_t, TShownChart> charts_;  // by chart id
  std::string progress_;
};

TChartWindows& TheChartWindows();
