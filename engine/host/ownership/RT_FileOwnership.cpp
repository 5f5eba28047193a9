#include "RT_FileOwnership.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "AnsiText.h"
#include "Classes.h"
#include "HostLinks.h"
#include "SysUtils.h"

namespace {

std::size_t NameStart(const std::string& path) {
  std::size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? 0 : p + 1;
}

std::string FolderOf(const std::string& path) {
  std::size_t p = NameStart(path);
  return p == 0 ? std::string(".") : path.substr(0, p - 1);
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The whole of a regular file; false for a folder or a file we cannot read.
bool ReadWholeFile(const std::string& path, std::string& text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char buffer[4096];
  while (ok) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    else text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

// Lines ended by CR LF, LF or a lone CR.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Writes all of data to the descriptor; false on any failure.
bool WriteAll(int fd, const std::string& data) {
  for (std::size_t done = 0; done < data.size();) {
    ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<std::size_t>(w);
  }
  return true;
}

// The text into a new file beside the target, which then replaces it; the
// old file stays whole when anything fails. Answers the error number, 0 on
// success.
int WriteReplacing(const std::string& target, const std::string& data) {
  std::string temporary = FolderOf(target) + "/.~" + target.substr(NameStart(target)) + "XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return errno;
  // The new file gets the old one's permissions, or the usual ones for a new file.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  int error = 0;
  if (!WriteAll(fd, data) || ::fsync(fd) != 0) error = errno ? errno : EIO;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error) ::unlink(temporary.c_str());
  return error;
}

// Copies the file into a new file created exclusively in the folder; answers
// the new file's name, empty on failure (nothing is left behind then).
std::string CopyIntoFolder(const std::string& source, const std::string& folder) {
  std::string pattern = folder + "/.~pellarXXXXXX";
  int out = ::mkstemp(pattern.data());
  if (out < 0) return {};
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = in >= 0;
  char buffer[65536];
  while (ok) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false;
      else done += w;
    }
  }
  if (in >= 0) ::close(in);
  if (ok && ::fsync(out) != 0) ok = false;
  if (::close(out) != 0) ok = false;
  if (!ok) {
    ::unlink(pattern.c_str());
    return {};
  }
  return pattern;
}

// Renames the temporary file over the target; across file systems through a
// copy in the target's folder. Never removes the target first.
bool MoveOver(const std::string& temporaryPath, const std::string& targetPath, std::string& keptPath) {
  if (std::rename(temporaryPath.c_str(), targetPath.c_str()) == 0) return true;
  if (errno == EXDEV) {
    std::string copy = CopyIntoFolder(temporaryPath, FolderOf(targetPath));
    if (!copy.empty()) {
      if (std::rename(copy.c_str(), targetPath.c_str()) == 0) {
        ::unlink(temporaryPath.c_str());
        return true;
      }
      ::unlink(copy.c_str());
    }
  }
  keptPath = temporaryPath;
  return false;
}

}  // namespace

std::string GetOwnershipFileName(const std::string& documentPath) {
  std::size_t p = NameStart(documentPath);
  return documentPath.substr(0, p) + "~$" + documentPath.substr(p) + "_loc";
}

bool ReadOwnershipFile(const std::string& documentPath, TFileOwnershipDetails& details) {
  details = TFileOwnershipDetails{};
  std::string lockName = GetOwnershipFileName(documentPath);
  if (!PathExists(lockName)) return false;
  std::string text;
  if (!ReadWholeFile(lockName, text)) throw std::runtime_error("Cannot read " + lockName);
  static const struct {
    const char* Key;
    std::string TFileOwnershipDetails::*Field;
  } Keys[] = {{"ComputerName", &TFileOwnershipDetails::ComputerName},
              {"UserName", &TFileOwnershipDetails::UserName},
              {"ProcessID", &TFileOwnershipDetails::ProcessID}};
  for (const std::string& line : SplitLines(text)) {
    for (const auto& k : Keys) {
      std::size_t n = std::char_traits<char>::length(k.Key);
      // The value follows the key word and one further character (the "=").
      if (line.compare(0, n, k.Key) == 0) details.*k.Field = line.size() > n + 1 ? line.substr(n + 1) : "";
    }
  }
  return !details.ComputerName.empty() && !details.UserName.empty() && !details.ProcessID.empty();
}

bool IsFileOwnedByOther(const std::string& documentPath, std::string& computerName, std::string& userName) {
  computerName.clear();
  userName.clear();
  try {
    TFileOwnershipDetails details;
    if (!ReadOwnershipFile(documentPath, details)) return false;
    computerName = details.ComputerName;
    userName = details.UserName;
    return !(SameText(details.ComputerName, GetComputerNameText()) && SameText(details.UserName, GetUserNameText()) &&
             SameText(details.ProcessID, GetProcessIdText()));
  } catch (...) {
    return true;  // a lock we cannot read is somebody's lock
  }
}

void ReportLockedFile(const std::string& documentPath, const std::string& computerName, const std::string& userName,
                      int mode) {
  if (mode == 1) PostLockedFileMessage(documentPath, computerName, userName);
  else if (mode == 2) ShowLockedFileWarning(documentPath, computerName, userName);
}

void PostLockedFileMessage(const std::string& documentPath, const std::string& computerName,
                           const std::string& userName) {
  THostPanelMessage m;
  m.Kind = "[Locked File]";
  m.Text = documentPath.substr(NameStart(documentPath)) + " is used by " + userName + " on " + computerName +
           ". You will not be able to save your changes.";
  m.Source = "Halvard";
  m.Document = documentPath;
  m.CallbackProcess = "Quaystone:OpenObject";
  m.CallbackParameters = "FileName=" + documentPath;
  m.ImageIndex = 73;
  PostHostPanelMessages({m});
}

void ShowLockedFileWarning(const std::string& documentPath, const std::string& computerName,
                           const std::string& userName) {
  ShowHostWarningBox(documentPath.substr(NameStart(documentPath)) + " is used and locked by " + userName + " on " +
                     computerName + ".\nYou will not be able to save your changes.");
}

bool ReplaceDocumentFile(const std::string& temporaryPath, const std::string& targetPath, std::string* keptPath) {
  if (keptPath) keptPath->clear();
  if (SameText(temporaryPath, targetPath)) return true;
  std::string computer, user;
  if (IsFileOwnedByOther(targetPath, computer, user)) {
    ReportLockedFile(targetPath, computer, user, 1);
    ::unlink(temporaryPath.c_str());
    return false;
  }
  bool result = true;
  THostDocumentUpdate update(targetPath);  // brackets the change for the host, on every path
  if (PathExists(temporaryPath)) {
    std::string kept;
    result = MoveOver(temporaryPath, targetPath, kept);
    if (!result && keptPath) *keptPath = kept;
  }
  return result;
}

bool SaveStringsToFile(const TStrings& lines, const std::string& fileName) {
  std::string computer, user;
  if (IsFileOwnedByOther(fileName, computer, user)) {
    ReportLockedFile(fileName, computer, user, 1);
    return false;
  }
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) text += Utf8ToAnsi(lines.Strings(i)) + "\r\n";
  THostDocumentUpdate update(fileName);  // the host's document hears of the change before and after it
  if (int error = WriteReplacing(fileName, text))
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(error));
  update.End();
  return true;
}

std::string GetProcessIdText() { return std::to_string(static_cast<long>(::getpid())); }
