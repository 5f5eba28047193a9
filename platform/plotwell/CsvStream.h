#pragma once
// A chart's CSV written while its points come: a row goes out as soon as
// every waveform has its value there, into a temporary file beside the final
// name that takes the name when the data are complete or the document closes.
// The file holds whole rows only, so a run stopped part way leaves the rows
// it completed. Columns that cannot be known before the end (waveforms on
// different grids, a sweep waveform that leaves the x values) stop the stream,
// and the file is written whole at the end instead. Wide rows (many
// waveforms) are turned into text on threads of their own.
#include "CsvFormatter.h"
#include "CsvWriter.h"
#include "OutputFile.h"

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TCsvStream {
public:
  // aside: run by a thread of the formatter's while the rows come, when the
  // rows are wide enough to have one (TCsvFormatter).
  explicit TCsvStream(std::string path, std::function<void()> aside = {})
      : path_(std::move(path)), aside_(std::move(aside)) {}
  // Waits for its threads (Replaced first, if not said yet).
  ~TCsvStream();
  TCsvStream(const TCsvStream&) = delete;
  TCsvStream& operator=(const TCsvStream&) = delete;

  // Writes the rows that became whole since the last call.
  void Advance(const TViewerChart& chart);
  // Ends the stream: the rows the formatter has not yet written wait for
  // Close, the rest are turned into text here (reading the chart). False
  // when the stream cannot give the file (it stopped, failed, or the
  // chart's name or columns changed): write it whole then.
  bool Finish(const std::string& path, const TViewerChart& chart, bool complete);
  // After a Finish that answered true, on any thread (it reads nothing of
  // the chart): the file with every row when the data were complete, else
  // the whole rows, all handed to the file and completed (synced), ready
  // for the caller to put in place; null when writing failed.
  std::unique_ptr<TOutputFile> Close();
  // Close on a thread of the formatter's, and done(file) there (null when writing failed); false when the stream
  // has no threads (nothing done). The stream stays until done has run.
  // The files the CSV and the others named replace are held open by that
  // thread until Replaced: then the thread lets them go, so that freeing
  // the blocks of a file of megabytes falls to it, not to the rename that
  // replaces it.
  bool CloseOnItsThreads(std::function<void(std::unique_ptr<TOutputFile>)> done, std::vector<std::string> others);
  // The caller is done with putting the file in place (or gave up on it).
  void Replaced();

private:
  bool Start(const TViewerChart& chart);
  void Stop();
  // The file and the text waiting for it let go of.
  void DropFile();
  bool Send(bool always);
  // The file once every row is sent, completed; null when any of it failed.
  std::unique_ptr<TOutputFile> TakeFile(bool written);

  std::string path_;
  std::function<void()> aside_;
  std::unique_ptr<TOutputFile> file_;
  std::unique_ptr<TCsvFormatter> formatter_;  // wide rows; goes before the file
  std::optional<TCsvLayout> layout_;          // fixed at the first whole row
  bool stopped_ = false;
  size_t rows_ = 0;      // rows written
  size_t waiting_ = 0;   // first waveform not yet known to have row rows_
  std::string pending_;  // whole rows not yet handed to the file
  std::promise<void> replaced_;
  bool saidReplaced_ = false;
};
