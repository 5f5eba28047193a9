/*
 * Runs a probe table and a std::map through the same random inserts and removals and requires both
 * to agree on results, lookups and count. The crowded hashes force long runs of occupied slots, so
 * a removal that breaks a run shows up as a lost key. A second test covers the case-blind name
 * hash.
 */
#include "runtime/ProbeTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Keys that all land in a few homes near the array's end, whatever its
// length: runs wrap past the end and removals must move later slots back.
std::size_t Crowded(int key) { return ~std::size_t(0) - static_cast<std::size_t>(key % 5) * 7; }

struct TSlot {
  int Key = 0;
  int Value = 0;
  bool operator==(const TSlot&) const = default;
};

TEST(ProbeTableTest, FindsWhatAMapFindsThroughInsertsAndRemovals) {
  TProbeTable<TSlot> table;
  std::map<int, int> expected;
  std::mt19937 random(7);
  auto hashOf = [](const TSlot& s) { return Crowded(s.Key); };
  for (int step = 0; step < 20000; ++step) {
    // Keys run from 1 to 300, so none equals the Key 0 of a default-built slot.
    const int key = static_cast<int>(random() % 300) + 1;
    auto matches = [key](const TSlot& s) { return s.Key == key; };
    if (random() % 3 == 0) {
      EXPECT_EQ(table.Erase(Crowded(key), matches, hashOf), expected.erase(key) == 1);
    } else if (!expected.count(key)) {
      table.Insert(Crowded(key), {key, step}, hashOf);
      expected[key] = step;
    }
    // A full sweep at every 97th step also looks up absent keys; the fixed seed makes a reported
    // step repeatable.
    if (step % 97 == 0)
      for (int k = 1; k <= 300; ++k) {
        TSlot* found = table.Find(Crowded(k), [k](const TSlot& s) { return s.Key == k; });
        auto it = expected.find(k);
        ASSERT_EQ(found != nullptr, it != expected.end()) << "key " << k << " at step " << step;
        if (found) EXPECT_EQ(found->Value, it->second);
      }
  }
  EXPECT_EQ(table.Count(), expected.size());
  table.Clear();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(table.Find(Crowded(1), [](const TSlot&) { return true; }), nullptr);
}

TEST(ProbeTableTest, FoldedNameHashIgnoresAsciiCaseAndTakesTheMix) {
  EXPECT_EQ(FoldedNameHash("Rload"), FoldedNameHash("RLOAD"));
  EXPECT_NE(FoldedNameHash("rload"), FoldedNameHash("rload", 1));
  EXPECT_NE(FoldedNameHash("ab"), FoldedNameHash("ba"));
}

}  // namespace
