// A small run's heap: grown at once and in place before the run takes it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include "HostHeap.h"
#include "PagePresence.h"

namespace {
uintptr_t HeapEnd() { return reinterpret_cast<uintptr_t>(sbrk(0)); }

// How far the heap grew, and how much of the growth is in place.
struct TGrowth {
  uintptr_t Bytes;
  int Pages, InPlace;
};
TGrowth Measure(uintptr_t before, uintptr_t after) {
  return {after - before, int((after - before) / kPage), CopiedPages(before, after)};
}
}  // namespace

// In a child each: the heap's settings hold for the rest of the process.
TEST(HostHeap, ASmallRunsHeapGrowsByThreeQuartersOfAMegabyteAtOnceAllInPlace) {
  if (!KernelPopulates()) GTEST_SKIP() << "the kernel does not put pages in place on request";
  EXPECT_EXIT(
      {
        const uintptr_t before = HeapEnd();
        PopulateHeapStart();
        const TGrowth g = Measure(before, HeapEnd());
        _exit(g.Bytes >= (768u << 10) && g.InPlace == g.Pages ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Without it, the heap's growth is only mapped: its pages come in as they are written.
  EXPECT_EXIT(
      {
        const uintptr_t before = HeapEnd();
        while (HeapEnd() == before) (void)!std::malloc(64 << 10);
        const TGrowth g = Measure(before, HeapEnd());
        _exit(g.InPlace < g.Pages / 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
