#include "runtime/EngineHeap.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <malloc.h>
#include <sys/mman.h>

#include "EFatalError.h"
#include "runtime/EngineRunState.h"

namespace {

// Every block carries a header that links it into its heap, so that the heap
// can release all of them in one step. The header keeps the payload aligned
// as malloc's own blocks are.
// The payload's size and the length of the block's own mapping share a word:
// most blocks are small (cards, names, values, instances), and a header of
// 32 bytes rather than 48 is a sixth of what a large deck's circuit takes.
struct alignas(std::max_align_t) TBlockHeader {
  TBlockHeader* Prev;
  TBlockHeader* Next;
  struct TEngineHeap* Owner;
  std::uint64_t Size : 40;
  std::uint64_t MappedPages : 24;  // of the block's own mapping in large pages, 0 for a malloc block
};
static_assert(sizeof(TBlockHeader) == 32, "a block header is four words");

struct TEngineHeap {
  TBlockHeader* First = nullptr;
  std::size_t Count = 0;
};

struct TEngineHeapState {
  TEngineHeap* Heap = nullptr;  // the run's heap; none outside a run
  int FailCountdown = 0;        // the test hook's count, 0 when off
};
TEngineHeapState heapState;

// Counts one allocation down for the test hook: true for the one it fails.
bool HookFails() { return heapState.FailCountdown > 0 && --heapState.FailCountdown == 0; }

// A terabyte: far beyond any machine this runs on, and what the header's size holds.
constexpr std::size_t MaxPayload = (std::size_t(1) << 40) - 1 - sizeof(TBlockHeader);

TBlockHeader* HeaderOf(void* block) { return static_cast<TBlockHeader*>(block) - 1; }

void Link(TBlockHeader* h, TEngineHeap* heap) {
  h->Owner = heap;
  h->Prev = nullptr;
  h->Next = nullptr;
  if (!heap) return;
  h->Next = heap->First;
  if (heap->First) heap->First->Prev = h;
  heap->First = h;
  ++heap->Count;
}

void Unlink(TBlockHeader* h) {
  TEngineHeap* heap = h->Owner;
  if (!heap) return;
  if (h->Prev) h->Prev->Next = h->Next;
  else heap->First = h->Next;
  if (h->Next) h->Next->Prev = h->Prev;
  --heap->Count;
}

std::string Decimal(long long v) { return std::to_string(v); }

// Large blocks (the big matrices' pools and factor lists) get mappings of
// their own in large pages: first touching them then costs a page fault per
// 2 MiB rather than per 4 KiB, and freeing them gives the memory back at
// once. Smaller ones come from the C heap, which hands the pages of blocks
// freed before to the next (a matrix ordered again, the next analysis's),
// so that the system does not clear fresh ones; the C heap itself maps
// blocks on their own from this size.
constexpr std::size_t LargeBlock = std::size_t(32) << 20;
constexpr std::size_t LargePage = EngineLargePage;

// A block asked for in a mapping of its own but below a large page comes
// from the C heap instead, marked so: a fresh mapping of 4 KiB pages takes
// a fault for each page its first use touches (some 10 us each on a virtual
// machine), where the heap mostly has pages in place already (in large ones
// where the host put it there). Freed, it is kept for the next such request
// as a mapping would be, so that a matrix made again reuses its pages and
// the heap does not give them back to the system to fault in once more.
constexpr std::uint64_t KeptMark = (std::uint64_t(1) << 24) - 1;

std::size_t MappedLength(std::size_t total) { return (total + LargePage - 1) / LargePage * LargePage; }
bool IsKept(const TBlockHeader* h) { return h->MappedPages == KeptMark; }
std::size_t Mapped(const TBlockHeader* h) { return std::size_t(h->MappedPages) * LargePage; }
void SetMapped(TBlockHeader* h, std::size_t length) { h->MappedPages = length / LargePage; }

void AdviseLargePages(void* start, std::size_t length) {
#ifdef MADV_HUGEPAGE
  madvise(start, length, MADV_HUGEPAGE);
#else
  (void)start;
  (void)length;
#endif
}

// A block of total bytes with its header, zero-filled unless told not to
// (a mapping always is), or nil.
// Mappings asked for below the large-block size, freed, are kept for the
// next such request (the next ordering's pools, the next matrix's, the next
// run's), so that their pages, touched already, are not faulted in and
// cleared again by the system: as the C heap would keep what is freed into
// it, were its top not given back. A bounded number, and a bounded sum of
// what they held, so that little is held once nothing asks for them.
struct TKeptBlocks {
  static constexpr int Slots = 256;
  std::size_t MaxBytes;
  TBlockHeader* Blocks[Slots] = {};
  std::size_t Held[Slots] = {};  // what each counts against the sum
  int Count = 0;
  std::size_t Bytes = 0;
  bool Add(TBlockHeader* h, std::size_t bytes) {
    if (Count == Slots || Bytes + bytes > MaxBytes) return false;
    Held[Count] = bytes;
    Blocks[Count++] = h;
    Bytes += bytes;
    return true;
  }
  // The block that fits and is better than every other that fits, removed, or nil.
  template <class Fits, class Better>
  TBlockHeader* TakeBest(Fits fits, Better better) {
    int best = -1;
    for (int i = 0; i < Count; ++i)
      if (fits(i) && (best < 0 || better(i, best))) best = i;
    return best < 0 ? nullptr : Remove(best);
  }
  TBlockHeader* Remove(int i) {
    TBlockHeader* h = Blocks[i];
    Bytes -= Held[i];
    --Count;
    Blocks[i] = Blocks[Count];
    Held[i] = Held[Count];
    return h;
  }
};
TKeptBlocks mappingCache{std::size_t(128) << 20};

// What a kept mapping counts against the cache's sum: the bytes its last
// block held, which is what its touched pages come to but for a block that
// shrank within its last large page (a mapping below a large page is mostly
// never touched, so its whole length would overstate it many times).
std::size_t HeldBytes(const TBlockHeader* h) { return sizeof(TBlockHeader) + h->Size; }

// A kept mapping of at least length bytes and at most twice that, the
// smallest there is, or nil. Of those alike (every block of one to two large
// pages has a mapping of two), the one whose last block held the fewest bytes
// still as many as total, else the most: its pages are touched already as
// far as the new block reaches, where one that held less would fault in
// the rest afresh (the next ordering's arrays each find the one of their
// size from the last).
TBlockHeader* TakeCachedMapping(std::size_t length, std::size_t total) {
  TKeptBlocks& c = mappingCache;
  return c.TakeBest(
      [&](int i) {
        const std::size_t have = Mapped(c.Blocks[i]);
        return have >= length && have <= 2 * length;
      },
      [&](int i, int j) {
        const TBlockHeader *a = c.Blocks[i], *b = c.Blocks[j];
        if (Mapped(a) != Mapped(b)) return Mapped(a) < Mapped(b);
        const std::size_t heldA = HeldBytes(a), heldB = HeldBytes(b);
        if ((heldA >= total) != (heldB >= total)) return heldA >= total;
        return heldA >= total ? heldA < heldB : heldA > heldB;
      });
}

// What the header of pages a shrink cut off a mapping holds as its owner,
// with the mapping they were cut from as the one before it, while they are kept.
TEngineHeap* const CutOff = reinterpret_cast<TEngineHeap*>(&mappingCache);

// A mapping freed takes back the pages a shrink cut off it, if they are
// still kept (its block held its own pages whole then): so that the next
// request of its old size finds them in one piece again, where the two
// apart would each be too small for it and lie idle.
bool KeepMapping(TBlockHeader* h) {
  if (Mapped(h) >= LargeBlock) return false;
  TKeptBlocks& c = mappingCache;
  const char* end = reinterpret_cast<const char*>(h) + Mapped(h);
  for (int i = 0; i < c.Count; ++i) {
    TBlockHeader* next = c.Blocks[i];
    if (reinterpret_cast<const char*>(next) != end || next->Owner != CutOff || next->Prev != h ||
        Mapped(h) + Mapped(next) >= LargeBlock)
      continue;
    c.Remove(i);
    const std::size_t held = Mapped(h) + HeldBytes(next);
    SetMapped(h, Mapped(h) + Mapped(next));
    h->Size = held - sizeof(TBlockHeader);
    break;
  }
  return c.Add(h, HeldBytes(h));
}

// The largest kept mapping below length bytes, or nil: grown to a request
// it does not hold, its pages touched already are reused and only the rest
// is fresh.
TBlockHeader* TakeCachedMappingBelow(std::size_t length) {
  TKeptBlocks& c = mappingCache;
  return c.TakeBest([&](int i) { return Mapped(c.Blocks[i]) < length; },
                    [&](int i, int j) { return HeldBytes(c.Blocks[i]) > HeldBytes(c.Blocks[j]); });
}

// A mapping shrunk to length bytes: what its block held past them was
// touched, and is kept as a mapping of its own for the next request rather
// than given back to the system, which would clear fresh pages for it again.
void CutMapping(TBlockHeader* h, std::size_t length) {
  const std::size_t have = Mapped(h), held = HeldBytes(h);
  SetMapped(h, length);
  auto* tail = reinterpret_cast<TBlockHeader*>(reinterpret_cast<char*>(h) + length);
  const std::size_t cut = have - length;
  if (held > length + sizeof(TBlockHeader)) {
    tail->Prev = h;
    tail->Next = nullptr;
    tail->Owner = CutOff;
    tail->Size = held - length - sizeof(TBlockHeader);
    SetMapped(tail, cut);
    if (KeepMapping(tail)) return;
  }
  munmap(tail, cut);
}

// The heap's blocks that stood for mappings, freed: bounded as the
// mappings are.
TKeptBlocks keptCache{std::size_t(32) << 20};

// A kept block of at least total bytes and at most twice that, the
// smallest there is, or nil.
TBlockHeader* TakeKept(std::size_t total) {
  TKeptBlocks& c = keptCache;
  return c.TakeBest([&](int i) { return c.Held[i] >= total && c.Held[i] <= 2 * total; },
                    [&](int i, int j) { return c.Held[i] < c.Held[j]; });
}

bool Keep(TBlockHeader* h) { return keptCache.Add(h, malloc_usable_size(h)); }

// A mapping moved or grown to length bytes, in large pages, or nil with it unchanged.
TBlockHeader* Remapped(TBlockHeader* h, std::size_t length) {
  void* start = mremap(h, Mapped(h), length, MREMAP_MAYMOVE);
  if (start == MAP_FAILED) return nullptr;
  AdviseLargePages(start, length);
  h = static_cast<TBlockHeader*>(start);
  SetMapped(h, length);
  return h;
}

// The first bytes of a reused block cleared, as a fresh one comes, but for
// its header: whoever hands the block out writes that, and its mapping
// length stays as it is.
void ClearPayload(TBlockHeader* h, std::size_t bytes) {
  std::memset(static_cast<void*>(h + 1), 0, bytes - sizeof(TBlockHeader));
}

TBlockHeader* AllocateRaw(std::size_t total, bool zeroed = true, bool mapped = false) {
  if (mapped && total < LargePage) {
    TBlockHeader* h = TakeKept(total);
    if (h) {
      if (zeroed) ClearPayload(h, total);
    } else {
      h = static_cast<TBlockHeader*>(zeroed ? std::calloc(1, total) : std::malloc(total));
    }
    if (h) h->MappedPages = KeptMark;
    return h;
  }
  if (total < LargeBlock && !mapped) {
    auto* h = static_cast<TBlockHeader*>(zeroed ? std::calloc(1, total) : std::malloc(total));
    if (h) SetMapped(h, 0);
    return h;
  }
  const std::size_t length = MappedLength(total);
  if (length < LargeBlock) {
    if (TBlockHeader* h = TakeCachedMapping(length, total)) {
      if (zeroed) ClearPayload(h, total);
      return h;
    }
    if (TBlockHeader* h = TakeCachedMappingBelow(length)) {
      const std::size_t have = Mapped(h);
      if (TBlockHeader* grown = Remapped(h, length)) {
        // (past the old mapping the pages come zeroed)
        if (zeroed) ClearPayload(grown, std::min(total, have));
        return grown;
      }
      if (!KeepMapping(h)) munmap(h, have);
    }
  }
  void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) return nullptr;
  // (a block below a large page keeps small ones: a large page would be
  // cleared whole for it)
  if (total >= LargePage) AdviseLargePages(start, length);
  auto* h = static_cast<TBlockHeader*>(start);
  SetMapped(h, length);
  return h;
}

