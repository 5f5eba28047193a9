#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "WinTempFiles.h"

TOutputFile::TOutputFile(std::string path) : path_(std::move(path)) {
  // A hidden name with the random part last, so that nothing that looks for
  // result files by their extension takes it for one.
  const size_t slash = path_.find_last_of('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  temporary_ = path_.substr(0, nameAt) + "." + path_.substr(nameAt) + ".XXXXXX";
  const int fd = CreateHeldTempFile(temporary_);
  if (fd < 0) {
    Fail();
    temporary_.clear();
    return;
  }
  fchmod(fd, 0644);  // mkstemp makes the file private; results are for everyone
  stream_ = fdopen(fd, "wb");
  if (!stream_) {
    Fail();
    close(fd);
  }
}

TOutputFile::~TOutputFile() {
  if (stream_) std::fclose(stream_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

bool TOutputFile::Fail() {
  error_ = std::strerror(errno);
  return false;
}

bool TOutputFile::Flush(bool wait) {
  // About what a disk writes in a few milliseconds: fewer requests than
  // pieces of a file, yet started well before the end.
  constexpr off_t kWriteBehind = 1 << 20;
  if (!stream_ || std::fflush(stream_) != 0) return false;
  const off_t end = ftello(stream_);
  if (end - writtenBack_ >= kWriteBehind) {
    if (wait && fdatasync(fileno(stream_)) != 0) return Fail();
    // Otherwise only a start: a file system that cannot take the hint loses
    // nothing, Commit still syncs the whole file.
    if (!wait) sync_file_range(fileno(stream_), writtenBack_, end - writtenBack_, SYNC_FILE_RANGE_WRITE);
    writtenBack_ = end;
  }
  return true;
}

bool TOutputFile::Commit() {
  if (!stream_) return false;
  const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_) && fsync(fileno(stream_)) == 0;
  if (!written) return Fail();
  // Renamed while still open: closing first would let the hold go while the
  // temporary name is still there for another run to take as abandoned.
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) return Fail();
  temporary_.clear();
  std::FILE* stream = stream_;
  stream_ = nullptr;
  return std::fclose(stream) == 0 || Fail();
}

void TOutputFile::RemoveAbandoned(const std::string& folder, const std::string& base) {
  const std::string prefix = "." + base;
  RemoveAbandonedTempFiles(folder, [&prefix](const std::string& name) {
    // ".<base>_<chart>.csv.XXXXXX" and ".<base>_<chart>.png.XXXXXX"
    if (name.size() < prefix.size() + 12 || name.compare(0, prefix.size() + 1, prefix + "_") != 0) return false;
    const std::string head = name.substr(0, name.size() - 6);
    return (head.ends_with(".csv.") || head.ends_with(".png.")) && EndsWithTempSuffix(name, head);
  });
}
