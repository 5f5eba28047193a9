#include "PictureMemory.h"

#include <sys/mman.h>

#include <new>

namespace {
constexpr std::size_t kLargePage = std::size_t(2) << 20;
// From this size on a picture gets a mapping of its own: a chart's is, a
// table's of a few rows is not.
constexpr std::size_t kOwnMapping = std::size_t(1) << 20;

std::size_t MappedLength(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }
}  // namespace

void* AllocatePictureBytes(std::size_t bytes) {
  if (bytes < kOwnMapping) return ::operator new(bytes);
  const std::size_t length = MappedLength(bytes);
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

void FreePictureBytes(void* block, std::size_t bytes) {
  if (!block) return;
  if (bytes < kOwnMapping) ::operator delete(block);
  else munmap(block, MappedLength(bytes));
}
