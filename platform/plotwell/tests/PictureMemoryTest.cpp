#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "PictureMemory.h"

namespace {
constexpr size_t kPicture = 800 * 500 * 3;  // a chart's, in one large page
constexpr size_t kRoom = 300 * 1000;        // a stroke's coverage room beside it

bool WithinLargePage(const void* block, const void* picture) {
  const auto at = reinterpret_cast<uintptr_t>(block), start = reinterpret_cast<uintptr_t>(picture);
  return at >= start && at < start + (size_t(2) << 20);
}
}  // namespace

// A picture made ahead is the one the next picture of its size takes,
// zeroed and writable; a small block goes beside a picture while it has room
// there, else to the heap; blocks come back in any order.
TEST(PictureMemory, APreparedPictureIsTakenAndSmallBlocksGoBesideIt) {
  PreparePictureBytes(kPicture);
  auto* picture = static_cast<uint8_t*>(AllocatePictureBytes(kPicture));
  ASSERT_NE(picture, nullptr);
  for (size_t i = 0; i < kPicture; i += 4093) ASSERT_EQ(picture[i], 0) << i;
  std::memset(picture, 0xAB, kPicture);
  // the mapping made ahead went to the picture: a second one is made anew
  PreparePictureBytes(kPicture);
  auto* second = static_cast<uint8_t*>(AllocatePictureBytes(kPicture));
  EXPECT_FALSE(WithinLargePage(second, picture));
  // beside the last picture while it has room, then from the heap
  auto* room = static_cast<uint8_t*>(AllocatePictureBytes(kRoom));
  EXPECT_TRUE(WithinLargePage(room, second));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(room) % alignof(std::max_align_t), 0u);
  std::memset(room, 0x5A, kRoom);
  auto* more = static_cast<uint8_t*>(AllocatePictureBytes(kRoom));
  EXPECT_TRUE(WithinLargePage(more, second));
  auto* heap = static_cast<uint8_t*>(AllocatePictureBytes(kRoom));
  EXPECT_FALSE(WithinLargePage(heap, second));
  std::memset(more, 0x33, kRoom);
  std::memset(heap, 0x44, kRoom);
  EXPECT_EQ(second[kPicture - 1], 0);
  EXPECT_EQ(room[kRoom - 1], 0x5A);
  FreePictureBytes(second, kPicture);  // its room still holds the mapping
  EXPECT_EQ(room[0], 0x5A);
  FreePictureBytes(room, kRoom);
  FreePictureBytes(more, kRoom);
  FreePictureBytes(heap, kRoom);
  EXPECT_EQ(picture[kPicture - 1], 0xAB);
  FreePictureBytes(picture, kPicture);
}
