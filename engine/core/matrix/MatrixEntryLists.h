#pragma once
// Growable lists of (element, index) entries sharing one pool, one list per
// row or column label. The ordering walks these instead of the linked
// elements: the entries lie packed and carry the other index inline, so a
// walk reads an element only when it uses its value. A list that outgrows
// its room moves to the end of the pool with twice the room; when the end is
// reached the live lists are moved together, so the pool stays near twice
// the active part of the matrix.
#include <algorithm>
#include <cstdint>

#include "HeapArray.h"
#include "TMatrixElement.h"

struct TMatrixEntry {
  TMatrixElement* E;
  int32_t Label;
};

class TMatrixEntryLists {
public:
  // Empties every list, makes room for lists 0 .. count - 1 and for room
  // entries in all.
  void Reset(int32_t count, int64_t room) {
    if (int64_t(Pool.Size()) < room) Pool.Resize(size_t(room));
    if (Start.Size() < size_t(count)) {
      Start.Resize(size_t(count));
      Count.Resize(size_t(count));
      Room.Resize(size_t(count));
      Order.Resize(size_t(count));
    }
    Lists = count;
    for (int32_t i = 0; i < count; ++i) Start[i] = Count[i] = Room[i] = 0;
    Used = 0;
  }
  // Gives an empty list room for room entries.
  void Open(int32_t list, int32_t room) {
    room = std::max(room, MinRoom);
    MakeSpace(room);
    Start[list] = Used;
    Room[list] = room;
    Used += room;
  }
  TMatrixEntry* Items(int32_t list) { return Pool.Data() + Start[list]; }
  int32_t& Size(int32_t list) { return Count[list]; }
  // Makes room for one more entry; may move any list.
  void Reserve(int32_t list) {
    if (Count[list] < Room[list]) return;
    const int32_t room = 2 * Room[list];
    MakeSpace(room);
    TMatrixEntry* items = Pool.Data();
    std::copy(items + Start[list], items + Start[list] + Count[list], items + Used);
    Start[list] = Used;
    Room[list] = room;
    Used += room;
  }
  // After Reserve.
  void Push(int32_t list, TMatrixEntry entry) { Pool[size_t(Start[list] + Count[list]++)] = entry; }
  // Gives the list's room back at the next compaction.
  void Close(int32_t list) { Count[list] = Room[list] = 0; }

private:
  static constexpr int32_t MinRoom = 4;

  // Room for need more entries at the end: the live lists are moved
  // together, into a pool twice their size when they fill half of this one.
  void MakeSpace(int64_t need) {
    if (Used + need <= int64_t(Pool.Size())) return;
    int32_t live = 0;
    int64_t liveRoom = 0;
    for (int32_t i = 0; i < Lists; ++i)
      if (Room[i] > 0) {
        Order[live++] = i;
        liveRoom += Room[i];
      }
    THeapArray<TMatrixEntry> fresh;
    if (2 * (liveRoom + need) > int64_t(Pool.Size())) {
      fresh.Resize(size_t(2 * (liveRoom + need)));
    } else {
      // in place, in the order the lists lie, so that none overwrites another
      std::sort(Order.Data(), Order.Data() + live,
                [this](int32_t a, int32_t b) { return Start[a] < Start[b]; });
    }
    const TMatrixEntry* from = Pool.Data();
    TMatrixEntry* to = fresh.Empty() ? Pool.Data() : fresh.Data();
    int64_t at = 0;
    for (int32_t k = 0; k < live; ++k) {
      const int32_t list = Order[k];
      std::copy(from + Start[list], from + Start[list] + Count[list], to + at);
      Start[list] = at;
      at += Room[list];
    }
    Used = at;
    if (!fresh.Empty()) Pool.Swap(fresh);
  }

  THeapArray<TMatrixEntry> Pool;
  THeapArray<int64_t> Start;
  THeapArray<int32_t> Count;
  THeapArray<int32_t> Room;
  THeapArray<int32_t> Order;
  int32_t Lists = 0;
  int64_t Used = 0;
};
