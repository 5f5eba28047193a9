#pragma once
// Room for a picture's pixels. A chart's picture is over a megabyte and is
// written whole as soon as it is made: in a mapping of its own in large
// pages, that first writing costs a fault or so rather than one for every
// 4 KiB page (some 300 of them, each dear on a virtual machine). A smaller
// block goes in what the last picture's mapping leaves of its last large
// page while it has room (the room the picture's drawing works in, whose
// pages that fault cleared already), else it comes from the heap.
#include <cstddef>
#include <cstdint>
#include <vector>

void* AllocatePictureBytes(std::size_t bytes);
void FreePictureBytes(void* block, std::size_t bytes);
// Makes the mapping of a picture of that many bytes ahead and has the
// system put its pages in place, for the next picture that size (or a
// little smaller) to take: a thread with time to spare (the one that writes
// a run's CSV while the run goes) pays for the clearing of its pages rather
// than the drawing, which waits for it. One such mapping is kept at most.
void PreparePictureBytes(std::size_t bytes);

template <class T>
struct TPictureAllocator {
  using value_type = T;
  TPictureAllocator() = default;
  template <class U>
  TPictureAllocator(const TPictureAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocatePictureBytes(n * sizeof(T))); }
  void deallocate(T* block, std::size_t n) { FreePictureBytes(block, n * sizeof(T)); }
  template <class U>
  bool operator==(const TPictureAllocator<U>&) const {
    return true;
  }
};

using TPixels = std::vector<uint8_t, TPictureAllocator<uint8_t>>;
