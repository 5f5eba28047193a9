// libhost_prefault.so: the loader's audit module that halvard names in its
// dynamic section. The loader tells it of every library it maps, before it
// relocates that library; the module then has the kernel copy the library's
// written data pages in one call. Relocation writes nearly every page of a
// module's vtables and tables, and each first write was a fault of its own
// (a hundred and more for the engine and the front end, the costliest faults
// of a batch run). It changes no byte: the pages get the file's contents
// either way, only sooner and at once.
//
// Built without the C library: an audit module lives in a namespace of its
// own, where a dependency would be loaded a second time.
#include <elf.h>
#include <link.h>
#include <sys/syscall.h>
#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; an older kernel refuses it and the faults come as before
#endif

namespace {
constexpr uintptr_t kPage = 4096;

long Madvise(uintptr_t start, uintptr_t length, long advice) {
  long result;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(long(SYS_madvise)), "D"(start), "S"(length), "d"(advice)
                   : "rcx", "r11", "memory");
  return result;
}

long Mapped(uintptr_t page) {
  unsigned char resident;
  long result;
  __asm__ volatile("syscall"
                   : "=a"(result)
                   : "a"(long(SYS_mincore)), "D"(page), "S"(kPage), "d"(&resident)
                   : "rcx", "r11", "memory");
  return result == 0;
}

// The object's own program headers, or null: only an object mapped from its
// first byte has its file header at its load address (every library, and
// halvard itself), and the header is taken as the object's only when its
// dynamic segment is the one the loader has for the object.
const ElfW(Phdr) * Segments(const link_map& map, int& count) {
  if (map.l_addr == 0 || map.l_addr % kPage != 0 || !Mapped(map.l_addr)) return nullptr;
  const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(map.l_addr);
  const unsigned char* id = header->e_ident;
  if (id[EI_MAG0] != ELFMAG0 || id[EI_MAG1] != ELFMAG1 || id[EI_MAG2] != ELFMAG2 || id[EI_MAG3] != ELFMAG3 ||
      id[EI_CLASS] != ELFCLASS64 || header->e_phentsize != sizeof(ElfW(Phdr)) ||
      header->e_phoff + header->e_phnum * sizeof(ElfW(Phdr)) > kPage)
    return nullptr;
  const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(map.l_addr + header->e_phoff);
  for (int i = 0; i < header->e_phnum; ++i)
    if (segments[i].p_type == PT_DYNAMIC) {
      if (map.l_addr + segments[i].p_vaddr != reinterpret_cast<uintptr_t>(map.l_ld)) return nullptr;
      count = header->e_phnum;
      return segments;
    }
  return nullptr;
}
}  // namespace

extern "C" {
__attribute__((visibility("default"))) unsigned int la_version(unsigned int version) {
  return version < LAV_CURRENT ? version : LAV_CURRENT;
}

// The written part of the file's data is populated, not the zeroed part
// after it.
__attribute__((visibility("default"))) unsigned int la_objopen(link_map* map, Lmid_t, uintptr_t*) {
  int count = 0;
  const ElfW(Phdr)* segments = map ? Segments(*map, count) : nullptr;
  for (int i = 0; i < count; ++i) {
    const ElfW(Phdr)& s = segments[i];
    if (s.p_type != PT_LOAD || !(s.p_flags & PF_W) || s.p_filesz == 0) continue;
    const uintptr_t begin = (map->l_addr + s.p_vaddr) & ~(kPage - 1);
    const uintptr_t end = (map->l_addr + s.p_vaddr + s.p_filesz + kPage - 1) & ~(kPage - 1);
    Madvise(begin, end - begin, MADV_POPULATE_WRITE);
  }
  return 0;  // no symbol bindings to hear of
}
}
