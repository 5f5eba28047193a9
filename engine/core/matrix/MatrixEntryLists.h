#pragma once
// Growable lists of entries sharing one pool, one list per row or column
// label. The ordering walks these instead of the linked elements: the
// entries lie packed and carry the other index inline, so a walk reads an
// element only when it uses its value. A row's entries are just the column
// labels; a column's carry the element's number and its value (the
// imaginary parts, of a complex matrix only, lie in a side pool beside).
//
// Every list owns a room in the pool. A list that outgrows its room moves to
// the end of the pool; when the end is reached the lists are packed down,
// dropping what their owner no longer needs, so the pool stays near the
// live part of the matrix rather than the sum of all it ever held.
#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "HeapArray.h"
#include "MatrixArithmetic.h"
#include "TMatrixElement.h"

// A column's entry with the element's value beside it, so that a walk down
// the column reads and updates values in sequence instead of element by
// element all over the element blocks. Sixteen bytes: the walks are bound
// by how many bytes they stream.
struct TMatrixValuedEntry {
  int32_t Label;
  int32_t Id;  // the element's number in the ordering's element table
  double Re;
};

template <class TEntry>
class TEntryLists {
public:
  // Empties every list, makes room for lists 0 .. count - 1 and for room
  // entries in all before the pool first has to grow; with side, every entry
  // has a double in the side pool that moves with it.
  void Reset(int32_t count, int64_t room, bool side = false) {
    HasSide = side;
    if (!side) Side.Free();
    if (int64_t(Pool.Size()) < room) Pool.ResizeUninitialized(size_t(room));
    if (side) Side.ResizeUninitialized(Pool.Size());
    // each on its own: one that failed to grow last time is grown now
    if (Start.Size() < size_t(count)) Start.Resize(size_t(count));
    if (Count.Size() < size_t(count)) Count.Resize(size_t(count));
    if (Room.Size() < size_t(count)) Room.Resize(size_t(count));
    if (Order.Size() < size_t(count)) Order.Resize(size_t(count));
    if (Sorted.Size() < size_t(count)) Sorted.Resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
      Start[i] = 0;
      Count[i] = 0;
      Room[i] = 0;
    }
    Lists = count;
    Used = 0;
  }
  // Gives an empty list room for room entries, at the end of the pool.
  void Open(int32_t list, int32_t room) {
    if (Used + room > int64_t(Pool.Size())) Grow(room);
    Start[list] = Used;
    Room[list] = room;
    Used += room;
  }
  TEntry* Items(int32_t list) { return Pool.Data() + Start[list]; }
  double* SideItems(int32_t list) { return Side.Data() + Start[list]; }
  double* ImOf(const TEntry* entry) { return Side.Data() + (entry - Pool.Data()); }
  // Removes entry k of a list: the last takes its place.
  void Drop(int32_t list, int32_t k) {
    const int64_t at = Start[list] + k, last = Start[list] + --Count[list];
    Pool[size_t(at)] = Pool[size_t(last)];
    if (HasSide) Side[size_t(at)] = Side[size_t(last)];
  }
  // The pools go back to the heap, or to take(array) for another use;
  // Reset makes them again.
  void Release() {
    Release([](auto& array) { array.Free(); });
  }
  template <class Take>
  void Release(Take&& take) {
    take(Pool);
    take(Side);
    Lists = 0;
    Used = 0;
  }
  int32_t& Size(int32_t list) { return Count[list]; }
  // Makes room for extra more entries. A list too full moves to the end of
  // the pool with a quarter more room than it will hold; when the pool is
  // full, every list is first packed down, without the entries keep refuses
  // (those of retired rows or columns), so the pool stays near the live part
  // rather than all it held. Moves lists: pointers to items are stale
  // afterwards.
  //
  // (A packing leaves every list full, so each list that gains after it
  // moves: rooms of twice the size spent so much of the pool on room that
  // never filled that a 200 x 200 grid's ordering packed its pools 23 and 24
  // times rather than 13 and 16, each packing walking every live entry.)
  template <class Keep>
  void Reserve(int32_t list, int32_t extra, Keep&& keep) {
    if (Count[list] + extra <= Room[list]) return;
    int32_t room = RoomFor(Count[list] + extra);
    if (Used + room > int64_t(Pool.Size())) {
      Pack(keep);
      if (Count[list] + extra <= Room[list]) return;
      room = RoomFor(Count[list] + extra);
      // Grow rather than pack again soon when the live part fills half of it
      // or more: each packing walks every live entry, and a grid's ordering
      // packed some forty times when it grew only past three quarters.
      if ((Used + room) * 2 > int64_t(Pool.Size())) Grow(room);
    }
    // (the copy drops what keep refuses: it reads every entry anyway)
    Count[list] = Slide(list, Used, keep);
    Start[list] = Used;
    Room[list] = room;
    Used += room;
  }
  // For lists whose walks leave nothing to drop: the moves and packings
  // copy them as they are.
  void Reserve(int32_t list, int32_t extra) { Reserve(list, extra, TKeepAll{}); }
  // After Reserve.
  void Push(int32_t list, const TEntry& entry, double side = 0.0) {
    const size_t at = size_t(Start[list] + Count[list]++);
    Pool[at] = entry;
    if (HasSide) Side[at] = side;
  }
  // The list is done with; its room comes back at the next packing.
  void Close(int32_t list) {
    Count[list] = 0;
    Room[list] = 0;
  }

