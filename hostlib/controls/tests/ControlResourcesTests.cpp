#include <gtest/gtest.h>
#include <dlfcn.h>
#include "Graphics.h"
#include "ResourceStreams.h"

// The library's own artwork reaches every module that links it: this
// program and a shared library, each through its own handle.
TEST(ControlResources, FoundThroughEachLinkingModulesOwnHandle) {
  TBitmap top, key;
  top.LoadFromResourceName(HInstance(), "WIZARD_TOPBACK");
  key.LoadFromResourceName(HInstance(), "WIZARD_KEYLINE");
  EXPECT_EQ(top.Width(), 17);
  EXPECT_EQ(top.Height(), 74);
  EXPECT_EQ(top.Canvas()->Pixels(0, 73), RGB(223, 223, 223));
  EXPECT_EQ(key.Height(), 1);

  void* probe = dlopen(CONTROLS_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(probe, nullptr) << dlerror();
  auto module = reinterpret_cast<HMODULE (*)()>(dlsym(probe, "ControlsProbeModule"));
  auto width = reinterpret_cast<int (*)(const char*)>(dlsym(probe, "ControlsProbeBitmapWidth"));
  ASSERT_TRUE(module && width);
  EXPECT_NE(module(), HInstance());
  EXPECT_EQ(width("WIZARD_TOPBACK"), 17);
  EXPECT_EQ(width("NO_SUCH_BITMAP"), -1);
  // The probe's table is its own: this program's test glyph is not in it.
  EXPECT_EQ(FindResourceA(module(), "TESTGLYPH", RT_RCDATA), HRSRC(0));
  EXPECT_NE(FindResourceA(HInstance(), "TESTGLYPH", RT_RCDATA), HRSRC(0));
  dlclose(probe);
}