void FreeRaw(TBlockHeader* h) {
  if (!h->MappedPages) std::free(h);
  else if (IsKept(h)) {
    if (!Keep(h)) std::free(h);
  } else if (!KeepMapping(h)) munmap(h, Mapped(h));
}

// A block of total bytes of the mapped kind holding what h held, h freed;
// nil with h unchanged when there is no room.
TBlockHeader* MovedToFresh(TBlockHeader* h, std::size_t total) {
  TBlockHeader* fresh = AllocateRaw(total, false, true);
  if (!fresh) return nullptr;
  const std::uint64_t kind = fresh->MappedPages;
  std::memcpy(static_cast<void*>(fresh), h, sizeof(TBlockHeader) + h->Size);
  fresh->MappedPages = kind;
  FreeRaw(h);
  return fresh;
}

// The block resized to total bytes, contents kept (what is added is not
// cleared for a malloc block); nil with the block unchanged when it fails.
TBlockHeader* ReallocateRaw(TBlockHeader* h, std::size_t total) {
  if (IsKept(h)) {
    if (malloc_usable_size(h) >= total) return h;
    return MovedToFresh(h, total);
  }
  if (h->MappedPages) {
    const std::size_t length = MappedLength(total);
    if (length == Mapped(h)) return h;
    if (length < Mapped(h)) {
      CutMapping(h, length);
      return h;
    }
    if (TBlockHeader* grown = Remapped(h, length)) return grown;
    // (a kept block joined from two mappings side by side may lie in two of
    // the system's, which it does not move as one: copied instead)
    return MovedToFresh(h, total);
  }
  if (total < LargeBlock) {
    auto* moved = static_cast<TBlockHeader*>(std::realloc(h, total));
    if (moved) SetMapped(moved, 0);
    return moved;
  }
  TBlockHeader* fresh = AllocateRaw(total);
  if (!fresh) return nullptr;
  std::memcpy(static_cast<void*>(fresh), h, sizeof(TBlockHeader) + h->Size);
  SetMapped(fresh, MappedLength(total));
  std::free(h);
  return fresh;
}

}  // namespace

