#include "WaveformData.h"

void TValueColumn::MakeRoom(size_t count) {
  if (blocks_.size() * kBlock >= size_ + count) return;
  std::vector<double> block;
  block.reserve(kBlock);
  blocks_.push_back(std::move(block));
}

void TValueColumn::Append(double value) {
  MakeRoom(1);
  blocks_.back().push_back(value);
  ++size_;
}

void TValueColumn::Append(double first, double second) {
  MakeRoom(2);
  std::vector<double>& block = blocks_.back();
  block.push_back(first);
  block.push_back(second);
  size_ += 2;
}

TXGrid& TXGrid::Follow(size_t n, double re, double im) {
  if (n == Size()) {
    x_.Append(re, im);
    return *this;
  }
  if (Has(n, re, im)) return *this;
  for (const std::shared_ptr<TXGrid>& branch : branches_)
    if (branch->splitAt_ == n && branch->Has(n, re, im)) return *branch;
  auto branch = std::make_shared<TXGrid>();
  branch->splitAt_ = n;
  for (size_t i = 0; i < n; ++i) branch->x_.Append(Re(i), Im(i));
  branch->x_.Append(re, im);
  branches_.push_back(branch);
  return *branch;
}
