#include "BlockSpill.h"

#include <cstring>

#include <unistd.h>

namespace {
constexpr size_t kBufferBlocks = 64;
constexpr size_t kSlabBlocks = 64;
}  // namespace

TBlockSpill::~TBlockSpill() {
  if (file_) std::fclose(file_);
}

bool TBlockSpill::Open() {
  if (file_ || failed_) return file_ != nullptr;
  file_ = std::tmpfile();  // removed by the system when closed
  failed_ = !file_;
  return file_ != nullptr;
}

bool TBlockSpill::FlushBuffer() {
  if (buffer_.empty()) return true;
  if (std::fseek(file_, static_cast<long>(bufferFirst_ * kBlockBytes), SEEK_SET) != 0 ||
      std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
    failed_ = true;
    return false;
  }
  bufferFirst_ = slots_;
  buffer_.clear();
  return true;
}

int64_t TBlockSpill::Write(const double* block) {
  if (!Open() || failed_) return -1;
  if (!free_.empty()) {
    // A reused slot lies in the file: the buffer holds only new slots.
    const int64_t slot = free_.back();
    if (std::fseek(file_, static_cast<long>(slot * kBlockBytes), SEEK_SET) != 0 ||
        std::fwrite(block, 1, kBlockBytes, file_) != kBlockBytes)
      return -1;
    free_.pop_back();
    return slot;
  }
  if (buffer_.empty()) bufferFirst_ = slots_;
  buffer_.insert(buffer_.end(), reinterpret_cast<const char*>(block),
                 reinterpret_cast<const char*>(block) + kBlockBytes);
  const int64_t slot = slots_++;
  // When writing fails the buffer keeps its blocks readable and nothing more
  // spills.
  if (buffer_.size() >= kBufferBlocks * kBlockBytes) FlushBuffer();
  return slot;
}

bool TBlockSpill::Read(int64_t slot, double* block) {
  if (slot >= bufferFirst_ && slot < bufferFirst_ + static_cast<int64_t>(buffer_.size() / kBlockBytes)) {
    std::memcpy(block, buffer_.data() + (slot - bufferFirst_) * kBlockBytes, kBlockBytes);
    return true;
  }
  return file_ && std::fseek(file_, static_cast<long>(slot * kBlockBytes), SEEK_SET) == 0 &&
         std::fread(block, 1, kBlockBytes, file_) == kBlockBytes;
}

void TBlockSpill::Free(int64_t slot) {
  if (static_cast<int64_t>(free_.size()) + 1 == slots_) {
    // The last block held: the next run's blocks go through the buffer from
    // the start of the file again, not to reused slots one seek each.
    free_.clear();
    buffer_.clear();
    slots_ = bufferFirst_ = 0;
    if (file_ && !failed_ && (std::fflush(file_) != 0 || ftruncate(fileno(file_), 0) != 0)) failed_ = true;
    return;
  }
  // Slots still in the buffer are written first, so that a reused slot is
  // always in the file.
  if (slot >= bufferFirst_ && !buffer_.empty() && !FlushBuffer()) return;
  free_.push_back(slot);
}

double* TBlockSpill::TakeBuffer() {
  if (freeBuffers_.empty()) {
    constexpr size_t values = kBlockBytes / sizeof(double);
    slabs_.push_back(std::make_unique_for_overwrite<double[]>(kSlabBlocks * values));
    freeBuffers_.reserve(freeBuffers_.size() + kSlabBlocks);
    // Taken from the front of the slab first.
    for (size_t i = kSlabBlocks; i-- > 0;) freeBuffers_.push_back(slabs_.back().get() + i * values);
  }
  double* buffer = freeBuffers_.back();
  freeBuffers_.pop_back();
  ++taken_;
  return buffer;
}

void TBlockSpill::GiveBuffer(double* buffer) {
  if (!buffer) return;
  freeBuffers_.push_back(buffer);
  if (--taken_) return;
  freeBuffers_ = std::vector<double*>();
  slabs_ = std::vector<std::unique_ptr<double[]>>();
}

TBlockSpill& ViewerSpill() {
  static TBlockSpill spill;
  return spill;
}