bool CreateEngineHeap() {
  if (heapState.Heap) return true;
  heapState.Heap = new (std::nothrow) TEngineHeap;
  return heapState.Heap != nullptr;
}

int DestroyEngineHeap() {
  TEngineHeap* heap = heapState.Heap;
  if (!heap) return 0;
  heapState.Heap = nullptr;
  for (TBlockHeader* h = heap->First; h;) {
    TBlockHeader* next = h->Next;
    FreeRaw(h);
    h = next;
  }
  delete heap;
  return 0;
}

bool EngineHeapExists() { return heapState.Heap != nullptr; }

std::size_t EngineHeapBlockCount() { return heapState.Heap ? heapState.Heap->Count : 0; }

void FailEngineAllocation(int nth) { heapState.FailCountdown = nth > 0 ? nth : 0; }

namespace {

void* Allocate(std::size_t size, bool zeroed, bool mapped = false) {
  if (size == 0) return nullptr;
  TBlockHeader* raw =
      size <= MaxPayload && !HookFails() ? AllocateRaw(sizeof(TBlockHeader) + size, zeroed, mapped) : nullptr;
  if (!raw) throw EFatalError("Could not allocate " + Decimal(static_cast<long long>(size)) + " bytes of memory.", -1);
  raw->Size = size;
  Link(raw, heapState.Heap);
  return raw + 1;
}

}  // namespace

