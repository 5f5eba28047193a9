#pragma once
// How a chart keeps its points: each waveform's values in a column of
// doubles (8 bytes a real value, 16 a complex one), their x once per grid.
// The waveforms whose points come at the same x share one grid; a waveform
// that leaves it (a sweep's later run taking other steps) moves to a branch,
// which the others leaving at the same point with the same x share in turn.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Append-only doubles in blocks of a fixed size: growing never copies what is
// kept, and a column wastes at most one block. Full blocks spill to the
// viewer's temporary file once it holds more than its budget in memory; a
// spilled block is read back one at a time (readers go through a column in
// order, so one cached block serves them).
class TValueColumn {
public:
  TValueColumn() = default;
  ~TValueColumn();
  TValueColumn(const TValueColumn& other);
  TValueColumn& operator=(const TValueColumn& other);
  TValueColumn(TValueColumn&& other) noexcept;
  TValueColumn& operator=(TValueColumn&& other) noexcept;

  size_t Size() const { return size_; }
  double operator[](size_t i) const {
    // Named steps: a subscript of a conditional around a call is miscompiled
    // by the compiler's integer sanitizers.
    const size_t at = i / kBlock, offset = i % kBlock;
    const TBlock& block = blocks_[at];
    const double* values = block.data ? block.data : Cached(at);
    return values[offset];
  }
  // The last block's free part is kept at hand: a run writing thousands of
  // waveforms appends to each at every point, and the block list of each is
  // seldom in cache.
  void Append(double value) {
    if (tail_ == tailEnd_) AddBlock();
    *tail_++ = value;
    ++size_;
  }
  // count values, each stride after the one before: a column of rows.
  void AppendStrided(const double* first, size_t count, size_t stride) {
    while (count) {
      if (tail_ == tailEnd_) AddBlock();
      const size_t n = std::min(count, static_cast<size_t>(tailEnd_ - tail_));
      double* at = tail_;
      for (size_t i = 0; i < n; ++i, first += stride) at[i] = *first;
      tail_ += n;
      size_ += n;
      count -= n;
    }
  }
  // count pairs, each stride after the one before: a complex column of rows.
  void AppendStridedPairs(const double* first, size_t count, size_t stride) {
    for (; count; --count, first += stride) Append(first[0], first[1]);
  }
  // Both or neither: a pair never straddles two blocks.
  void Append(double first, double second) {
    if (tailEnd_ - tail_ < 2) AddBlock();
    tail_[0] = first;
    tail_[1] = second;
    tail_ += 2;
    size_ += 2;
  }

private:
  static constexpr size_t kBlock = 128;  // even, for the pairs
  struct TBlock {
    double* data = nullptr;  // the spill's buffer; nil once spilled
    int64_t slot = -1;       // where it spilled
  };
  void AddBlock();
  void Release();
  const double* Cached(size_t block) const;
  size_t size_ = 0;
  double *tail_ = nullptr, *tailEnd_ = nullptr;  // the last block's free part
  std::vector<TBlock> blocks_;
  mutable std::unique_ptr<double[]> cache_;
  mutable size_t cachedBlock_ = SIZE_MAX;
};

// The last points of a chart whose points come whole (a value of every
// waveform at each: re, and im of a complex one), kept as rows until a few
// fill the block: then each waveform's column takes its part at once. A run writing thousands of
// waveforms then goes through them every few points, not at every point.
class TPendingRows {
public:
  static constexpr size_t kRows = 16;
  explicit TPendingRows(size_t width) : width_(width), values_(width * kRows) {}  // width in cells
  size_t Width() const { return width_; }
  size_t Count() const { return count_; }
  bool Full() const { return count_ == kRows; }
  double At(size_t row, size_t column) const { return values_[row * width_ + column]; }
  const double* Row(size_t row) const { return &values_[row * width_]; }
  // The next row, to be written whole by the caller.
  double* NextRow() { return &values_[count_++ * width_]; }
  void Clear() { count_ = 0; }

private:
  size_t width_, count_ = 0;
  std::vector<double> values_;
};

class TXGrid : public std::enable_shared_from_this<TXGrid> {
public:
  size_t Size() const { return x_.Size() / 2; }
  double Re(size_t i) const { return x_[2 * i]; }
  double Im(size_t i) const { return x_[2 * i + 1]; }
  // The grid for the point after the first n of a waveform on this grid, at
  // x: this one while it has that x there (appending it when n is its end),
  // else a branch left at n.
  TXGrid& Follow(size_t n, double re, double im);
  // Whether the point after the first n is this grid's last, at x: where a
  // point's waveforms after the first go.
  bool EndsAt(size_t n, double re, double im) const { return n + 1 == Size() && re == lastRe_ && im == lastIm_; }

private:
  bool Has(size_t i, double re, double im) const { return i < Size() && Re(i) == re && Im(i) == im; }
  TValueColumn x_;                  // re, im of each point
  double lastRe_ = 0, lastIm_ = 0;  // the last point, which the waveforms after the first ask for
  size_t splitAt_ = 0;
  std::vector<std::shared_ptr<TXGrid>> branches_;
};
