#pragma once
// A hash table of small slots held in one array (open addressing, linear
// probing), for the indexes a large deck fills with tens of thousands of
// entries: a slot costs its own few words and no node of its own, where a
// node-based map costs a block with its key, its hash and a link for each.
//
// The slot type is copied freely; a slot equal to Slot{} is free, so a
// stored slot must differ from it. The caller gives each call the hash of
// the key, a test of a stored slot against the key, and, for what may move
// slots (growth, removal), the hash of a stored slot.
#include <cstddef>
#include <cstdint>
#include <vector>

template <class Slot>
class TProbeTable {
public:
  // The stored slot that matches, or none.
  template <class Match>
  Slot* Find(std::size_t hash, Match&& match) {
    if (Slots.empty()) return nullptr;
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      if (IsFree(Slots[i])) return nullptr;
      if (match(Slots[i])) return &Slots[i];
    }
  }

  // Adds a slot, whether or not one of its key is stored already.
  template <class HashOf>
  void Insert(std::size_t hash, const Slot& slot, HashOf&& hashOf) {
    // At most half full: a probe then ends within a few slots.
    if ((Used + 1) * 2 > Slots.size()) Grow(hashOf);
    std::size_t i = hash & Mask();
    while (!IsFree(Slots[i])) i = (i + 1) & Mask();
    Slots[i] = slot;
    ++Used;
  }

  // Removes the stored slot that matches; false when none does. The slots
  // after it in its run move back, so that no probe stops short of them.
  template <class Match, class HashOf>
  bool Erase(std::size_t hash, Match&& match, HashOf&& hashOf) {
    Slot* found = Find(hash, match);
    if (!found) return false;
    std::size_t hole = static_cast<std::size_t>(found - Slots.data());
    for (std::size_t i = (hole + 1) & Mask(); !IsFree(Slots[i]); i = (i + 1) & Mask()) {
      const std::size_t home = hashOf(Slots[i]) & Mask();
      // The slot stays where it is when its home lies cyclically in (hole, i].
      const bool stays = hole <= i ? hole < home && home <= i : hole < home || home <= i;
      if (stays) continue;
      Slots[hole] = Slots[i];
      hole = i;
    }
    Slots[hole] = Slot{};
    --Used;
    return true;
  }

  void Clear() {
    Slots.clear();
    Slots.shrink_to_fit();
    Used = 0;
  }
  std::size_t Count() const { return Used; }

private:
  static bool IsFree(const Slot& slot) { return slot == Slot{}; }
  std::size_t Mask() const { return Slots.size() - 1; }

  template <class HashOf>
  void Grow(HashOf&& hashOf) {
    std::vector<Slot> old(Slots.empty() ? 16 : Slots.size() * 2);
    old.swap(Slots);
    for (const Slot& slot : old) {
      if (IsFree(slot)) continue;
      std::size_t i = hashOf(slot) & Mask();
      while (!IsFree(Slots[i])) i = (i + 1) & Mask();
      Slots[i] = slot;
    }
  }

  std::vector<Slot> Slots;  // a power of two long, or empty
  std::size_t Used = 0;
};

// FNV-1a over a name's bytes with ASCII letters folded to lower case, mixed
// with a number of the caller's.
inline std::size_t FoldedNameHash(const char* name, std::uint64_t mix = 0) {
  std::uint64_t h = 1469598103934665603ull ^ (mix * 0x9e3779b97f4a7c15ull);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    const unsigned char c = *p >= 'A' && *p <= 'Z' ? static_cast<unsigned char>(*p + 32) : *p;
    h = (h ^ c) * 1099511628211ull;
  }
  return static_cast<std::size_t>(h ^ (h >> 29));
}
