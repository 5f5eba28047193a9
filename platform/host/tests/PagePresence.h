#pragma once
// What the page map says of a process's own pages, for the tests of memory
// put in place ahead of use.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstdint>

namespace {
constexpr uintptr_t kPage = 4096;

// How many of the pages in [begin, end) are the process's own copies: in
// place (the page map's bit 63) and no longer the file's page (bit 61). A
// page read, or mapped beside one read, is in place as the file's.
int CopiedPages(uintptr_t begin, uintptr_t end) {
  const int fd = open("/proc/self/pagemap", O_RDONLY);
  if (fd < 0) return -1;
  int present = 0;
  for (uintptr_t page = begin; page < end; page += kPage) {
    uint64_t entry = 0;
    if (pread(fd, &entry, sizeof entry, off_t(page / kPage * sizeof entry)) != sizeof entry) present = -1000;
    present += ((entry >> 63) & 1) && !((entry >> 61) & 1);
  }
  close(fd);
  return present;
}

// Whether the kernel puts pages in place on request (older kernels refuse
// the advice, and the code under test then leaves the pages to their faults).
bool KernelPopulates() {
#ifdef MADV_POPULATE_WRITE
  void* page = mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return false;
  const bool done = madvise(page, kPage, MADV_POPULATE_WRITE) == 0;
  munmap(page, kPage);
  return done;
#else
  return false;
#endif
}
}  // namespace
