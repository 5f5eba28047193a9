#pragma once
// The viewer's data: one window per data document, charts with ids unique
// across windows, waveforms with their points, pole-zero roots and hints.
// The stand-in has no screen: a window's charts are written as CSV and PNG
// files beside its data document when the data are complete or it closes.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum class TChartKind : int32_t { Waveform = 0, Table = 1, PoleZero = 2 };
enum class TAxisScale : int32_t { Linear = 0, Decade = 1, Octave = 2 };

struct TDataPoint {
  double xRe, xIm, yRe, yIm;
};

struct TWaveform {
  std::string name;
  std::string group;
  std::string yUnit;
  std::string hint;
  bool hidden = false;
  bool isComplex = false;
  std::vector<TDataPoint> points;
};

struct TPoleZeroRoot {
  std::string name;
  std::string series;
  std::string unit;
  std::string hint;
  double re = 0, im = 0;
  bool isZero = false;
};

struct TXAxis {
  std::string title;
  std::string unit;
  TAxisScale scale = TAxisScale::Linear;
  double minimum = 0, maximum = 0;  // no range given while minimum >= maximum
};

struct TViewerChart {
  int32_t id = 0;
  int32_t number = 0;  // 1-based creation order within its window
  std::string title;
  std::string plotTitle;  // heading over the plot; the title when empty
  TChartKind kind = TChartKind::Waveform;
  int32_t option = 0;
  bool keepLastSetup = false;
  bool fourier = false;
  TXAxis xAxis;
  std::map<std::string, std::string> yAxisTitles;  // by waveform name
  std::vector<TWaveform> waveforms;                // index = position + 1
  std::vector<TPoleZeroRoot> roots;                // index = position
  bool lostData = false;                           // a point or root could not be kept

  TWaveform* Waveform(int32_t index);
  const TWaveform* Waveform(int32_t index) const;
  // The engine sends its sweep variable (time, frequency, sweep) as a waveform
  // too; it only repeats the X values.
  bool IsScale(const TWaveform& wave) const;
  bool HasData() const;
};

struct TViewerWindow {
  int32_t id = 0;
  std::string documentPath;  // as given, '\' read as '/'
  std::string caption;       // title of the last DataComplete
  int32_t activeChart = 0;
  int32_t nextChartNumber = 1;
  bool dirty = false;  // changed since the outputs were last written
  std::vector<std::unique_ptr<TViewerChart>> charts;
};

// The names the engine gives its sweep variables: time, frequency, sweep
// (any case).
bool IsScaleName(const std::string& name);
// Case-insensitive, '/' and '\' alike: the key of a data document.
std::string DocumentKey(const std::string& path);
// Output path of a chart without extension: the document path without its
// extension, "_", the chart number, "_", the title with every character but
// letters, digits, '-' and '_' made '_' (so a title never leaves the folder).
std::string ChartOutputBase(const std::string& documentPath, const TViewerChart& chart);

class ViewerModel {
public:
  // Every operation takes the lock; the host calls on one thread, but the
  // model must stay whole if a peer calls from another.
  std::mutex lock;

  TViewerWindow* OpenDocument(const std::string& path);
  TViewerWindow* FindDocument(const std::string& path);
  TViewerWindow* FindWindow(int32_t id);
  TViewerChart* FindChart(int32_t window, int32_t chart);
  TViewerChart* FindChart(int32_t chart);  // by id alone
  TViewerWindow* OwnerOf(int32_t chart);
  TViewerChart* CreateChart(TViewerWindow& window, const std::string& title, TChartKind kind, int32_t option,
                            bool keepLastSetup);
  // Writes every chart of the window, each file complete or not at all; a
  // chart without data keeps an earlier file of its name. Answers false when
  // a file failed (the failure is reported).
  bool WriteOutputs(TViewerWindow& window);
  void CloseDocument(const std::string& path);
  void CloseAll();

  int32_t currentWindow = 0;  // last opened or activated

private:
  void Drop(int32_t windowId);
  std::map<int32_t, std::unique_ptr<TViewerWindow>> windows_;
  std::map<int32_t, int32_t> chartOwner_;  // chart id -> window id
  int32_t nextWindowId_ = 1;
  // Chart ids start far from window ids so that a swapped argument names
  // nothing instead of the wrong object.
  int32_t nextChartId_ = 0x100001;
};

ViewerModel& TheViewer();
