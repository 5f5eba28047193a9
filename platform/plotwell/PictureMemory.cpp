#include "PictureMemory.h"

#include <sys/mman.h>

#include <mutex>
#include <new>

namespace {
constexpr std::size_t kLargePage = std::size_t(2) << 20;
// From this size on a picture gets a mapping of its own: a chart's is, a
// table's of a few rows is not.
constexpr std::size_t kOwnMapping = std::size_t(1) << 20;
// Blocks placed after another in a mapping keep the heap's alignment.
constexpr std::size_t kAlign = alignof(std::max_align_t);

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif

std::size_t MappedLength(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }
std::size_t Aligned(std::size_t bytes) { return (bytes + kAlign - 1) / kAlign * kAlign; }

// A picture's mapping, and the blocks placed in what its picture leaves of
// its last large page (a drawing's working room): the system cleared that
// part with the rest, where a block of the heap would have fresh pages of
// its own to fault in and clear. It goes when its last block does.
struct TPictureMapping {
  std::uintptr_t start = 0;
  std::size_t length = 0, used = 0;
  int blocks = 0;
};

// The mappings with blocks in them (a picture or two at a time); pictures
// may be drawn on more than one thread.
std::mutex mappingsLock;
std::vector<TPictureMapping> mappings;
// A mapping made ahead, its pages in place, with no block yet.
TPictureMapping prepared;

// A mapping of length bytes (whole large pages) that starts on a large
// page's boundary, advised to take large pages; throws bad_alloc.
void* MapLargePages(std::size_t length) {
  // A large page longer than needed, then cut to the part that starts on a
  // large page's boundary: only such a part is given large pages.
  void* mapped = mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = start + length + kLargePage;
  if (first > start) munmap(mapped, first - start);
  if (end > first + length) munmap(reinterpret_cast<void*>(first + length), end - first - length);
  void* block = reinterpret_cast<void*>(first);
#ifdef MADV_HUGEPAGE
  // Only advice: without large pages the mapping works as any other.
  madvise(block, length, MADV_HUGEPAGE);
#endif
  return block;
}

void* MapPicture(std::size_t bytes) {
  const std::size_t length = MappedLength(bytes);
  std::unique_lock lock(mappingsLock);
  void* block;
  if (prepared.start && prepared.length == length) {
    block = reinterpret_cast<void*>(prepared.start);
    prepared = {};
  } else {
    lock.unlock();
    block = MapLargePages(length);
    lock.lock();
  }
  const auto first = reinterpret_cast<std::uintptr_t>(block);
  try {
    mappings.push_back({first, length, Aligned(bytes), 1});
  } catch (...) {
    munmap(block, length);
    throw;
  }
  return block;
}
}  // namespace

void* AllocatePictureBytes(std::size_t bytes) {
  if (bytes >= kOwnMapping) return MapPicture(bytes);
  {
    std::lock_guard lock(mappingsLock);
    if (!mappings.empty()) {
      TPictureMapping& last = mappings.back();
      if (bytes <= last.length - last.used) {
        void* block = reinterpret_cast<void*>(last.start + last.used);
        last.used += Aligned(bytes);
        ++last.blocks;
        return block;
      }
    }
  }
  return ::operator new(bytes);
}

void FreePictureBytes(void* block, std::size_t) {
  if (!block) return;
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  {
    std::lock_guard lock(mappingsLock);
    for (auto it = mappings.begin(); it != mappings.end(); ++it) {
      if (at < it->start || at >= it->start + it->length) continue;
      if (--it->blocks == 0) {
        munmap(reinterpret_cast<void*>(it->start), it->length);
        mappings.erase(it);
      }
      return;
    }
  }
  ::operator delete(block);
}

void PreparePictureBytes(std::size_t bytes) {
  if (bytes < kOwnMapping) return;
  const std::size_t length = MappedLength(bytes);
  {
    std::lock_guard lock(mappingsLock);
    if (prepared.start) return;
  }
  void* block;
  try {
    block = MapLargePages(length);
  } catch (const std::bad_alloc&) {
    return;  // the picture maps its own when it comes
  }
  // An older kernel refuses the advice: the pages are touched one by one.
  if (madvise(block, length, MADV_POPULATE_WRITE) != 0) {
    auto* bytesAt = static_cast<volatile unsigned char*>(block);
    for (std::size_t at = 0; at < length; at += 4096) bytesAt[at] = 0;
  }
  std::lock_guard lock(mappingsLock);
  if (prepared.start) {
    munmap(block, length);
    return;
  }
  prepared = {reinterpret_cast<std::uintptr_t>(block), length, 0, 0};
}
