#include "WaveformData.h"

#include <stdexcept>
#include <utility>

#include "BlockSpill.h"

static_assert(TBlockSpill::kBlockBytes == 128 * sizeof(double));

TValueColumn::~TValueColumn() { Release(); }

TValueColumn::TValueColumn(const TValueColumn& other) { *this = other; }

TValueColumn::TValueColumn(TValueColumn&& other) noexcept { *this = std::move(other); }

TValueColumn& TValueColumn::operator=(TValueColumn&& other) noexcept {
  if (this == &other) return *this;
  Release();
  blocks_ = std::move(other.blocks_);
  size_ = other.size_;
  tail_ = std::exchange(other.tail_, nullptr);
  tailEnd_ = std::exchange(other.tailEnd_, nullptr);
  cache_ = std::move(other.cache_);
  cachedBlock_ = other.cachedBlock_;
  other.blocks_.clear();
  other.size_ = 0;
  other.cachedBlock_ = SIZE_MAX;
  return *this;
}

void TValueColumn::Release() {
  TBlockSpill& spill = ViewerSpill();
  for (size_t i = 0; i < blocks_.size(); ++i) {
    if (blocks_[i].slot >= 0) spill.Free(blocks_[i].slot);
    else if (i + 1 < blocks_.size()) spill.held -= TBlockSpill::kBlockBytes;  // full blocks only count
    spill.GiveBuffer(blocks_[i].data);
  }
  blocks_.clear();
  size_ = 0;
  tail_ = tailEnd_ = nullptr;
  cachedBlock_ = SIZE_MAX;
}

const double* TValueColumn::Cached(size_t block) const {
  if (cachedBlock_ != block) {
    if (!cache_) cache_ = std::make_unique_for_overwrite<double[]>(kBlock);
    cachedBlock_ = SIZE_MAX;
    if (!ViewerSpill().Read(blocks_[block].slot, cache_.get()))
      throw std::runtime_error("could not read back the stored values");
    cachedBlock_ = block;
  }
  return cache_.get();
}

TValueColumn& TValueColumn::operator=(const TValueColumn& other) {
  if (this == &other) return *this;
  TValueColumn copy;
  for (size_t i = 0; i < other.size_; ++i) copy.Append(other[i]);
  return *this = std::move(copy);
}

void TValueColumn::AddBlock() {
  TBlockSpill& spill = ViewerSpill();
  double* data = nullptr;
  if (!blocks_.empty()) {
    // The last block is full now: it stays in memory while the viewer is
    // within its budget, else it goes to the file (or stays when that fails).
    TBlock& full = blocks_.back();
    const int64_t slot =
        spill.held + TBlockSpill::kBlockBytes > TBlockSpill::kMemoryBudget ? spill.Write(full.data) : -1;
    if (slot >= 0) {
      // Its memory takes the next values.
      full.slot = slot;
      data = std::exchange(full.data, nullptr);
    } else {
      spill.held += TBlockSpill::kBlockBytes;
    }
  }
  if (!data) data = spill.TakeBuffer();
  blocks_.push_back({data, -1});
  tail_ = data;
  tailEnd_ = data + kBlock;
}

TXGrid& TXGrid::Follow(size_t n, double re, double im) {
  if (n == Size()) {
    x_.Append(re, im);
    lastRe_ = re;
    lastIm_ = im;
    return *this;
  }
  if (EndsAt(n, re, im)) return *this;
  if (Has(n, re, im)) return *this;
  for (const std::shared_ptr<TXGrid>& branch : branches_)
    if (branch->splitAt_ == n && branch->Has(n, re, im)) return *branch;
  auto branch = std::make_shared<TXGrid>();
  branch->splitAt_ = n;
  for (size_t i = 0; i < n; ++i) branch->x_.Append(Re(i), Im(i));
  branch->x_.Append(re, im);
  branch->lastRe_ = re;
  branch->lastIm_ = im;
  branches_.push_back(branch);
  return *branch;
}
