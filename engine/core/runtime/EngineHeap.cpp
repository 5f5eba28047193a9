#include "EngineHeap.h"

#include <cstdlib>
#include <cstring>

#include "EFatalError.h"

void* EngineAlloc(std::size_t size) {
  void* block = std::calloc(1, size == 0 ? 1 : size);
  if (!block) throw EFatalError("Out of memory");
  return block;
}

void* EngineRealloc(void* block, std::size_t size) {
  void* grown = std::realloc(block, size == 0 ? 1 : size);
  if (!grown) throw EFatalError("Out of memory");
  return grown;
}

void EngineFree(void* block) { std::free(block); }
