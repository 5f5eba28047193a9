#include "WaveformData.h"

TValueColumn::TValueColumn(const TValueColumn& other) { *this = other; }

TValueColumn& TValueColumn::operator=(const TValueColumn& other) {
  if (this == &other) return *this;
  TValueColumn copy;
  for (size_t i = 0; i < other.size_; ++i) copy.Append(other[i]);
  return *this = std::move(copy);
}

void TValueColumn::AddBlock() { blocks_.push_back(std::make_unique_for_overwrite<double[]>(kBlock)); }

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