void* EngineAlloc(std::size_t size) { return Allocate(size, true); }

void* EngineAllocUninitialized(std::size_t size) { return Allocate(size, false); }

void* EngineAllocMapped(std::size_t size, bool zeroed) { return Allocate(size, zeroed, true); }

bool EngineIsMapped(const void* block) {
  return block && (static_cast<const TBlockHeader*>(block) - 1)->MappedPages != 0;
}

void* EngineRealloc(void* block, std::ptrdiff_t size) {
  if (size < 0) {
    ReportFatal("trealloc: Internal Error: can't allocate negative " + Decimal(size) + " bytes.");
    return nullptr;
  }
  if (size == 0) {
    EngineFree(block);
    return nullptr;
  }
  const auto bytes = static_cast<std::size_t>(size);
  if (!block) {
    try {
      return EngineAlloc(bytes);
    } catch (const EFatalError&) {
      ReportFatal("realloc: Internal Error: can't allocate " + Decimal(size) + " bytes.");
      return nullptr;
    }
  }
  TBlockHeader* h = HeaderOf(block);
  TEngineHeap* owner = h->Owner;
  Unlink(h);
  TBlockHeader* raw = bytes <= MaxPayload && !HookFails() ? ReallocateRaw(h, sizeof(TBlockHeader) + bytes) : nullptr;
  if (!raw) {
    Link(h, owner);  // the old block stays valid, as realloc leaves it
    ReportFatal("realloc: Internal Error: can't allocate " + Decimal(size) + " bytes.");
    return nullptr;
  }
  h = raw;
  h->Size = bytes;
  Link(h, owner);
  return h + 1;
}

void* EngineGrow(void* block, std::size_t size) {
  void* grown = EngineRealloc(block, static_cast<std::ptrdiff_t>(size));
  if (!grown)
    throw EFatalError("Could not allocate " + Decimal(static_cast<long long>(size)) + " bytes of memory.", -1);
  return grown;
}

void EngineFree(void* block) {
  if (!block) return;
  TBlockHeader* h = HeaderOf(block);
  Unlink(h);
  FreeRaw(h);
}
