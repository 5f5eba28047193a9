#pragma once
// Compression streams over another stream: zlib's stream format (deflate with
// its two-byte header and Adler-32 trailer).
#include <array>
#include <cstdint>
#include <memory>
#include "Classes.h"

class EZlibError : public EStreamError {
  using EStreamError::EStreamError;
};
class ECompressionError : public EZlibError {
  using EZlibError::EZlibError;
};
class EDecompressionError : public EZlibError {
  using EZlibError::EZlibError;
};

enum class TCompressionLevel { clNone, clFastest, clDefault, clMax };

// Write-only: what is written reaches the destination compressed; the stream
// is finished (and flushed) when it is destroyed.
class TCompressionStream : public TStream {
public:
  TCompressionStream(TCompressionLevel level, TStream& dest);
  ~TCompressionStream() override;
  int64_t Read(void* buffer, int64_t count) override;  // ECompressionError
  int64_t Write(const void* buffer, int64_t count) override;
  // Only the position query is answered: the bytes taken so far.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

private:
  struct TState;
  void Drain(int flush);
  TStream& dest_;
  std::unique_ptr<TState> z_;
  std::array<uint8_t, 16384> buffer_{};
};

// Read-only: reads expand what the source holds. At the end of the zlib
// stream reads answer 0; on destruction the source is set back to just after
// it, so what follows there can be read on.
class TDecompressionStream : public TStream {
public:
  explicit TDecompressionStream(TStream& source);
  ~TDecompressionStream() override;
  int64_t Read(void* buffer, int64_t count) override;  // EDecompressionError for damaged data
  int64_t Write(const void* buffer, int64_t count) override;  // EDecompressionError
  // Forward seeks from the current position (by reading); the position query.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

private:
  struct TState;
  TStream& source_;
  std::unique_ptr<TState> z_;
  std::array<uint8_t, 16384> buffer_{};
};
