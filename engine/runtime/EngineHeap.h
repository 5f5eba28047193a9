#pragma once
// The engine heap: one private heap per run, created by the simulation's
// Initialize and destroyed with the simulation, which releases every block
// still allocated in it at once. The ported code therefore need not free its
// many small records one by one.
//
// EngineAlloc zero-fills and raises EFatalError when it fails. EngineRealloc
// never raises: it reports through the fatal report (which stops the run) and
// answers none. A block allocated while no heap exists (outside a run) lives
// until it is freed explicitly.
#include <cstddef>

bool CreateEngineHeap();
int DestroyEngineHeap();
bool EngineHeapExists();

void* EngineAlloc(std::size_t size);
// The same without the zero fill, for blocks that are written before they
// are read (a large block still comes zeroed from the system).
void* EngineAllocUninitialized(std::size_t size);
// A block in a mapping of its own in large pages from a large page on
// (rounded up to whole large pages), zero-filled unless told not to, raising
// EFatalError when it fails: for pools that grow to megabytes, whose first
// touch then costs a page fault per 2 MiB rather than per 4 KiB, and which
// later grow (EngineRealloc) without their bytes being copied. Pages never
// touched cost no memory; such a mapping freed is kept a while for the next,
// as are the pages one shrunk cuts off, and a request larger than every kept
// mapping grows the one that held the most, so that what was touched once
// is not cleared afresh by the system.
// A smaller one comes from the C heap, whose pages are mostly in place
// already, and is kept for the next such request when freed, as a mapping
// would be.
void* EngineAllocMapped(std::size_t size, bool zeroed = true);
constexpr std::size_t EngineLargePage = std::size_t(2) << 20;
// Whether a block lives in a mapping of its own (large, or EngineAllocMapped,
// the heap's stand-ins for small ones included).
bool EngineIsMapped(const void* block);
// A signed size: a negative request is a reported error, not a huge one.
void* EngineRealloc(void* block, std::ptrdiff_t size);
// For a block that must grow: EngineRealloc, raising EFatalError as
// EngineAlloc does when it fails; the block then stays as it was.
void* EngineGrow(void* block, std::size_t size);
void EngineFree(void* block);
template <class T>
void EngineFreeAndNil(T*& block) {
  EngineFree(block);
  block = nullptr;
}

// Blocks currently held by the run's heap (for tests and diagnostics).
std::size_t EngineHeapBlockCount();

// For tests of the out-of-memory paths: the nth allocation or reallocation
// from now fails as if the memory had run out; 0 (the default) turns it off.
void FailEngineAllocation(int nth);
