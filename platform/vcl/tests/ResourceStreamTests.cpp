/*
 * Reads an embedded bitmap as raw resource bytes and again through the bitmap class, and checks
 * the errors for resources that do not exist. The raw reads run in sequence on one stream, so each
 * depends on the position the one before it left.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Graphics.h"
#include "ResourceStreams.h"
#include "WinGdi.h"

namespace {
// This program embeds the probe artwork (3 x 2, opaque) as the bitmap "PROBE".
TEST(ResourceStream, ReadsTheOwnModulesResourceByName) {
  // The name is given in another case than the embedded "PROBE", so this also checks that lookup
  // ignores case.
  TResourceStream s(HInstance(), "Probe", RT_BITMAP);
  const int64_t stride = 12;  // 3 pixels of 24 bits, padded to 4 bytes
  // The data starts at the 40-byte info header, with no file header before it: 40 + 2 * 12 = 64
  // bytes.
  ASSERT_EQ(s.Size(), 40 + 2 * stride);
  BITMAPINFOHEADER h{};
  s.ReadBuffer(&h, sizeof h);
  EXPECT_EQ(h.biWidth, 3);
  EXPECT_EQ(h.biHeight, 2);
  EXPECT_EQ(h.biBitCount, 24);
  uint8_t bottom[3];  // rows run bottom-up: the first is (50,100,200), as blue, green, red
  s.ReadBuffer(bottom, 3);
  EXPECT_EQ(bottom[0], 200);
  EXPECT_EQ(bottom[1], 100);
  EXPECT_EQ(bottom[2], 50);
  // Skips the header and the bottom row, 52 bytes, to reach the top row.
  s.SetPosition(40 + stride);
  uint8_t top[3];
  s.ReadBuffer(top, 3);
  EXPECT_EQ(top[2], 255);  // red
  EXPECT_EQ(s.Read(top, 3), 3);
  s.Seek(0, soEnd);
  // At the end a plain Read reports 0 bytes instead of raising an error.
  EXPECT_EQ(s.Read(top, 1), 0);
  EXPECT_THROW(s.WriteBuffer(top, 1), EStreamError);
}

TEST(ResourceStream, MissingResourceRaisesResNotFound) {
  struct {
    const char* name;
    // "PROBE" exists as a bitmap only; name and type must both match.
    const char* type;
  } cases[] = {{"NOPE", RT_BITMAP}, {"PROBE", RT_RCDATA}};
  for (const auto& c : cases) {
    try {
      TResourceStream s(HInstance(), c.name, c.type);
      ADD_FAILURE() << c.name << " was found";
    } catch (const EResNotFound& e) {
      EXPECT_EQ(e.Message(), std::string("Resource ") + c.name + " not found");
    }
  }
  try {
    TResourceStream s(HInstance(), WORD(7), RT_BITMAP);
    ADD_FAILURE();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource #7 not found");
  }
}
TEST(ResourceStream, BitmapLoadsFromTheModulesResourceByName) {
  TBitmap b;
  b.LoadFromResourceName(HInstance(), "PROBE");
  ASSERT_EQ(b.Width(), 3);
  ASSERT_EQ(b.Height(), 2);
  // Here y counts from the top, so the row stored first appears at y = 1.
  struct {
    int x, y;
    COLORREF rgb;
  } cases[] = {{0, 0, RGB(255, 0, 0)},    {1, 0, RGB(0, 255, 0)},     {2, 0, RGB(0, 0, 255)},
               {0, 1, RGB(50, 100, 200)}, {1, 1, RGB(255, 255, 255)}, {2, 1, RGB(16, 32, 48)}};
  for (const auto& c : cases) EXPECT_EQ(b.Canvas()->Pixels(c.x, c.y), c.rgb) << c.x << "," << c.y;
  TBitmap missing;
  try {
    missing.LoadFromResourceName(HInstance(), "NOPE");
    ADD_FAILURE() << "NOPE was found";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource NOPE not found");
  }
}
}  // namespace
