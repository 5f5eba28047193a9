#pragma once
// Rows of numbers turned into CSV text and written on threads of their own,
// so that a run writing thousands of waveforms does not wait for the text of
// each value. The rows are handed over as doubles, a block of whole rows at
// a time; several threads each turn a block into text (more where the
// machine has cores to spare), and the blocks go to the file in the order
// they came.
// The file gets whole blocks, each flushed at once, so that it ends at a row.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TOutputFile;

class TCsvFormatter {
public:
  // Rows of `cells` values go to out (which stays the caller's), turned
  // into text by `threads` threads; with none, by the caller as each block
  // fills. aside, when given, is run once by a thread before it takes the
  // first block: work the caller would otherwise wait for later, done while
  // the rows come (not at all without threads).
  TCsvFormatter(TOutputFile& out, size_t cells, size_t threads = DefaultThreads(), std::function<void()> aside = {});
  // Drops what was not written yet.
  ~TCsvFormatter();
  TCsvFormatter(const TCsvFormatter&) = delete;
  TCsvFormatter& operator=(const TCsvFormatter&) = delete;

  // Room for the next row's values; a full block goes to the threads.
  double* NextRow();
  // Waits until every row handed over is in the file; false when writing
  // failed.
  bool Drain();
  bool Failed();
  // Hands what is left and has one of the threads run then(written) once
  // every row is in the file (written false when writing failed), so that
  // the caller need not wait for it; false without threads (nothing run).
  // The formatter stays until then has run.
  bool Then(std::function<void(bool written)> then);

  // One thread for each core this process may run on beyond the one that
  // runs the simulation, at least two (one may wait for the disk) and at
  // most a few (the file takes the text one block at a time); none on a
  // single core, where threads would only take turns with the run (and
  // each costs its making).
  static size_t DefaultThreads();

private:
  struct TBlock {
    std::unique_ptr<double[]> values;  // room for the block's rows, made once
    size_t used = 0;
    uint64_t number = 0;  // its place in the file
  };
  void Hand();
  void Work(char* text);
  // The text of a block's rows into text; answers its length.
  size_t Format(const TBlock& block, char* text) const;

  TOutputFile& out_;
  const size_t cells_, blockRows_, queued_;
  TBlock filling_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TBlock> queue_, spare_;
  uint64_t handed_ = 0;   // blocks handed to the threads
  uint64_t written_ = 0;  // blocks in the file (or dropped once writing failed): the next one's turn
  bool quit_ = false, failed_ = false;
  std::function<void(bool)> then_;  // run once every block handed is written
  // Each thread's room for the text of a block at its longest, taken here
  // from the run's heap rather than by the thread from a heap of its own:
  // the run's may have its pages in large ones, which the thread's has not
  // (a fault for every 4 KiB it writes). Room never written is never
  // touched.
  std::vector<std::unique_ptr<char[]>> texts_;
  // The first thread, made by the run; it makes the others, so that the
  // run pays for one (a thread's making costs the maker a few hundred
  // microseconds here) and joins them when it ends.
  std::vector<std::thread> threads_;
};
