/*
 * Wraps zlib's deflate and inflate as streams over another stream, with a fixed buffer between the
 * two. Written data is compressed by Drain and passed on at once as far as deflate gives output,
 * and the destructor writes the rest. Reading refills the buffer from the source as inflate uses
 * it up. Both directions run forward only, and their positions count uncompressed bytes.
 */
#include "ZLibStreams.h"
#include <zlib.h>
#include <algorithm>

struct TCompressionStream::TState {
  // Zeroed before the init call, so zlib finds null allocators and uses its own.
  z_stream s{};
  int64_t taken = 0;
};
struct TDecompressionStream::TState {
  z_stream s{};
  int64_t produced = 0;
  bool ended = false;
};

namespace {
int ZLevel(TCompressionLevel level) {
  switch (level) {
    case TCompressionLevel::clNone: return Z_NO_COMPRESSION;
    case TCompressionLevel::clFastest: return Z_BEST_SPEED;
    case TCompressionLevel::clDefault: return Z_DEFAULT_COMPRESSION;
    default: return Z_BEST_COMPRESSION;
  }
}
std::string ZMessage(const z_stream& s, int code) {
  return s.msg ? s.msg : code == Z_BUF_ERROR ? "buffer error" : code == Z_MEM_ERROR ? "insufficient memory" : "error";
}
}  // namespace

TCompressionStream::TCompressionStream(TCompressionLevel level, TStream& dest)
    : dest_(dest), z_(std::make_unique<TState>()) {
  const int code = deflateInit(&z_->s, ZLevel(level));
  if (code != Z_OK) throw ECompressionError(ZMessage(z_->s, code));
}

TCompressionStream::~TCompressionStream() {
  // A destructor cannot report a failed write: the destination's own error
  // surfaces when its reader finds the stream short.
  try {
    // Writes what deflate still holds and the stream's trailer, so the destination must outlive
    // this object and is complete only after it is gone. An exception is held here so that
    // deflateEnd still runs.
    Drain(Z_FINISH);
  } catch (...) {
  }
  deflateEnd(&z_->s);
}

void TCompressionStream::Drain(int flush) {
  int code;
  do {
    z_->s.next_out = buffer_.data();
    z_->s.avail_out = uInt(buffer_.size());
    code = deflate(&z_->s, flush);
    if (code == Z_STREAM_ERROR) throw ECompressionError(ZMessage(z_->s, code));
    // A full buffer means more output may be waiting, so the loop goes on. Finishing also needs
    // Z_STREAM_END. Z_BUF_ERROR is let through, as it only says that an extra round found nothing
    // to do.
    dest_.WriteBuffer(buffer_.data(), int64_t(buffer_.size() - z_->s.avail_out));
  } while (z_->s.avail_out == 0 || (flush == Z_FINISH && code != Z_STREAM_END));
}

int64_t TCompressionStream::Read(void*, int64_t) { throw ECompressionError("Invalid stream operation"); }

int64_t TCompressionStream::Write(const void* buffer, int64_t count) {
  auto* at = static_cast<const uint8_t*>(buffer);
  for (int64_t left = count; left > 0;) {
    // zlib counts input in a uInt, so large blocks go in pieces of at most 1 GiB: 3 GiB takes
    // three rounds.
    const uInt n = uInt(std::min<int64_t>(left, 1 << 30));
    z_->s.next_in = const_cast<Bytef*>(at);
    z_->s.avail_in = n;
    Drain(Z_NO_FLUSH);
    at += n, left -= n;
  }
  z_->taken += count;
  return count;
}

int64_t TCompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  // Only the question for the current position is answered, with the bytes written so far.
  if (offset == 0 && origin == soCurrent) return z_->taken;
  throw ECompressionError("Invalid stream operation");
}

TDecompressionStream::TDecompressionStream(TStream& source) : source_(source), z_(std::make_unique<TState>()) {
  const int code = inflateInit(&z_->s);
  if (code != Z_OK) throw EDecompressionError(ZMessage(z_->s, code));
}

TDecompressionStream::~TDecompressionStream() {
  // The source was read ahead by a buffer: give back what inflate left.
  if (z_->s.avail_in) {
    // A source that cannot seek back must not let an exception out of the destructor or keep
    // inflateEnd from running.
    try {
      source_.Seek(-int64_t(z_->s.avail_in), soCurrent);
    } catch (...) {
    }
  }
  inflateEnd(&z_->s);
}

// Fills the caller's buffer until it is full, the compressed data ends or the source runs dry. One
// call gives at most 1 GiB, and after the end each call gives 0.
int64_t TDecompressionStream::Read(void* buffer, int64_t count) {
  z_->s.next_out = static_cast<Bytef*>(buffer);
  z_->s.avail_out = uInt(std::min<int64_t>(count, 1 << 30));
  const uInt wanted = z_->s.avail_out;
  while (z_->s.avail_out && !z_->ended) {
    // Refills only when the last input is used up, since input left by one call serves the next.
    if (!z_->s.avail_in) {
      const int64_t got = source_.Read(buffer_.data(), int64_t(buffer_.size()));
      if (got <= 0) break;  // a short source: the caller sees a short read
      z_->s.next_in = buffer_.data();
      z_->s.avail_in = uInt(got);
    }
    const int code = inflate(&z_->s, Z_NO_FLUSH);
    if (code == Z_STREAM_END) z_->ended = true;
    else if (code != Z_OK) throw EDecompressionError(ZMessage(z_->s, code));
  }
  const int64_t done = int64_t(wanted - z_->s.avail_out);
  z_->produced += done;
  return done;
}

int64_t TDecompressionStream::Write(const void*, int64_t) { throw EDecompressionError("Invalid stream operation"); }

int64_t TDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  // Seeking from the end maps to -1, which lies below any position and so is refused like a step
  // back.
  const int64_t target = origin == soBeginning ? offset : origin == soCurrent ? z_->produced + offset : -1;
  if (target < z_->produced) throw EDecompressionError("Invalid stream operation");
  uint8_t skip[4096];
  // Moves forward by unpacking and discarding: from 100 to 5000 it reads 4096 and then 804 bytes.
  // If the data ends early, the position returned is short of the target.
  while (z_->produced < target)
    if (Read(skip, std::min<int64_t>(target - z_->produced, sizeof skip)) == 0) break;
  return z_->produced;
}
