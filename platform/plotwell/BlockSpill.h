#pragma once
// Where the viewer's full value blocks go once it holds more of them than its
// memory budget: an anonymous temporary file, so that a long run's data cost
// disk, not memory. Blocks are written through a buffer and read back one at
// a time; freed slots are reused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class TBlockSpill {
public:
  static constexpr size_t kBlockBytes = 1024;

  // Full blocks kept in memory before they spill (across the whole viewer).
  static constexpr size_t kMemoryBudget = size_t(512) << 10;

  ~TBlockSpill();
  // The slot the block went to, or -1 when the file cannot be used (the
  // caller then keeps the block in memory).
  int64_t Write(const double* block);
  bool Read(int64_t slot, double* block);
  void Free(int64_t slot);

  // Memory for a block, and back: taken from slabs of many blocks, so that a
  // run writing thousands of waveforms does not go to the allocator for each
  // block (which, amid the engine's small allocations, costs microseconds).
  double* TakeBuffer();
  void GiveBuffer(double* buffer);

  // Bytes of full blocks held in memory, which decides when to spill.
  size_t held = 0;

private:
  bool Open();
  bool FlushBuffer();
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  int64_t slots_ = 0;          // slots in the file and the buffer
  int64_t bufferFirst_ = 0;    // slot of the buffer's first block
  std::vector<char> buffer_;   // blocks not yet written, in slot order
  std::vector<int64_t> free_;  // written slots given back
  std::vector<std::unique_ptr<double[]>> slabs_;
  std::vector<double*> freeBuffers_;
  size_t taken_ = 0;  // the slabs go when every buffer is back
};

TBlockSpill& ViewerSpill();
