// The editor stand-in through its exports, as the engine reaches it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include "SuiteTestEnvironment.h"
#include "VeskerApi.h"

namespace {

// Exports are looked up by name at run time. The header's declarations serve only as types in
// decltype, so nothing here links against the library.
class Vesker : public ::testing::Test {
protected:
  void SetUp() override {
    lib_ = dlopen((suite_test::BinDir() + "/Vesker.so").c_str(), RTLD_NOW);
    // A fatal failure ends SetUp here. Otherwise Fn would pass a null handle to dlsym, which on
    // Linux means the default search scope.
    ASSERT_NE(lib_, nullptr) << dlerror();
    ASSERT_EQ(Fn<decltype(&VeskerHost_LoadFixture)>("VeskerHost_LoadFixture")(VESKER_FIXTURE), 0);
  }
  void TearDown() override {
    // TearDown runs even after SetUp failed, so the handle can still be null.
    if (lib_) dlclose(lib_);
  }
  template <class F>
  F Fn(const char* name) {
    auto f = reinterpret_cast<F>(dlsym(lib_, name));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  std::string Value(TPcbObjectHandle handle, const char* name) {
    // The zeroed buffer makes a call that writes nothing read as an empty string.
    char buffer[256] = {};
    Fn<decltype(&VeskerHost_GetValue)>("VeskerHost_GetValue")(handle, name, buffer, sizeof buffer);
    return buffer;
  }
  void* lib_ = nullptr;
};

TEST_F(Vesker, ReadsAndStoresAQueryInItsValueOrder) {
  auto track = Fn<decltype(&PcbApi_QueryTrack)>("PcbApi_QueryTrack");
  uint16_t flags = 0, word = 0;
  int32_t layer = 0, int1 = 0, int2 = 0, x = 0, y = 0, x2 = 0, y2 = 0, width = 0, v[3] = {};
  uint8_t byte = 0;
  // The export sees only untyped pointers, so the order and the width of each variable must match
  // what it reads and writes: 16-bit flags first, one 8-bit value in fifth place.
  void* values[] = {&flags, &word, &layer, &int1, &byte, &int2, &x, &y, &x2, &y2, &width, &v[0], &v[1], &v[2]};
  ASSERT_EQ(track(1, 7, values), 0);
  EXPECT_EQ(flags, 256);
  EXPECT_EQ(byte, 5);
  EXPECT_EQ(x2, 3000);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(v[0], 49);
  width = 250;
  // Mode 1 filled the variables above. Modes 0 and 2 take the same array as input, and the host's
  // own getter confirms the stored width.
  for (uint8_t mode : {0, 2}) {
    EXPECT_EQ(track(mode, 7, values), 0);
    EXPECT_EQ(Value(7, "Width"), "250");
  }
  // An unknown handle: 1, and the caller's variables stay.
  EXPECT_EQ(track(1, 99, values), 1);
  EXPECT_EQ(width, 250);
  EXPECT_EQ(Fn<decltype(&PcbApi_GetObjectIdFromObjectHandle)>("PcbApi_GetObjectIdFromObjectHandle")(99), 0);
}

TEST_F(Vesker, PadLayersMembersAndReferences) {
  int32_t xs = 0, ys = 0;
  auto size = Fn<decltype(&PcbApi_QueryPadOrViaSizeOnLayer)>("PcbApi_QueryPadOrViaSizeOnLayer");
  ASSERT_EQ(size(11, 1, &xs, &ys), 0);
  EXPECT_EQ(xs, 600);
  EXPECT_EQ(ys, 200);
  EXPECT_EQ(size(11, 83, &xs, &ys), 1);
  // A null output: 1, like the other exports.
  EXPECT_EQ(size(11, 1, &xs, nullptr), 1);
  EXPECT_EQ(size(11, 1, nullptr, &ys), 1);
  EXPECT_EQ(Fn<decltype(&PcbApi_QueryPadOrViaShapeOnLayer)>("PcbApi_QueryPadOrViaShapeOnLayer")(11, 1, nullptr), 1);
  EXPECT_EQ(Fn<decltype(&PcbApi_QueryPadCornerRadiusOnLayer)>("PcbApi_QueryPadCornerRadiusOnLayer")(11, 1, nullptr), 1);
  EXPECT_EQ(Fn<decltype(&PcbApi_QueryPadCRPercentageOnLayer)>("PcbApi_QueryPadCRPercentageOnLayer")(11, 1, nullptr), 1);
  ASSERT_EQ(Fn<decltype(&PcbApi_SetPadSizeOnLayer)>("PcbApi_SetPadSizeOnLayer")(11, 1, 700, 300), 0);
  // The new sizes 700 and 300 show up right after the layer number.
  EXPECT_EQ(Value(11, "L1"), "1,700,300,30,50");

  auto member = Fn<decltype(&PcbApi_GetMemberFromClassAt)>("PcbApi_GetMemberFromClassAt");
  TPcbShortText name;
  ASSERT_EQ(member(13, 1, &name), 0);
  // The text is taken by its length, so the check does not rely on a terminator.
  EXPECT_EQ(std::string(name.Chars, name.Length), "VCC");
  EXPECT_EQ(member(13, 2, &name), 1);

  auto at = Fn<decltype(&PcbApi_References_At)>("PcbApi_References_At");
  int32_t r[4] = {};
  ASSERT_EQ(at(1, 14, 199, &r[0], &r[1], &r[2], &r[3]), 0);
  EXPECT_EQ(r[3], 8);
  // An index beyond the stored references gives 1, as an unknown handle does.
  EXPECT_EQ(at(1, 14, 250, &r[0], &r[1], &r[2], &r[3]), 1);
}

}  // namespace
