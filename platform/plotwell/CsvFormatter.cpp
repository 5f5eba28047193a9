#include "CsvFormatter.h"

#include <algorithm>
#include <memory>
#include <string>

#include "CsvWriter.h"
#include "OutputFile.h"

namespace {
// Values a block holds (whole rows, at least one), and the blocks waiting
// before the run is held back.
constexpr size_t kBlockValues = 16 * 1024;
constexpr size_t kQueuedBlocks = 4;
}  // namespace

TCsvFormatter::TCsvFormatter(TOutputFile& out, size_t cells)
    : out_(out), cells_(std::max<size_t>(cells, 1)), blockRows_(std::max<size_t>(kBlockValues / cells_, 1)) {
  thread_ = std::thread([this] { Work(); });
}

TCsvFormatter::~TCsvFormatter() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

double* TCsvFormatter::NextRow() {
  if (!filling_.values || filling_.used == cells_ * blockRows_) {
    Hand();
    // Written before it is read: no need to clear it.
    if (!filling_.values) filling_.values = std::make_unique_for_overwrite<double[]>(cells_ * blockRows_);
  }
  double* row = filling_.values.get() + filling_.used;
  filling_.used += cells_;
  return row;
}

void TCsvFormatter::Hand() {
  if (!filling_.used) return;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return queue_.size() < kQueuedBlocks || failed_; });
  queue_.push_back(std::move(filling_));
  if (spare_.empty()) {
    filling_ = TBlock();
  } else {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  }
  filling_.used = 0;
  lock.unlock();
  changed_.notify_all();
}

bool TCsvFormatter::Drain() {
  Hand();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return (queue_.empty() && !busy_) || failed_; });
  return !failed_;
}

bool TCsvFormatter::Failed() {
  std::lock_guard lock(mutex_);
  return failed_;
}

void TCsvFormatter::Work() {
  std::string text;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return quit_ || !queue_.empty(); });
    if (quit_) return;
    TBlock block = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();

    text.resize(block.used * kCsvCellBytes);
    char* at = text.data();
    for (const double *row = block.values.get(), *end = row + block.used; row != end; row += cells_) {
      for (size_t i = 0; i < cells_; ++i) {
        at = PutCsvNumber(at, row[i]);
        *at++ = ',';
      }
      at[-1] = '\n';
    }
    const size_t size = static_cast<size_t>(at - text.data());
    const bool written = std::fwrite(text.data(), 1, size, out_.Stream()) == size && out_.Flush(true);

    lock.lock();
    busy_ = false;
    if (!written) failed_ = true;
    spare_.push_back(std::move(block));
    changed_.notify_all();
  }
}
