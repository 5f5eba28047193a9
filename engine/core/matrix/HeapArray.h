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

  // Arrays from this size on are asked for as mapped blocks, which the
  // engine heap keeps when they are freed and hands to the next such
  // request: the next matrix's arrays and pools reuse the pages of the last
  // one's, touched already, rather than the system faulting in and clearing
  // fresh ones (the C heap gives its top back once it is freed). From a
  // large page on they are mappings of their own, which grow without a copy.
  static constexpr std::size_t MappedFrom = std::size_t(16) << 10;

  // Keeps the first items, zero-fills the new ones.
  void Resize(std::size_t count) { Reallocate(count, true); }
  // Keeps the first items; the new ones are left as they come. Raises
  // EFatalError when the memory runs out (the old items then stay).
  void ResizeUninitialized(std::size_t count) { Reallocate(count, false); }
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
  const T* Data() const { return Items; }
  std::size_t Size() const { return Count; }
  bool Empty() const { return Items == nullptr; }

private:
  template <class>
  friend class THeapArray;
  void Reallocate(std::size_t count, bool zeroed) {
    if (count == Count) return;
    const std::size_t bytes = count * sizeof(T);
    T* items;
    if (count == 0) {
      items = nullptr;
      EngineFree(Items);
    } else if (!Items || (bytes >= MappedFrom && !EngineIsMapped(Items))) {
      // a fresh block (a mapping comes zeroed when asked)
      if (bytes >= MappedFrom) items = static_cast<T*>(EngineAllocMapped(bytes, zeroed && !Items));
      else items = static_cast<T*>(Items || !zeroed ? EngineAllocUninitialized(bytes) : EngineAlloc(bytes));
      if (Items) {
        std::memcpy(static_cast<void*>(items), Items, (Count < count ? Count : count) * sizeof(T));
        EngineFree(Items);
      }
      if (Items && zeroed && count > Count)
        std::memset(static_cast<void*>(items + Count), 0, (count - Count) * sizeof(T));
    } else {
      items = static_cast<T*>(EngineRealloc(Items, std::ptrdiff_t(bytes)));
      if (!items) {
        std::string message = "Could not allocate ";
        message += std::to_string(bytes);
        message += " bytes of memory.";
        throw EFatalError(message);
      }
      if (zeroed && count > Count) std::memset(static_cast<void*>(items + Count), 0, (count - Count) * sizeof(T));
    }
    Items = items;
    Count = count;
  }
  T* Items = nullptr;
  std::size_t Count = 0;
};
