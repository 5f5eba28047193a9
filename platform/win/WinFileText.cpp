/*
 * Reads a whole file into a string, piece by piece.
 */
#include "WinFileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool ReadFileText(const std::string& path, std::string& text) {
  text.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // The size only saves reallocations; the reads decide the length.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) text.reserve(size_t(st.st_size));
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal is tried again.
    if (n > 0) text.append(buffer, size_t(n));
    else if (n == 0 || errno != EINTR) break;
  }
  close(fd);
  return true;
}
