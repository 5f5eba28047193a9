#include "WinFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "WinTempFiles.h"

namespace {

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The test hook: a write of a file named in HALVARD_FAIL_WRITES fails with
// the error of a full disk.
bool WriteFails(const std::string& path) {
  const char* names = std::getenv("HALVARD_FAIL_WRITES");
  if (!names || !*names) return false;
  const std::string name = FileNamePart(path);
  for (std::string_view rest = names; !rest.empty();) {
    const size_t comma = rest.find(',');
    if (rest.substr(0, comma) == name) {
      errno = ENOSPC;
      return true;
    }
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return false;
}

// A hidden name with the random part last, so that nothing that looks for
// files by their extension takes it for one.
std::string TemporaryPattern(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, nameAt) + "." + path.substr(nameAt) + ".XXXXXX";
}

// Done counts what went in, also when the write fails part way.
bool WriteAll(int fd, std::string_view text, size_t* written = nullptr) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n > 0) done += size_t(n);
    else if (n == 0 || errno != EINTR) break;
  }
  if (written) *written = done;
  return done == text.size();
}

}  // namespace

TReplacingFile::TReplacingFile(std::string path, mode_t mode) : path_(std::move(path)) {
  temporary_ = TemporaryPattern(path_);
  const int fd = CreateHeldTempFile(temporary_);
  if (fd < 0) {
    Fail();
    temporary_.clear();
    return;
  }
  fchmod(fd, mode);  // mkstemp makes the file private
  stream_ = fdopen(fd, "wb");
  if (!stream_) {
    Fail();
    close(fd);
  }
}

TReplacingFile::~TReplacingFile() {
  if (stream_) std::fclose(stream_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

bool TReplacingFile::Fail() {
  error_ = std::strerror(errno);
  return false;
}

bool TReplacingFile::Flush(bool wait) {
  // About what a disk writes in a few milliseconds: fewer requests than
  // pieces of a file, yet started well before the end.
  constexpr off_t kWriteBehind = 1 << 20;
  // What a waiting writer leaves the disk to finish: Complete waits for
  // about this much at most.
  constexpr off_t kWaitBehind = 8 << 20;
  if (!stream_ || std::fflush(stream_) != 0) return false;
  const off_t end = ftello(stream_);
  if (end - writtenBack_ < kWriteBehind) return true;
  const int fd = fileno(stream_);
  // Only a start: a file system that cannot take the hint loses nothing,
  // Complete still syncs the whole file.
  sync_file_range(fd, writtenBack_, end - writtenBack_, SYNC_FILE_RANGE_WRITE);
  writtenBack_ = end;
  // A writer on a thread of its own waits for the part well behind the end
  // (the data only: a sync of the file at every piece would commit the file
  // system's journal each time, and the run would go at that pace).
  if (wait && end - waitedFor_ >= 2 * kWaitBehind) {
    const off_t to = end - kWaitBehind;
    constexpr unsigned kWait = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    if (sync_file_range(fd, waitedFor_, to - waitedFor_, kWait) != 0 && errno == EIO) return Fail();
    waitedFor_ = to;
  }
  return true;
}

bool TReplacingFile::Complete(bool sync) {
  if (!stream_) return false;
  if (completed_) return true;
  const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_) && (!sync || fsync(fileno(stream_)) == 0);
  if (!written || WriteFails(path_)) return Fail();
  completed_ = true;
  return true;
}

bool TReplacingFile::Replace() {
  if (!completed_) return false;
  // Renamed while still open: closing first would let the hold go while the
  // temporary name is still there for another run to take as abandoned.
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) return Fail();
  temporary_.clear();
  std::FILE* stream = stream_;
  stream_ = nullptr;
  return std::fclose(stream) == 0 || Fail();
}

bool WriteReplacingFile(const std::string& path, std::string_view content, std::string* error, mode_t mode, bool sync) {
  TReplacingFile file(path, mode);
  const bool written = file.Stream() && std::fwrite(content.data(), 1, content.size(), file.Stream()) == content.size();
  if (written && file.Commit(sync)) return true;
  if (error) *error = file.Error().empty() ? std::strerror(errno) : file.Error();
  return false;
}

bool CopyReplacingFile(const std::string& from, const std::string& to, std::string* error) {
  std::ifstream in(from, std::ios::binary);
  const std::string text = in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
  if (in && !in.bad()) return WriteReplacingFile(to, text, error);
  if (error) *error = std::strerror(errno);
  return false;
}

TAppendingFile::TAppendingFile(std::string path, mode_t mode, bool fresh) : path_(std::move(path)) {
  if (!fresh) fd_ = OpenExisting();
  if (fd_ >= 0) {
    struct stat st {};
    if (fstat(fd_, &st) == 0 && (st.st_mode & 07777 & ~mode) != 0) fchmod(fd_, st.st_mode & mode);
    return;
  }
  if (!error_.empty()) return;
  // A new, empty file renamed into place: whatever held the name goes.
  std::string temporary = TemporaryPattern(path_);
  fd_ = CreateHeldTempFile(temporary);
  if (fd_ < 0) {
    Fail();
    return;
  }
  fchmod(fd_, mode);
  // Every line at the end, as with a log found there: whatever else adds to
  // the file, no line overwrites another.
  fcntl(fd_, F_SETFL, O_APPEND);
  if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
    Fail();
    unlink(temporary.c_str());
    close(fd_);
    fd_ = -1;
  }
}

int TAppendingFile::OpenExisting() {
  // Not blocking: a pipe planted in the log's place would hold the open.
  const int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT && errno != ELOOP && errno != ENXIO) Fail();
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) return fd;
  close(fd);  // not a log of ours: replaced, not written to
  return -1;
}

TAppendingFile::~TAppendingFile() {
  if (fd_ >= 0) close(fd_);
}

bool TAppendingFile::Fail() {
  error_ = std::strerror(errno);
  return false;
}

bool TAppendingFile::Append(std::string_view text) {
  if (fd_ < 0) return false;
  // No look at the end first: a log takes a line per step, and only a write
  // that fails part way needs to know where its line began.
  size_t written = 0;
  if (!WriteFails(path_) && WriteAll(fd_, text, &written)) return true;
  Fail();
  struct stat st {};
  if (written > 0 && fstat(fd_, &st) == 0 && st.st_size >= off_t(written) &&
      ftruncate(fd_, st.st_size - off_t(written)) != 0) {
    // The cut failed too: the log ends in part of a line, the error stands.
  }
  return false;
}
