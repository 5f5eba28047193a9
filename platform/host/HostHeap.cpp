#include "HostHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {
constexpr std::size_t kLargePage = std::size_t(2) << 20;
// The heap's mapping threshold cannot go above 32 MiB; the reserve is cut
// in pieces below it, which lie end to end at the top of the heap.
constexpr std::size_t kReservePiece = std::size_t(30) << 20;
constexpr int kReservePieces = 8;
constexpr std::size_t kMappedBlock = std::size_t(32) << 20;
// Once the reserve is used up, blocks from this size on get mappings of
// their own again (the heap serves every block from its top while it can).
constexpr std::size_t kOwnMapping = std::size_t(4) << 20;
// A small run's heap made and populated at once (PopulateHeapStart); the
// blocks that make it are below the heap's mapping threshold (128 KiB), and
// the heap's own growth step is put back after.
constexpr std::size_t kPopulatedHeap = std::size_t(768) << 10;
constexpr std::size_t kGrowingBlock = std::size_t(64) << 10;
constexpr int kGrowingBlocks = 8;
constexpr std::size_t kDefaultTopPad = std::size_t(128) << 10;
// Some 200 cards: below it a run's heap stays within a few megabytes.
constexpr off_t kLargeDeckBytes = 16 << 10;
}  // namespace

void PopulateHeapStart() {
#ifdef MADV_POPULATE_WRITE
  // The next growth of the heap takes the whole span: blocks just short of
  // the mapping threshold make it now, and the span, kept when they go back,
  // is populated in one call.
  if (!mallopt(M_TOP_PAD, static_cast<int>(kPopulatedHeap)) ||
      !mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * kPopulatedHeap)))
    return;
  const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
  void* blocks[kGrowingBlocks] = {};
  uintptr_t after = before;
  for (int i = 0; i < kGrowingBlocks && after == before; ++i) {
    blocks[i] = std::malloc(kGrowingBlock);
    after = reinterpret_cast<uintptr_t>(sbrk(0));
  }
  for (int i = kGrowingBlocks - 1; i >= 0; --i) std::free(blocks[i]);
  mallopt(M_TOP_PAD, static_cast<int>(kDefaultTopPad));
  // Setting the pad and the trim above fixed the size from which a block
  // gets a mapping of its own at its default (the heap would have raised it
  // as such blocks went back): set as the reserve's road sets it, so that
  // the chart's and the compressor's blocks come from the heap again.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMapping));
  // An older kernel refuses the advice: the pages then fault in as they are used.
  if (after > before) madvise(reinterpret_cast<void*>(before), after - before, MADV_POPULATE_WRITE);
#endif
}

bool LargePagesPay(const std::string& deck) {
  if (deck.empty()) return true;
  struct stat st {};
  return stat(deck.c_str(), &st) == 0 && st.st_size >= kLargeDeckBytes;
}

void PlaceHeapInLargePages() {
#ifdef MADV_HUGEPAGE
  // The reserve's pieces come from the heap, whose top is never given back.
  if (!mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedBlock))) return;
  mallopt(M_TRIM_THRESHOLD, -1);
  void* pieces[kReservePieces] = {};
  uintptr_t low = UINTPTR_MAX, high = 0;
  for (void*& piece : pieces) {
    piece = std::malloc(kReservePiece);
    if (!piece) break;
    const auto start = reinterpret_cast<uintptr_t>(piece);
    low = start < low ? start : low;
    high = start + kReservePiece > high ? start + kReservePiece : high;
  }
  // Only the pieces' ends are touched (malloc's headers); the pages
  // between them are mapped when first used.
  const uintptr_t first = (low + kLargePage - 1) & ~(kLargePage - 1), last = high & ~(kLargePage - 1);
  if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  for (int i = kReservePieces - 1; i >= 0; --i) std::free(pieces[i]);
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMapping));
#endif
}
