#pragma once
// The one writer of every file the host, the front end and the viewer write.
// A file is made as a temporary created exclusively beside its target and
// renamed over the target when complete: a reader never sees half a file, a
// write that fails leaves the earlier file whole, and a symlink planted where
// the file goes is replaced, never written through. A log that grows is
// appended to through a descriptor opened without following links.
//
// HALVARD_FAIL_WRITES (file names, separated by commas) makes every write of
// a file of such a name fail as a full disk would, so that what a full disk
// does is testable without one.
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "WinTypes.h"

class WINAPI_EXPORT TReplacingFile {
public:
  // Creates the temporary file exclusively in the folder of path, with the
  // permissions given.
  explicit TReplacingFile(std::string path, mode_t mode = 0644);
  // Removes the temporary file unless it replaced the target.
  ~TReplacingFile();
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  // Null when the temporary file could not be made (Error() says why).
  std::FILE* Stream() const { return stream_; }
  const std::string& Path() const { return path_; }
  // Hands what the stream holds to the file; once a good part of it is
  // there, the disk starts writing it in the background, so that Complete
  // waits for the last part of a large file only. A writer on a thread of
  // its own passes wait: it waits for the part well behind the end itself,
  // and Complete is left the last few megabytes.
  bool Flush(bool wait = false);
  // Writes out everything (and, with sync, waits until it is on the disk);
  // the target is not touched yet, so that files that belong together can
  // all be made before any of them replaces its old one.
  bool Complete(bool sync = true);
  // Renames the completed file over the target.
  bool Replace();
  bool Commit(bool sync = true) { return Complete(sync) && Replace(); }
  const std::string& Error() const { return error_; }

private:
  bool Fail();
  std::string path_, temporary_, error_;
  std::FILE* stream_ = nullptr;
  off_t writtenBack_ = 0;  // the part the disk was asked to write
  off_t waitedFor_ = 0;    // the part a waiting writer saw written
  bool completed_ = false;
};

// The whole file at once through TReplacingFile; on failure error says why.
// Settings saved a key at a time pass sync false: the rename still keeps a
// reader from half a file, without a wait for the disk on every key.
WINAPI_EXPORT bool WriteReplacingFile(const std::string& path, std::string_view content, std::string* error = nullptr,
                                      mode_t mode = 0644, bool sync = true);

// A copy of the file from, made through WriteReplacingFile.
WINAPI_EXPORT bool CopyReplacingFile(const std::string& from, const std::string& to, std::string* error = nullptr);

// A log: lines appended, each whole or not at all. The file is opened without
// following a link and taken only when it is a regular file of one name;
// anything else in its place (a symlink, a hard link, a pipe) is replaced by
// a new file through the rename. A file it creates has the permissions given.
class WINAPI_EXPORT TAppendingFile {
public:
  // fresh: a new file replaces what is there (a log of one run).
  explicit TAppendingFile(std::string path, mode_t mode = 0600, bool fresh = false);
  ~TAppendingFile();
  TAppendingFile(const TAppendingFile&) = delete;
  TAppendingFile& operator=(const TAppendingFile&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // Appends all of text, or nothing: a write that fails half-way is cut off.
  bool Append(std::string_view text);
  const std::string& Path() const { return path_; }
  const std::string& Error() const { return error_; }

private:
  bool Fail();
  int OpenExisting();
  std::string path_, error_;
  int fd_ = -1;
};
