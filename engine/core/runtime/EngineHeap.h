#pragma once
// The engine heap: every allocation of a run comes from here and is released
// with the run. EngineAlloc zero-fills and raises EFatalError when it fails.
#include <cstddef>

void* EngineAlloc(std::size_t size);
void* EngineRealloc(void* block, std::size_t size);
void EngineFree(void* block);
