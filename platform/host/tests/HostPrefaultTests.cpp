// The loader's audit module: the written data of a library it hears of is in
// place, its contents as in the file; what is not a library's header is left alone.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>
#include "PagePresence.h"

namespace {
using TObjOpen = unsigned int (*)(link_map*, Lmid_t, uintptr_t*);

// A copy of the probe of its own for each use: a library loaded once stays
// as the first use left it.
void* OpenProbeCopy() {
  static int copies = 0;
  const std::filesystem::path copy =
      std::filesystem::temp_directory_path() /
      ("prefault_probe_" + std::to_string(getpid()) + "_" + std::to_string(++copies) + ".so");
  std::filesystem::copy_file(PREFAULT_PROBE_PATH, copy, std::filesystem::copy_options::overwrite_existing);
  void* probe = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  std::filesystem::remove(copy);
  return probe;
}

TObjOpen ObjOpen() {
  void* module = dlopen(PREFAULT_PATH, RTLD_NOW | RTLD_LOCAL);
  return module ? reinterpret_cast<TObjOpen>(dlsym(module, "la_objopen")) : nullptr;
}
}  // namespace

TEST(HostPrefault, ALibraryHeardOfHasItsDataInPlaceAsTheFileHoldsIt) {
  if (!KernelPopulates()) GTEST_SKIP() << "the kernel does not put pages in place on request";
  void* probe = OpenProbeCopy();
  ASSERT_NE(probe, nullptr) << dlerror();
  auto* data = static_cast<int*>(dlsym(probe, "PrefaultProbeData"));
  ASSERT_NE(data, nullptr);
  // The array's inner pages: nothing of the loader's own shares them.
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(data + 16384) & ~(kPage - 1);
  ASSERT_GE(end - begin, 8 * kPage);
  ASSERT_EQ(CopiedPages(begin, end), 0);
  TObjOpen objOpen = ObjOpen();
  ASSERT_NE(objOpen, nullptr) << dlerror();
  link_map* map = nullptr;
  ASSERT_EQ(dlinfo(probe, RTLD_DI_LINKMAP, &map), 0);
  uintptr_t cookie = 0;
  EXPECT_EQ(objOpen(map, LM_ID_BASE, &cookie), 0u);  // no bindings to hear of
  EXPECT_EQ(CopiedPages(begin, end), int((end - begin) / kPage));
  EXPECT_EQ(data[0], 7);
  EXPECT_EQ(data[16383], 0);
}

TEST(HostPrefault, WhatIsNotALibrarysHeaderIsLeftAlone) {
  TObjOpen objOpen = ObjOpen();
  ASSERT_NE(objOpen, nullptr) << dlerror();
  // A page of zeros, a page that is not mapped, and a real header whose
  // dynamic segment is not the one given.
  void* zeros = mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  void* gone = mmap(nullptr, kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(zeros, MAP_FAILED);
  ASSERT_NE(gone, MAP_FAILED);
  munmap(gone, kPage);
  link_map* probeMap = nullptr;
  void* probe = OpenProbeCopy();
  ASSERT_NE(probe, nullptr) << dlerror();
  ASSERT_EQ(dlinfo(probe, RTLD_DI_LINKMAP, &probeMap), 0);
  int dynamic = 0;
  const std::vector<ElfW(Addr)> addresses = {reinterpret_cast<ElfW(Addr)>(zeros), reinterpret_cast<ElfW(Addr)>(gone),
                                             probeMap->l_addr};
  for (ElfW(Addr) address : addresses) {
    link_map map{};
    map.l_addr = address;
    map.l_ld = reinterpret_cast<ElfW(Dyn)*>(&dynamic);
    uintptr_t cookie = 0;
    EXPECT_EQ(objOpen(&map, LM_ID_BASE, &cookie), 0u);
  }
  auto* data = static_cast<int*>(dlsym(probe, "PrefaultProbeData"));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(data + 16384) & ~(kPage - 1);
  EXPECT_EQ(CopiedPages(begin, end), 0) << "copied through a header taken for another object's";
  munmap(zeros, kPage);
}