private:
  struct TKeepAll {
    bool operator()(int32_t, const TEntry&) const { return true; }
  };
  // grows by half again at least, without clearing: rooms are written before
  // they are read (a pool of large pages grows without being copied)
  void Grow(int64_t room) {
    const size_t size = size_t(std::max(Used + room, int64_t(Pool.Size()) * 3 / 2 + 64));
    Pool.ResizeUninitialized(size);
    if (HasSide) Side.ResizeUninitialized(size);
  }
  // Slides the lists down in the order they lie, keeping what keep(list,
  // entry) accepts; each list keeps room only for what it holds (at least
  // one entry, so that a reserve right after still finds it full).
  template <class Keep>
  void Pack(Keep& keep) {
    int32_t open = 0;
    for (int32_t i = 0; i < Lists; ++i)
      if (Room[i] > 0) Order[open++] = i;
    SortByStart(open);
    int64_t to = 0;
    for (int32_t k = 0; k < open; ++k) {
      const int32_t list = Order[k];
      Count[list] = Slide(list, to, keep);
      Start[list] = to;
      Room[list] = std::max(Count[list], 1);
      to += Room[list];
    }
    Used = to;
  }
  // Copies the entries of a list that keep accepts, in their order, to the
  // place to (below the list's start or past its room); answers how many.
  // The filter writes every entry and steps the count by the answer, with no
  // branch to mispredict; a list kept whole is copied in one move.
  template <class Keep>
  int32_t Slide(int32_t list, int64_t to, Keep& keep) {
    TEntry* items = Pool.Data();
    double* side = Side.Data();
    const int64_t from = Start[list];
    const int32_t count = Count[list];
    if constexpr (std::is_same_v<Keep, TKeepAll>) {
      std::copy(items + from, items + from + count, items + to);
      if (HasSide) std::copy(side + from, side + from + count, side + to);
      return count;
    }
    int32_t kept = 0;
    for (int32_t e = 0; e < count; ++e) {
      const TEntry entry = items[from + e];
      if (HasSide) side[to + kept] = side[from + e];
      items[to + kept] = entry;
      kept += keep(list, entry) ? 1 : 0;
    }
    return kept;
  }
  // A quarter more than n, and a few for lists that grow one entry at a time.
  static int32_t RoomFor(int32_t n) { return n + n / 4 + 8; }

  // The first open lists of Order by where they start (no two start at the
  // same place): a few, by comparison; many, by the starts' digits from the
  // lowest, between Order and Sorted, without the comparisons' mispredicted
  // branches.
  void SortByStart(int32_t open) {
    if (open < 256) {
      std::sort(Order.Data(), Order.Data() + open, [this](int32_t a, int32_t b) { return Start[a] < Start[b]; });
      return;
    }
    constexpr int32_t bits = 11, digits = 1 << bits;
    int32_t starts[digits];
    int32_t* from = Order.Data();
    int32_t* to = Sorted.Data();
    for (int32_t shift = 0; (Used >> shift) != 0; shift += bits) {
      for (int32_t& c : starts) c = 0;
      for (int32_t k = 0; k < open; ++k) ++starts[(Start[from[k]] >> shift) & (digits - 1)];
      for (int32_t d = 0, at = 0; d < digits; ++d) {
        const int32_t n = starts[d];
        starts[d] = at;
        at += n;
      }
      for (int32_t k = 0; k < open; ++k) to[starts[(Start[from[k]] >> shift) & (digits - 1)]++] = from[k];
      std::swap(from, to);
    }
    if (from != Order.Data()) std::copy(from, from + open, Order.Data());
  }

  THeapArray<TEntry> Pool;
  THeapArray<double> Side;
  bool HasSide = false;
  THeapArray<int64_t> Start;
  THeapArray<int32_t> Count;
  THeapArray<int32_t> Room;
  THeapArray<int32_t> Order, Sorted;
  int32_t Lists = 0;
  int64_t Used = 0;
};

using TMatrixLabelLists = TEntryLists<int32_t>;
using TMatrixValuedEntryLists = TEntryLists<TMatrixValuedEntry>;
