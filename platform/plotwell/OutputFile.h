#pragma once
// A result file written to a temporary file beside its final name and moved
// over it when complete: a reader never sees half a file, and a write that
// fails leaves the earlier file as it was.
#include <sys/types.h>

#include <cstdio>
#include <string>

class TOutputFile {
public:
  // Creates the temporary file exclusively in the folder of path.
  explicit TOutputFile(std::string path);
  // Removes the temporary file unless it was committed.
  ~TOutputFile();
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  // Null when the temporary file could not be made (Error() says why).
  std::FILE* Stream() const { return stream_; }
  // Hands what the stream holds to the file; once a good part of it is
  // there, the disk starts writing it in the background, so that Commit
  // waits for the last part of a large file only. A writer on a thread of
  // its own passes wait: it waits for that part itself, and Commit is left
  // next to nothing (the file system commits a large file's blocks slowly
  // at the end even when their data went out before).
  bool Flush(bool wait = false);
  // Writes out everything and renames the file over the final path.
  bool Commit();
  const std::string& Error() const { return error_; }
  // Removes the temporary chart files of the document base (the data
  // document's path without its extension, file name part only) in the
  // folder that a viewer which died left: those no live process holds.
  static void RemoveAbandoned(const std::string& folder, const std::string& base);

private:
  bool Fail();
  std::string path_, temporary_, error_;
  std::FILE* stream_ = nullptr;
  off_t writtenBack_ = 0;  // the part the disk was asked to write
};
