#include "CsvFormatter.h"

#include <sched.h>

#include <algorithm>
#include <memory>
#include <string>
#include <system_error>

#include "CsvWriter.h"
#include "OutputFile.h"

namespace {
// Values a block holds (whole rows, at least one), and the blocks waiting
// for each thread before the run is held back.
constexpr size_t kBlockValues = 16 * 1024;
constexpr size_t kQueuedBlocks = 4;
// More threads than this only wait for their turn at the file.
constexpr size_t kMostThreads = 4;
}  // namespace

size_t TCsvFormatter::DefaultThreads() {
  // The cores this process may use, not those of the machine: a run pinned
  // to two cores has one to spare. Two threads even then: the one whose
  // block goes to the file waits for the disk there, and the other formats
  // the next block meanwhile.
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  if (cores <= 1) return 0;
  return std::clamp<size_t>(static_cast<size_t>(cores) - 1, 2, kMostThreads);
}

TCsvFormatter::TCsvFormatter(TOutputFile& out, size_t cells, size_t threads, std::function<void()> aside)
    : out_(out),
      cells_(std::max<size_t>(cells, 1)),
      blockRows_(std::max<size_t>(kBlockValues / cells_, 1)),
      queued_(kQueuedBlocks * std::max<size_t>(threads, 1)) {
  for (size_t i = 0; i < std::max<size_t>(threads, 1); ++i)
    texts_.push_back(std::make_unique_for_overwrite<char[]>(cells_ * blockRows_ * kCsvCellBytes));
  if (!threads) return;
  threads_.emplace_back([this, aside = std::move(aside)] {
    std::vector<std::thread> others;
    try {
      for (size_t i = 1; i < texts_.size(); ++i) others.emplace_back([this, at = texts_[i].get()] { Work(at); });
    } catch (const std::system_error&) {
      // Fewer threads: the blocks wait a little longer for their turn.
    }
    // (the others take the first blocks meanwhile)
    if (aside) aside();
    Work(texts_.front().get());
    for (std::thread& other : others) other.join();
  });
}

TCsvFormatter::~TCsvFormatter() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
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
  if (threads_.empty()) {
    // No threads: the block is written here and its room kept for the
    // next; the run does not wait for the disk (the file's completion does).
    if (!failed_) {
      const size_t size = Format(filling_, texts_.front().get());
      failed_ = std::fwrite(texts_.front().get(), 1, size, out_.Stream()) != size || !out_.Flush();
    }
    ++handed_;
    ++written_;
    filling_.used = 0;
    return;
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return queue_.size() < queued_ || failed_; });
  filling_.number = handed_++;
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
  changed_.wait(lock, [&] { return written_ == handed_ || failed_; });
  return !failed_;
}

bool TCsvFormatter::Then(std::function<void(bool written)> then) {
  if (threads_.empty()) return false;
  Hand();
  {
    std::lock_guard lock(mutex_);
    then_ = std::move(then);
  }
  changed_.notify_all();
  return true;
}

bool TCsvFormatter::Failed() {
  std::lock_guard lock(mutex_);
  return failed_;
}

size_t TCsvFormatter::Format(const TBlock& block, char* const text) const {
  char* at = text;
  for (const double *row = block.values.get(), *end = row + block.used; row != end; row += cells_) {
    for (size_t i = 0; i < cells_; ++i) {
      at = PutCsvNumber(at, row[i]);
      *at++ = ',';
    }
    at[-1] = '\n';
  }
  return static_cast<size_t>(at - text);
}

void TCsvFormatter::Work(char* const text) {
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto allWritten = [&] { return then_ && queue_.empty() && written_ == handed_; };
    changed_.wait(lock, [&] { return quit_ || !queue_.empty() || allWritten(); });
    if (quit_) return;
    if (allWritten()) {
      const std::function<void(bool)> then = std::move(then_);
      then_ = nullptr;
      const bool written = !failed_;
      lock.unlock();
      then(written);
      lock.lock();
      continue;
    }
    TBlock block = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    // Room taken from the queue: the run may hand the next block.
    changed_.notify_all();

    const size_t size = Format(block, text);

    // The blocks before this one go first; once writing failed the rest are
    // dropped.
    lock.lock();
    changed_.wait(lock, [&] { return quit_ || written_ == block.number; });
    if (quit_) return;
    const bool write = !failed_;
    lock.unlock();
    // Only the thread whose turn it is writes: the file needs no lock.
    const bool written = !write || (std::fwrite(text, 1, size, out_.Stream()) == size && out_.Flush(true));
    lock.lock();
    if (!written) failed_ = true;
    ++written_;
    spare_.push_back(std::move(block));
    changed_.notify_all();
  }
}
