#pragma once
// Growable lists of (element, index) entries sharing one pool, one list per
// row or column label. The ordering walks these instead of the linked
// elements: the entries lie packed and carry the other index inline, so a
// walk reads an element only when it uses its value.
//
// Every list owns a room of a power-of-two size. A list that outgrows its
// room moves into one twice as large; the room it leaves, and the room of a
// closed list, is kept for the next list that needs one of that size. So no
// list is ever moved but its own growth, and the pool stays near the peak of
// the active part of the matrix rather than the sum of all it ever held.
#include <algorithm>
#include <cstdint>

#include "HeapArray.h"
#include "MatrixArithmetic.h"
#include "TMatrixElement.h"

struct TMatrixEntry {
  TMatrixElement* E;
  int32_t Label;
  int32_t Other;  // free for a caller that sorts entries by two indices
};

// A column's entry with the element's value beside it, so that a walk down
// the column reads and updates values in sequence instead of element by
// element all over the element blocks.
struct TMatrixValuedEntry {
  TMatrixElement* E;
  int32_t Label;
  TMatrixComplexValue V;
};

template <class TEntry>
class TEntryLists {
public:
  // Empties every list, makes room for lists 0 .. count - 1 and for room
  // entries in all before the pool first has to grow.
  void Reset(int32_t count, int64_t room) {
    if (int64_t(Pool.Size()) < room) Pool.ResizeUninitialized(size_t(room));
    if (Start.Size() < size_t(count)) {
      Start.Resize(size_t(count));
      Count.Resize(size_t(count));
      Class.Resize(size_t(count));
    }
    for (int32_t i = 0; i < count; ++i) {
      Start[i] = 0;
      Count[i] = 0;
      Class[i] = Unused;
    }
    for (TFreeRooms& free : Free) free.Count = 0;
    Used = 0;
  }
  // Gives an empty list room for at least room entries.
  void Open(int32_t list, int32_t room) {
    int32_t c = MinClass;
    while ((int64_t(1) << c) < room) ++c;
    Start[list] = Take(c);
    Class[list] = c;
  }
  TEntry* Items(int32_t list) { return Pool.Data() + Start[list]; }
  int32_t& Size(int32_t list) { return Count[list]; }
  // Makes room for one more entry; moves only this list.
  void Reserve(int32_t list) {
    const int32_t c = Class[list];
    if (Count[list] < (int32_t(1) << c)) return;
    const int64_t from = Start[list];
    const int64_t to = Take(c + 1);
    TEntry* items = Pool.Data();
    std::copy(items + from, items + from + Count[list], items + to);
    Give(from, c);
    Start[list] = to;
    Class[list] = c + 1;
  }
  // The pool as scratch room for count entries, once no list is needed any
  // more (the next Reset starts the lists afresh).
  TEntry* Scratch(int64_t count) {
    if (int64_t(Pool.Size()) < count) Pool.ResizeUninitialized(size_t(count));
    return Pool.Data();
  }
  // After Reserve.
  void Push(int32_t list, const TEntry& entry) { Pool[size_t(Start[list] + Count[list]++)] = entry; }
  // Gives the list's room to the next list that needs one of its size.
  void Close(int32_t list) {
    if (Class[list] != Unused) Give(Start[list], Class[list]);
    Count[list] = 0;
    Class[list] = Unused;
  }

private:
  static constexpr int32_t MinClass = 2;  // rooms of 4 entries at least
  static constexpr int32_t Classes = 32;
  static constexpr int32_t Unused = -1;

  struct TFreeRooms {
    THeapArray<int64_t> Starts;
    size_t Count = 0;
  };

  // A room of 2^c entries: a kept one, else from the end of the pool, which
  // grows by half again when it is full (without clearing: rooms are
  // written before they are read).
  int64_t Take(int32_t c) {
    TFreeRooms& free = Free[c];
    if (free.Count > 0) return free.Starts[--free.Count];
    const int64_t room = int64_t(1) << c;
    if (Used + room > int64_t(Pool.Size()))
      Pool.ResizeUninitialized(size_t(std::max(Used + room, int64_t(Pool.Size()) * 3 / 2 + 64)));
    const int64_t start = Used;
    Used += room;
    return start;
  }
  void Give(int64_t start, int32_t c) {
    TFreeRooms& free = Free[c];
    if (free.Count == free.Starts.Size()) free.Starts.ResizeUninitialized(std::max<size_t>(64, 2 * free.Count));
    free.Starts[free.Count++] = start;
  }

  THeapArray<TEntry> Pool;
  THeapArray<int64_t> Start;
  THeapArray<int32_t> Count;
  THeapArray<int8_t> Class;
  TFreeRooms Free[Classes];
  int64_t Used = 0;
};

using TMatrixEntryLists = TEntryLists<TMatrixEntry>;
using TMatrixValuedEntryLists = TEntryLists<TMatrixValuedEntry>;
