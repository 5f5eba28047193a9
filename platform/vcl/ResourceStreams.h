#pragma once
// Reading a module's embedded resources as a stream.
#include <cstdint>
#include <string>
#include "Classes.h"
#include "WinResources.h"

class EResNotFound : public Exception {
  using Exception::Exception;
};

// The module this copy of the class library is linked into: each deliverable
// finds its own resources through it.
HMODULE HInstance();

// A read-only view of one resource's bytes; they stay in the module.
class TResourceStream : public TStream {
public:
  // EResNotFound "Resource NAME not found" when the module has no such resource.
  TResourceStream(HMODULE instance, const std::string& name, const char* type);
  TResourceStream(HMODULE instance, WORD id, const char* type);
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;  // EStreamError: read-only
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  const uint8_t* Memory() const { return data_; }

private:
  void Open(HMODULE instance, const char* name, const std::string& shownName, const char* type);
  const uint8_t* data_ = nullptr;
  int64_t size_ = 0, pos_ = 0;
};
