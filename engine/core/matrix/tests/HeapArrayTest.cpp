// The matrix's arrays keep their items and zero what Resize adds as they
// move between the C heap and mappings of their own, either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "HeapArray.h"

namespace {

TEST(HeapArray, ItemsAndZeroFillSurviveMovesAcrossTheMappedSize) {
  constexpr size_t small = 1000, large = THeapArray<int32_t>::MappedFrom / sizeof(int32_t) * 3;
  // sizes up and down across the mapped size, each step zeroed or not
  const struct {
    size_t Count;
    bool Zeroed;
  } steps[] = {{small, true}, {large, true}, {small / 2, false}, {large * 2, false}, {large * 4, true}, {10, true}};
  THeapArray<int32_t> a;
  size_t filled = 0;  // items 0 .. filled - 1 hold their index
  for (const auto& step : steps) {
    const size_t before = a.Size();
    if (step.Zeroed) a.Resize(step.Count);
    else a.ResizeUninitialized(step.Count);
    ASSERT_EQ(a.Size(), step.Count);
    const size_t kept = std::min(filled, step.Count);
    for (size_t i = 0; i < kept; ++i) ASSERT_EQ(a[i], int32_t(i)) << step.Count;
    if (step.Zeroed) {
      for (size_t i = before; i < step.Count; ++i) ASSERT_EQ(a[i], 0) << step.Count << " at " << i;
    }
    for (size_t i = 0; i < step.Count; ++i) a[i] = int32_t(i);
    filled = step.Count;
  }
  a.Resize(0);
  EXPECT_TRUE(a.Empty());
}

}  // namespace
