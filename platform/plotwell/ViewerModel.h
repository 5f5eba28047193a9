#pragma once
// The viewer's data: one window per data document, charts with ids unique
// across windows, waveforms with their points, pole-zero roots and hints.
// A window's charts are written as CSV and PNG files beside its data
// document when the data are complete or it closes (the CSV streamed while
// the points come); on a display they are shown too (ChartWindows.h).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "RasterImage.h"
#include "WaveformData.h"

enum class TChartKind : int32_t { Waveform = 0, Table = 1, PoleZero = 2 };
enum class TAxisScale : int32_t { Linear = 0, Decade = 1, Octave = 2 };

struct TDataPoint {
  double xRe, xIm, yRe, yIm;
};

// What every point reads and writes comes first, in one cache line: a run
// writing thousands of waveforms goes through all of them at each point.
struct alignas(64) TWaveform {
  bool isComplex = false;  // set before the first point
  bool hidden = false;
  std::shared_ptr<TXGrid> grid;  // x of the points, shared with the waveforms on it
  TValueColumn values;           // y of each point: re, and im when complex
  // The chart's pending rows when its points come whole: this waveform's
  // last points, after those of values, are their column (re, and im in the
  // next one when complex).
  const TPendingRows* pending = nullptr;
  size_t pendingColumn = 0;
  std::string name;
  std::string group;
  std::string yUnit;
  std::string hint;

  size_t Size() const { return Kept() + (pending ? pending->Count() : 0); }
  double X(size_t i) const { return grid->Re(i); }
  double Re(size_t i) const {
    const size_t kept = Kept();
    if (i >= kept) return pending->At(i - kept, pendingColumn);
    return isComplex ? values[2 * i] : values[i];
  }
  double Im(size_t i) const {
    if (!isComplex) return 0;
    const size_t kept = Kept();
    return i < kept ? values[2 * i + 1] : pending->At(i - kept, pendingColumn + 1);
  }
  TDataPoint Point(size_t i) const { return {grid->Re(i), grid->Im(i), Re(i), Im(i)}; }
  // A waveform without points starts on the grid given, if any. A real
  // waveform keeps no imaginary part. A waveform on pending rows takes its
  // points through its chart, which ends them first.
  void Append(double xRe, double xIm, double yRe, double yIm, const std::shared_ptr<TXGrid>& start = nullptr);

private:
  // The points in values; no division on every ask.
  size_t Kept() const { return isComplex ? values.Size() / 2 : values.Size(); }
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
  uint64_t revision = 0;                           // counts the changes: views redraw when it moved
  std::shared_ptr<TXGrid> lastGrid;                // where the last point went: a new waveform starts there
  // The last point as it came when it came whole (a value of every
  // waveform, in their order, all on one grid): the CSV takes its row from
  // here instead of from a thousand columns.
  const double* wholeRow = nullptr;  // the waveforms' cells: re, and im of a complex one
  size_t wholeRowCells = 0;
  size_t wholeRowIndex = SIZE_MAX;  // its point; SIZE_MAX when the last point was not whole
  double wholeRowX = 0;

  // Adds a point to a waveform of this chart.
  void AddPoint(TWaveform& wave, double xRe, double xIm, double yRe, double yIm);
  // Adds a whole point: the values of the waveforms by index (yIm may be
  // nil), unknown indices skipped.
  void AddPoints(double xRe, double xIm, int32_t count, const int32_t* waves, const double* yRe, const double* yIm);

  TWaveform* Waveform(int32_t index) {
    if (index < 1 || index > static_cast<int64_t>(waveforms.size())) return nullptr;
    return &waveforms[static_cast<size_t>(index - 1)];
  }
  const TWaveform* Waveform(int32_t index) const;
  // The engine sends its sweep variable (time, frequency, sweep) as a waveform
  // too; it only repeats the X values.
  // Asked of the first `points` points.
  bool IsScale(const TWaveform& wave, size_t points = SIZE_MAX) const;
  bool HasData() const;

  TViewerChart() = default;
  TViewerChart(const TViewerChart&) = delete;
  TViewerChart& operator=(const TViewerChart&) = delete;

private:
  void AppendPoint(TWaveform& wave, double xRe, double xIm, double yRe, double yIm);
  // The rows go into their columns; EndPendingRows also ends the rows and
  // forgets the whole point, for a point that is not whole.
  void FlushPendingRows();
  void EndPendingRows();
  bool AddPendingRow(double xRe, double xIm, int32_t count, const int32_t* waves, const double* yRe, const double* yIm);
  // The values of a whole point, sent in the pending order, into its row
  // of cells.
  void FillRow(double* row, const double* yRe, const double* yIm) const;

  std::unique_ptr<TPendingRows> pendingRows_;
  std::vector<int32_t> pendingOrder_;  // the waveforms as each whole point sends them
  std::vector<double> firstWholeRow_;  // the whole point before the pending rows
  std::vector<size_t> cellOf_;         // each waveform's first cell in a row
  // How the values of a whole point, in the pending order, lie in its row:
  // each in its own cell (real waveforms in order), each a pair of cells
  // (complex ones in order), or anywhere, as rowCells_ says (the first cell
  // shifted up a bit, the lowest bit set for a complex waveform).
  enum class TRowLayout { Reals, Pairs, Cells };
  TRowLayout rowLayout_ = TRowLayout::Cells;
  std::vector<size_t> rowCells_;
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

class TCsvStream;

class ViewerModel {
public:
  // Every operation takes the lock; the host calls on one thread, but the
  // model must stay whole if a peer calls from another.
  std::mutex lock;

  ViewerModel();
  ~ViewerModel();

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
  // a file failed (the failure is reported). Data not complete (a document
  // closed before its run ended) give the rows that every waveform reached.
  bool WriteOutputs(TViewerWindow& window, bool complete = true);
  // Streams the rows of the chart that the points just added made whole.
  void PointsAdded(const TViewerWindow& window, const TViewerChart& chart);
  void CloseDocument(const std::string& path);
  void CloseAll();
  const std::map<int32_t, std::unique_ptr<TViewerWindow>>& Windows() const { return windows_; }

  int32_t currentWindow = 0;  // last opened or activated
  // Hears of each picture drawn for a chart's PNG, as it is drawn (under the
  // lock): a view of the chart need not draw the same again.
  std::function<void(const TViewerChart&, const RasterImage&)> pictureDrawn;

private:
  void Drop(int32_t windowId);
  std::map<int32_t, std::unique_ptr<TViewerWindow>> windows_;
  std::map<int32_t, int32_t> chartOwner_;                      // chart id -> window id
  std::map<int32_t, std::unique_ptr<TCsvStream>> csvStreams_;  // by chart id
  std::vector<std::unique_ptr<TCsvStream>> finished_;          // written out; their threads may still be at work
  int32_t nextWindowId_ = 1;
  // Chart ids start far from window ids so that a swapped argument names
  // nothing instead of the wrong object.
  int32_t nextChartId_ = 0x100001;
};

ViewerModel& TheViewer();
