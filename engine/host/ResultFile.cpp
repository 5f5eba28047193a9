/*
 * Writes a text to a hidden temporary file in the target's folder and moves it over the target on
 * Commit. Open comes first, Write adds text, and Commit or Discard ends the cycle, after which the
 * object can be opened again. A failed write is remembered and makes Commit delete the temporary
 * file instead of moving it.
 */
#include "ResultFile.h"

#include <unistd.h>

#include <sys/stat.h>
#include <cstdio>

#include "RT_FileOwnership.h"
#include "WinTempFiles.h"

bool TResultFile::Open(const std::string& target) {
  Discard();
  struct stat st {};
  if (target.empty() || (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) return false;
  const std::size_t slash = target.find_last_of('/');
  // The folder keeps its slash, so the temporary file lands beside the target, where a rename
  // stays within one file system: out/run.lis gives out/.run.lis.~XXXXXX.
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = folder + "." + name + ".~XXXXXX";
  const int fd = CreateHeldTempFile(pattern);
  if (fd < 0) return false;
  File.Handle = ::fdopen(fd, "wb");
  if (!File.Handle) {
    ::close(fd);
    ::unlink(pattern.c_str());
    return false;
  }
  // mkstemp makes the file private; a result file has the usual permissions.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  TargetName = target;
  TemporaryName = pattern;
  WriteFailed = false;
  return true;
}

bool TResultFile::Write(const std::string& text) {
  if (!File.IsOpen()) return false;
  if (!File.Write(text)) WriteFailed = true;
  return !WriteFailed;
}

bool TResultFile::Commit(std::string* keptPath) {
  if (keptPath) keptPath->clear();
  if (!File.IsOpen()) return false;
  // The data must be on disk before the move, or a power cut could leave the target's name on an
  // incomplete file.
  bool ok = !WriteFailed && std::fflush(File.Handle) == 0 && ::fsync(::fileno(File.Handle)) == 0;
  // Moved while still open: closing first would let the hold go while the
  // temporary name is still there for another run to take as abandoned.
  if (!ok) {
    ::unlink(TemporaryName.c_str());
  } else {
    ok = ReplaceDocumentFile(TemporaryName, TargetName, keptPath);
  }
  // fclose stands first so that it runs even when ok is already false.
  ok = std::fclose(File.Handle) == 0 && ok;
  File.Handle = nullptr;
  TemporaryName.clear();
  return ok;
}

void TResultFile::RemoveAbandoned(const std::string& target) {
  const std::size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
  const std::string prefix = "." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".~";
  RemoveAbandonedTempFiles(folder, [&prefix](const std::string& name) { return EndsWithTempSuffix(name, prefix); });
}

void TResultFile::Discard() {
  File.Close();
  if (!TemporaryName.empty()) ::unlink(TemporaryName.c_str());
  TemporaryName.clear();
  WriteFailed = false;
}
