/*
 * Serves a module's embedded resource as a read-only stream. Both constructors go through Open,
 * which points the stream at the bytes in place; Read and Seek then just move a position over
 * them.
 */
#include "ResourceStreams.h"
#include <cstring>

HMODULE HInstance() {
  // A static's address lies inside the module this code is linked into, which is how the lookup
  // finds the right one.
  static const char anchor = 0;
  return ModuleOfAddress(&anchor);
}

TResourceStream::TResourceStream(HMODULE instance, const std::string& name, const char* type) {
  Open(instance, name.c_str(), name, type);
}

TResourceStream::TResourceStream(HMODULE instance, WORD id, const char* type) {
  Open(instance, MAKEINTRESOURCEA(id), Format("#%u", unsigned(id)), type);
}

void TResourceStream::Open(HMODULE instance, const char* name, const std::string& shownName, const char* type) {
  HRSRC r = FindResourceA(instance, name, type);
  if (!r) throw EResNotFound(Format("Resource %s not found", shownName.c_str()));
  data_ = static_cast<const uint8_t*>(LockResource(LoadResource(instance, r)));
  size_ = SizeofResource(instance, r);
}

int64_t TResourceStream::Read(void* buffer, int64_t count) {
  // With size 10 and position 8 a request for 5 copies 2 bytes; at the end or past it the result
  // is 0 and the buffer stays untouched.
  int64_t n = count < size_ - pos_ ? count : size_ - pos_;
  if (n <= 0) return 0;
  std::memcpy(buffer, data_ + pos_, size_t(n));
  pos_ += n;
  return n;
}

int64_t TResourceStream::Write(const void*, int64_t) {
  throw EStreamError("Can't write to a read-only resource stream");
}

int64_t TResourceStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? pos_ : size_;
  pos_ = base + offset;
  return pos_;
}
