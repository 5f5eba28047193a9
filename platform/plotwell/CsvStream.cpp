#include "CsvStream.h"

#include <fcntl.h>
#include <unistd.h>

namespace {
// Rows go to the file in pieces of about this size, each piece whole rows.
constexpr size_t kPiece = 64 * 1024;
// Rows of fewer cells are turned into text at once: handing them to a thread
// would cost more than it saves.
constexpr size_t kThreadedCells = 64;
}  // namespace

void TCsvStream::Stop() {
  stopped_ = true;
  formatter_.reset();
  DropFile();
}

void TCsvStream::DropFile() {
  file_.reset();  // the temporary file goes
  pending_ = std::string();
}

bool TCsvStream::Start(const TViewerChart& chart) {
  layout_.emplace(chart, 1);
  if (!layout_->Shared()) return false;
  file_ = std::make_unique<TOutputFile>(path_);
  if (!file_->Stream()) return false;
  pending_ = layout_->Header();
  if (layout_->Cells() < kThreadedCells) return true;
  if (!Send(true)) return false;
  formatter_ = std::make_unique<TCsvFormatter>(*file_, layout_->Cells(), TCsvFormatter::DefaultThreads(),
                                               std::move(aside_));
  return true;
}

bool TCsvStream::Send(bool always) {
  if (pending_.empty() || (!always && pending_.size() < kPiece)) return true;
  std::FILE* out = file_->Stream();
  // Flushed at once, so that the file on disk ends at a row.
  const bool sent = std::fwrite(pending_.data(), 1, pending_.size(), out) == pending_.size() && file_->Flush();
  pending_.clear();
  return sent;
}

void TCsvStream::Advance(const TViewerChart& chart) {
  if (stopped_) return;
  const std::vector<TWaveform>& waves = chart.waveforms;
  if (waves.empty()) return;
  for (;;) {
    // A point that came whole is the next row at once.
    if (formatter_ && chart.wholeRowIndex == rows_) {
      if (!layout_->KeepsWholeRow(chart, formatter_->NextRow())) return Stop();
      ++rows_;
      waiting_ = 0;
      continue;
    }
    while (waiting_ < waves.size() && waves[waiting_].Size() > rows_) ++waiting_;
    if (waiting_ < waves.size()) break;
    if (!file_ && !Start(chart)) return Stop();
    if (formatter_) {
      if (!layout_->KeepsRow(chart, rows_++, formatter_->NextRow())) return Stop();
    } else {
      if (!layout_->Keeps(chart, rows_)) return Stop();
      layout_->AppendRow(chart, rows_++, pending_);
    }
    waiting_ = 0;
  }
  if (formatter_ ? formatter_->Failed() : file_ && !Send(false)) Stop();
}

bool TCsvStream::Finish(const std::string& path, const TViewerChart& chart, bool complete) {
  if (stopped_ || !file_ || path != path_) return false;
  // The columns the whole data would give: the rows written must be theirs.
  const TCsvLayout whole(chart, complete ? SIZE_MAX : rows_);
  if (!whole.SameColumns(*layout_)) return false;
  // Rows the stream has not had yet follow the formatter's: their text
  // waits here for Close.
  for (size_t i = rows_; i < whole.Rows(); ++i) whole.AppendRow(chart, i, pending_);
  stopped_ = true;
  return true;
}

std::unique_ptr<TOutputFile> TCsvStream::Close() {
  if (!file_) return nullptr;
  const bool drained = !formatter_ || formatter_->Drain();
  formatter_.reset();
  std::unique_ptr<TOutputFile> file = TakeFile(drained);
  Stop();
  return file;
}

std::unique_ptr<TOutputFile> TCsvStream::TakeFile(bool written) {
  std::unique_ptr<TOutputFile> file = written && Send(true) ? std::move(file_) : nullptr;
  return file && file->Complete() ? std::move(file) : nullptr;
}

bool TCsvStream::CloseOnItsThreads(std::function<void(std::unique_ptr<TOutputFile>)> done,
                                   std::vector<std::string> others) {
  if (!file_ || !formatter_) return false;
  others.push_back(path_);
  // The rows after the formatter's go in by the thread that finds them all
  // written; the formatter itself goes with the stream.
  return formatter_->Then([this, done = std::move(done), others = std::move(others),
                           replaced = replaced_.get_future().share()](bool written) {
    std::unique_ptr<TOutputFile> file = TakeFile(written);
    // A file that failed goes now, its temporary file and its room with it:
    // the chart is written whole again next, maybe on a disk short of room.
    DropFile();
    // Held by path only: nothing is opened for reading (a device or a pipe
    // planted there is not touched), no link is followed.
    std::vector<int> held;
    for (const std::string& path : others)
      if (const int fd = file ? open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1; fd >= 0) held.push_back(fd);
    done(std::move(file));
    if (held.empty()) return;
    replaced.wait();
    for (const int fd : held) close(fd);
  });
}

void TCsvStream::Replaced() {
  if (saidReplaced_) return;
  saidReplaced_ = true;
  replaced_.set_value();
}

TCsvStream::~TCsvStream() {
  Replaced();
  // Its threads end before the rows and the file they may still be handing
  // over go (the members would go first).
  formatter_.reset();
}
