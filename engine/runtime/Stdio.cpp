/*
 * Wraps C streams in small heap records that callers hold by pointer from FileOpen until
 * FileClose. Reading by line goes through FileGetChar, so both ways of reading treat carriage
 * returns alike.
 */
#include "runtime/Stdio.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "runtime/EngineUtils.h"

struct TEngineFile {
  std::FILE* Handle = nullptr;
};

TEngineFile* FileOpen(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  const char* how = nullptr;
  // Every accepted mode maps to a binary one, so the C library translates no line ends; any other
  // mode opens nothing.
  if (CiEqual(mode, "r") || CiEqual(mode, "rb")) how = "rb";
  else if (CiEqual(mode, "w") || CiEqual(mode, "wb")) how = "wb";
  else if (CiEqual(mode, "a") || CiEqual(mode, "ab")) how = "ab";
  if (!how) return nullptr;
  std::FILE* handle = std::fopen(name, how);
  if (!handle) return nullptr;
  // The record lives outside the engine heap: a file may outlive a run.
  auto file = std::make_unique<TEngineFile>();
  file->Handle = handle;
  // The caller owns the record from here and must hand it to FileClose once.
  return file.release();
}

int FileClose(TEngineFile* file) {
  if (file) {
    std::unique_ptr<TEngineFile> owned(file);
    std::fclose(owned->Handle);
  }
  return 0;
}

void FileRewind(TEngineFile* file) {
  if (file) std::rewind(file->Handle);
}

int FileGetChar(TEngineFile* file) {
  if (!file) return -1;
  int c = std::fgetc(file->Handle);
  // A carriage return gives way to the character after it, so CR LF reads as LF.
  if (c == '\r') c = std::fgetc(file->Handle);
  return c == EOF ? -1 : c;
}

char* FileGets(char* buffer, int n, TEngineFile* file) {
  if (!buffer || n <= 0 || !file) return nullptr;
  int count = 0;
  // One place stays free for the terminator: n of 16 reads at most 15 characters, and a longer
  // line continues in the next call.
  while (count < n - 1) {
    int c = FileGetChar(file);
    if (c < 0) break;
    buffer[count++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[count] = '\0';
  return count == 0 ? nullptr : buffer;
}

int FilePuts(TEngineFile* file, const char* text) {
  if (!file || !text) return -1;
  std::size_t n = std::strlen(text);
  if (n == 0) return -1;
  std::size_t written = std::fwrite(text, 1, n, file->Handle);
  return written == 0 ? -1 : static_cast<int>(written);
}
