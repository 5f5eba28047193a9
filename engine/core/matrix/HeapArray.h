#pragma once
// A growable array of trivially copyable items on the engine heap.
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "EFatalError.h"
#include "runtime/EngineHeap.h"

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
    if (!Items && count > 0) {
      Items = static_cast<T*>(EngineAlloc(count * sizeof(T)));  // comes zero-filled
      Count = count;
      return;
    }
    const std::size_t old = Count;
    ResizeUninitialized(count);
    if (count > old) std::memset(static_cast<void*>(Items + old), 0, (count - old) * sizeof(T));
  }
  // Keeps the first items; the new ones are left as they come. Raises
  // EFatalError when the memory runs out (the old items then stay).
  void ResizeUninitialized(std::size_t count) {
    if (count == Count) return;
    T* items;
    if (!Items && count > 0) {
      items = static_cast<T*>(EngineAllocUninitialized(count * sizeof(T)));
    } else {
      items = static_cast<T*>(EngineRealloc(Items, std::ptrdiff_t(count * sizeof(T))));
      if (!items && count > 0) {
        std::string message = "Could not allocate ";
        message += std::to_string(count * sizeof(T));
        message += " bytes of memory.";
        throw EFatalError(message);
      }
    }
    Items = items;
    Count = count;
  }
  // As ResizeUninitialized (Resize when zeroed), but an array of a large
  // page's worth or more lives in a mapping of its own in large pages: its
  // first touch faults once per 2 MiB rather than per 4 KiB, and growing it
  // later copies nothing. For the pools an ordering grows.
  void ResizeInLargePages(std::size_t count, bool zeroed = false) {
    if (count * sizeof(T) < EngineLargePage || EngineIsMapped(Items)) {
      if (zeroed) Resize(count);
      else ResizeUninitialized(count);
      return;
    }
    T* items = static_cast<T*>(EngineAllocMapped(count * sizeof(T), zeroed));
    if (Items) {
      std::memcpy(static_cast<void*>(items), Items, (Count < count ? Count : count) * sizeof(T));
      EngineFree(Items);
    }
    Items = items;
    Count = count;
  }
  void Free() {
    EngineFree(Items);
    Items = nullptr;
    Count = 0;
  }
  // Takes the memory of another array as its own (as many whole items as
  // it holds), leaving that one empty: pages the process touched already are
  // not cleared again by the system, as fresh ones would be.
  template <class U>
  void TakeOver(THeapArray<U>& from) {
    EngineFree(Items);
    Items = static_cast<T*>(static_cast<void*>(from.Items));
    Count = from.Count * sizeof(U) / sizeof(T);
    from.Items = nullptr;
    from.Count = 0;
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
  template <class>
  friend class THeapArray;
  T* Items = nullptr;
  std::size_t Count = 0;
};
