#pragma once
// A growable array of trivially copyable items on the engine heap.
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "EngineHeap.h"

template <class T>
class THeapArray {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  THeapArray() = default;
  THeapArray(const THeapArray&) = delete;
  THeapArray& operator=(const THeapArray&) = delete;
  ~THeapArray() { EngineFree(Items); }

  // Keeps the first items, zero-fills the new ones.
  void Resize(std::size_t count) {
    if (count == Count) return;
    const bool fresh = Items == nullptr;  // a new block comes zero-filled
    Items = static_cast<T*>(EngineRealloc(Items, count * sizeof(T)));
    if (count > Count && !fresh) std::memset(static_cast<void*>(Items + Count), 0, (count - Count) * sizeof(T));
    Count = count;
  }
  void Free() {
    EngineFree(Items);
    Items = nullptr;
    Count = 0;
  }
  void Swap(THeapArray& other) {
    std::swap(Items, other.Items);
    std::swap(Count, other.Count);
  }
  T& operator[](std::size_t i) { return Items[i]; }
  const T& operator[](std::size_t i) const { return Items[i]; }
  T* Data() { return Items; }
  std::size_t Size() const { return Count; }
  bool Empty() const { return Items == nullptr; }

private:
  T* Items = nullptr;
  std::size_t Count = 0;
};
