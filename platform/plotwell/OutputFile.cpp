#include "OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

TOutputFile::TOutputFile(std::string path) : path_(std::move(path)) {
  // A hidden name with the random part last, so that nothing that looks for
  // result files by their extension takes it for one.
  const size_t slash = path_.find_last_of('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  temporary_ = path_.substr(0, nameAt) + "." + path_.substr(nameAt) + ".XXXXXX";
  const int fd = mkstemp(temporary_.data());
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

bool TOutputFile::Commit() {
  if (!stream_) return false;
  const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_) && fsync(fileno(stream_)) == 0;
  if (!written) return Fail();
  std::FILE* stream = stream_;
  stream_ = nullptr;
  if (std::fclose(stream) != 0) return Fail();
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) return Fail();
  temporary_.clear();
  return true;
}
