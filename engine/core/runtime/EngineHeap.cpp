/*
 * Hands out zeroed memory blocks and ties each to the heap that exists at that moment, so that
 * destroying the heap frees whatever is still linked. The list links sit in a header just before
 * the payload, so resizing and freeing need only the payload pointer. Blocks allocated while no
 * heap exists have no owner and must be freed one by one.
 */
#include "EngineHeap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "EFatalError.h"
#include "EngineRunState.h"

namespace {

// Every block carries a header that links it into its heap, so that the heap
// can release all of them in one step. The header keeps the payload aligned
// as malloc's own blocks are.
struct alignas(std::max_align_t) TBlockHeader {
  TBlockHeader* Prev;
  TBlockHeader* Next;
  struct TEngineHeap* Owner;
  std::size_t Size;
};

struct TEngineHeap {
  TBlockHeader* First = nullptr;
  std::size_t Count = 0;
};

struct TEngineHeapState {
  TEngineHeap* Heap = nullptr;  // the run's heap; none outside a run
};
TEngineHeapState state;

// Keeps header plus payload at or below half the size_t range, so the sums passed to calloc and
// realloc cannot wrap.
constexpr std::size_t MaxPayload = std::numeric_limits<std::size_t>::max() / 2 - sizeof(TBlockHeader);

TBlockHeader* HeaderOf(void* block) { return static_cast<TBlockHeader*>(block) - 1; }

// Pushes at the front in constant time; a null heap leaves the block unowned and uncounted.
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
  // A block without Prev is the list head, so First must move on instead.
  if (h->Prev) h->Prev->Next = h->Next; else heap->First = h->Next;
  if (h->Next) h->Next->Prev = h->Prev;
  --heap->Count;
}

std::string Decimal(long long v) { return std::to_string(v); }

}  // namespace

bool CreateEngineHeap() {
  if (state.Heap) return true;
  state.Heap = new (std::nothrow) TEngineHeap;
  return state.Heap != nullptr;
}

int DestroyEngineHeap() {
  TEngineHeap* heap = state.Heap;
  if (!heap) return 0;
  state.Heap = nullptr;
  for (TBlockHeader* h = heap->First; h;) {
    // Read before the free, because the link lives inside the block being released.
    TBlockHeader* next = h->Next;
    std::free(h);
    h = next;
  }
  delete heap;
  return 0;
}

bool EngineHeapExists() { return state.Heap != nullptr; }

std::size_t EngineHeapBlockCount() { return state.Heap ? state.Heap->Count : 0; }

void* EngineAlloc(std::size_t size) {
  if (size == 0) return nullptr;
  // An oversized request becomes null here and so shares the failure path of a failed calloc.
  void* raw = size <= MaxPayload ? std::calloc(1, sizeof(TBlockHeader) + size) : nullptr;
  if (!raw)
    throw EFatalError("Could not allocate " + Decimal(static_cast<long long>(size)) + " bytes of memory.", -1);
  auto* h = static_cast<TBlockHeader*>(raw);
  h->Size = size;
  Link(h, state.Heap);
  return h + 1;
}

// Unlike EngineAlloc, bytes gained by growing a block are not zeroed.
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
  // realloc may move the header, which would leave the neighbours and First pointing at the old
  // address. The saved owner, not the current heap, takes the block back.
  Unlink(h);
  void* raw = bytes <= MaxPayload ? std::realloc(h, sizeof(TBlockHeader) + bytes) : nullptr;
  if (!raw) {
    Link(h, owner);  // the old block stays valid, as realloc leaves it
    ReportFatal("realloc: Internal Error: can't allocate " + Decimal(size) + " bytes.");
    return nullptr;
  }
  h = static_cast<TBlockHeader*>(raw);
  h->Size = bytes;
  Link(h, owner);
  return h + 1;
}

void EngineFree(void* block) {
  if (!block) return;
  TBlockHeader* h = HeaderOf(block);
  Unlink(h);
  std::free(h);
}
