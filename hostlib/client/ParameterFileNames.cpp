/*
 * Carries a file name that holds "|" through a parameter string by naming an open descriptor of
 * the file instead, and turns such a name back. The sender's object owns the descriptor, so it has
 * to live until the receiver has called ReceivedFileName.
 */
#include "ParameterFileNames.h"
#include <fcntl.h>
#include <unistd.h>
#include <climits>
#include <string_view>

namespace {
constexpr std::string_view kDescriptorFolder = "/proc/self/fd/";
}  // namespace

TParameterFileName::TParameterFileName(const std::string& fileName) : text_(fileName) {
  if (fileName.find('|') == std::string::npos) return;
  // O_CLOEXEC keeps the descriptor from programs started in the meantime.
  descriptor_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ >= 0) text_ = std::string(kDescriptorFolder) + std::to_string(descriptor_);
}

TParameterFileName::~TParameterFileName() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::string ReceivedFileName(const std::string& text) {
  if (text.compare(0, kDescriptorFolder.size(), kDescriptorFolder) != 0) return text;
  const std::string_view number = std::string_view(text).substr(kDescriptorFolder.size());
  // "/proc/self/fd/12" passes, while "/proc/self/fd/12/x" is an ordinary name and is answered
  // unchanged.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return text;
  char target[PATH_MAX];
  const ssize_t length = ::readlink(text.c_str(), target, sizeof target - 1);
  // Only a file that is still there: a deleted one reads "... (deleted)".
  if (length <= 0 || target[0] != '/' || ::access(std::string(target, size_t(length)).c_str(), F_OK) != 0) return text;
  return std::string(target, size_t(length));
}
