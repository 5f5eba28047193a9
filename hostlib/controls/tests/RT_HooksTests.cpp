/*
 * Tests helpers for message windows, monitors, form bounds, code patching and clip regions by
 * their real effect: messages are sent, registry values written and machine code overwritten, then
 * the outcome is read back. Within a test the steps build on each other, and the last ones undo
 * what would outlast it, such as the registry key, the patched routine and the replaced writer.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <cstring>
#include <memory>
#include "ControlsTestSupport.h"
#include "Registry.h"
#include "RT_Hooks.h"
#include "WinMessages.h"
#include "WinWindows.h"

namespace rt_hooks_tests {
TEST(MessageWindow, TheHandlerAnswersWhatItTakesAndTheDefaultProcedureTheRest) {
  TCustomWndProcObject window;
  ASSERT_TRUE(IsWindow(window.Handle()));
  std::vector<UINT> seen;
  // Gets each message before the default procedure does, which answers only when handled stays
  // false. For WM_USER + 1 with WParam 3 the result is 42 + 3 = 45.
  window.OnMessage = [&](TMessage& m, bool& handled) {
    EXPECT_FALSE(handled);
    seen.push_back(m.Msg);
    if (m.Msg == WM_USER + 1) {
      m.Result = 42 + LRESULT(m.WParam);
      handled = true;
    }
  };
  EXPECT_EQ(SendMessageA(window.Handle(), WM_USER + 1, 3, 0), 45);
  EXPECT_EQ(SendMessageA(window.Handle(), WM_USER + 2, 3, 0), DefWindowProcA(window.Handle(), WM_USER + 2, 3, 0));
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  HWND handle = window.Handle();
  {
    TCustomWndProcObject other;
    EXPECT_NE(other.Handle(), handle);
    EXPECT_EQ(SendMessageA(other.Handle(), WM_USER + 1, 0, 0), 0);  // no handler: the default answer
  }
}

TEST(MonitorInfo, APointOutsideEveryMonitorGivesTheNearestOne) {
  MONITORINFO inside{}, outside{};
  GetMonitorInfoAtPoint(Point(10, 10), inside);
  GetMonitorInfoAtPoint(Point(-50000, 90000), outside);
  // Both records start zeroed, so the 40 was filled in by the call: 4 bytes of size, two
  // rectangles of 16 and 4 of flags.
  EXPECT_EQ(inside.cbSize, 40u);
  EXPECT_EQ(outside.cbSize, 40u);
  EXPECT_GT(outside.rcMonitor.right - outside.rcMonitor.left, 0);
  EXPECT_EQ(std::memcmp(&inside, &outside, sizeof inside), 0);
}

class TBoundsProbeForm : public TForm {
public:
  using TForm::TForm;
};

TEST(FormBounds, StoredSizeAndPositionComeBackAsAskedForAndMissingValuesKeepTheForms) {
  const std::string key = GetFormsSettingsKey() + "\\TBoundsProbeForm";
  TRegistry registry;
  // Clears what a run broken off earlier may have left, because the first load has to find
  // nothing.
  registry.DeleteKey(key);
  std::unique_ptr<TBoundsProbeForm> form(new TBoundsProbeForm(nullptr));
  form->SetBounds(10, 20, 300, 200);
  LoadFormBounds(form.get(), true, true);  // nothing stored yet
  EXPECT_EQ(form->BoundsRect().left, 10);
  EXPECT_EQ(form->Width(), 300);
  SaveFormBounds(form.get(), true, true);
  ASSERT_TRUE(registry.OpenKeyReadOnly(key));
  EXPECT_EQ(registry.ReadInteger("Width"), 300);
  EXPECT_EQ(registry.ReadInteger("Top"), 20);
  registry.CloseKey();

  // The registry holds 10, 20 and 300 by 200, and the form stands at 50, 60 and 120 by 90 before
  // each load, so every expected rectangle shows which half came from where.
  struct {
    bool size, position;
    TRect expected;
  } loads[] = {
      {true, false, Bounds(50, 60, 300, 200)},
      {false, true, Bounds(10, 20, 120, 90)},
      {true, true, Bounds(10, 20, 300, 200)},
      {false, false, Bounds(50, 60, 120, 90)},
  };
  for (auto& l : loads) {
    form->SetBounds(50, 60, 120, 90);
    LoadFormBounds(form.get(), l.size, l.position);
    const TRect got = form->BoundsRect();
    EXPECT_EQ(std::memcmp(&got, &l.expected, sizeof got), 0)
        << "size " << l.size << " position " << l.position << ": " << got.left << "," << got.top << " "
        << form->Width() << "x" << form->Height();
  }
  // Saving only the position leaves the stored size alone.
  form->SetBounds(1, 2, 3, 4);
  SaveFormBounds(form.get(), false, true);
  ASSERT_TRUE(registry.OpenKeyReadOnly(key));
  EXPECT_EQ(registry.ReadInteger("Left"), 1);
  EXPECT_EQ(registry.ReadInteger("Width"), 300);
  registry.CloseKey();
  registry.DeleteKey(key);
}

// Big enough for the jump whatever the compiler makes of them.
volatile int gSink = 0;
__attribute__((noinline)) int PatchedRoutine(int x) {
  gSink = gSink + x;
  gSink = gSink * 3;
  return x * 2 + 1;
}
__attribute__((noinline)) int ReplacementRoutine(int x) {
  gSink = gSink - x;
  return x * 100;
}
// Volatile, so the compiler has to call through the address each time and can't work the result
// out beforehand, which would hide the patch.
int (*volatile gCall)(int) = PatchedRoutine;

TEST(CodeHooks, AHookedRoutineRunsTheReplacementUntilTheHookIsRemoved) {
  TCodeHook hook;
  ASSERT_EQ(gCall(5), 11);
  ASSERT_TRUE(InstallCodeHook(reinterpret_cast<void*>(&PatchedRoutine), reinterpret_cast<void*>(&ReplacementRoutine),
                              hook));
  EXPECT_EQ(hook.Address, reinterpret_cast<void*>(&PatchedRoutine));
  EXPECT_EQ(gCall(5), 500);
  RemoveCodeHook(hook);
  EXPECT_EQ(gCall(5), 11);
  RemoveCodeHook(hook);  // again: the same bytes once more
  EXPECT_EQ(gCall(6), 13);
}

// A page of writable memory stands for code: what lands in it can be read.
struct TCodePage {
  BYTE* bytes = static_cast<BYTE*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  TCodePage() { std::memset(bytes, 0x90, 4096); }
  ~TCodePage() { munmap(bytes, 4096); }
};

size_t gShortWrites = 0;
// Acts out a write that breaks off: of five bytes two land and the call reports failure. Other
// sizes are written in full.
BOOL WriteTwoBytesOfFive(HANDLE process, void* address, const void* data, size_t size, size_t* written) {
  if (size == 5) {
    ++gShortWrites;
    WriteProcessMemory(process, address, data, 2, written);
    return 0;
  }
  return WriteProcessMemory(process, address, data, size, written);
}

TEST(CodeHooks, FarReplacementsAndShortWritesLeaveTheCodeAsItWas) {
  TCodePage page;
  BYTE* target = page.bytes + 100;
  const BYTE before[5] = {0x55, 0x48, 0x89, 0xE5, 0xC3};
  std::memcpy(target, before, 5);

  TCodeHook hook;
  // 8 GiB away, beyond the 2 GiB either way that a jump with a 32-bit displacement can span.
  void* far = reinterpret_cast<void*>(uintptr_t(target) + (uintptr_t(1) << 33));
  EXPECT_FALSE(InstallCodeHook(target, far, hook));
  EXPECT_EQ(hook.Address, nullptr);
  EXPECT_EQ(std::memcmp(target, before, 5), 0);

  ASSERT_TRUE(InstallCodeHook(target, target + 1000, hook));
  // The displacement counts from the end of the five-byte jump, so it is 995, or 0x3E3.
  const BYTE jump[5] = {0xE9, 0xE3, 0x03, 0x00, 0x00};  // 1000 - 5, little-endian
  EXPECT_EQ(std::memcmp(target, jump, 5), 0);
  RemoveCodeHook(hook);
  EXPECT_EQ(std::memcmp(target, before, 5), 0);

  TProcessMemoryWriter old = SetCodeHookWriter(WriteTwoBytesOfFive);
  EXPECT_FALSE(InstallCodeHook(target, target + 1000, hook));
  SetCodeHookWriter(old);
  // Exactly one write of five bytes came through the writer, so the two bytes that landed were not
  // put back by a second one.
  EXPECT_EQ(gShortWrites, 1u);
  EXPECT_EQ(hook.Address, nullptr);
  EXPECT_EQ(std::memcmp(target, before, 5), 0);
}

TEST(ClipRegions, SavedClipsComeBackAndADcWithoutOneIsLeftWithout) {
  std::unique_ptr<TBitmap> b(controls_test::NewBitmap(40, 40));
  HDC dc = b->Canvas()->Handle();
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  // Here inside is the point that must stay visible and outside the one that must not; excluding
  // the rectangle swaps the two.
  struct {
    bool exclude;
    POINT inside, outside;
  } cases[] = {{false, {15, 15}, {5, 5}}, {true, {5, 5}, {15, 15}}};
  for (auto& c : cases) {
    HRGN saved = 0;
    ASSERT_EQ(GetClipRgn(dc, probe), 0);
    SaveAndClipRegion(dc, Rect(10, 10, 20, 20), saved, c.exclude);
    // Zero records that there was no clip, and restoring it must remove the clip again instead of
    // leaving an empty one.
    EXPECT_EQ(saved, HRGN(0));
    EXPECT_TRUE(PtVisible(dc, c.inside.x, c.inside.y));
    EXPECT_FALSE(PtVisible(dc, c.outside.x, c.outside.y));
    RestoreClipRegion(dc, saved);
    EXPECT_EQ(GetClipRgn(dc, probe), 0);
  }
  // A clip of its own is narrowed, then comes back whole.
  IntersectClipRect(dc, 0, 0, 30, 30);
  HRGN saved = 0;
  SaveAndClipRegion(dc, Rect(10, 10, 20, 20), saved, false);
  EXPECT_NE(saved, HRGN(0));
  // The point lies in the first clip, which reaches to 30, but not in its overlap with the
  // rectangle from 10 to 20, so it is hidden until the restore.
  EXPECT_FALSE(PtVisible(dc, 25, 25));
  RestoreClipRegion(dc, saved);
  RECT box{};
  ASSERT_EQ(GetClipRgn(dc, probe), 1);
  GetRgnBox(probe, &box);
  EXPECT_EQ(box.right, 30);
  EXPECT_TRUE(PtVisible(dc, 25, 25));
  SelectClipRgn(dc, 0);
  DeleteObject(probe);
}
}  // namespace rt_hooks_tests
