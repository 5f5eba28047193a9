#pragma once
// Rows of numbers turned into CSV text and written on a thread of their own,
// so that a run writing thousands of waveforms does not wait for the text of
// each value. The rows are handed over as doubles, a block of whole rows at
// a time; the file gets whole blocks, each flushed at once, so that it ends
// at a row.
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TOutputFile;

class TCsvFormatter {
public:
  // Rows of `cells` values go to out (which stays the caller's).
  TCsvFormatter(TOutputFile& out, size_t cells);
  // Drops what was not written yet.
  ~TCsvFormatter();
  TCsvFormatter(const TCsvFormatter&) = delete;
  TCsvFormatter& operator=(const TCsvFormatter&) = delete;

  // Room for the next row's values; a full block goes to the thread.
  double* NextRow();
  // Waits until every row handed over is in the file; false when writing
  // failed.
  bool Drain();
  bool Failed();

private:
  struct TBlock {
    std::unique_ptr<double[]> values;  // room for the block's rows, made once
    size_t used = 0;
  };
  void Hand();
  void Work();

  TOutputFile& out_;
  const size_t cells_, blockRows_;
  TBlock filling_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TBlock> queue_, spare_;
  bool busy_ = false, quit_ = false, failed_ = false;
  std::thread thread_;
};
