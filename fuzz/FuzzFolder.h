#pragma once
// The folder of one fuzzing process for the files a reader opens: under the
// temporary folder, named by the process, removed when it ends. Folders of
// jobs that were killed (a timeout, running out of memory) and could not
// remove their own are removed by the next job of the same target.
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz_folder {
namespace fs = std::filesystem;

inline void RemoveFoldersOfDeadJobs(const fs::path& temporary, const std::string& prefix) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(temporary, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid > 0 && pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
}

inline fs::path& Folder() {
  static fs::path folder;
  return folder;
}

// prefix: the target's name and a dot ("fuzz_deck."); the first call makes it.
inline const fs::path& ProcessFolder(const std::string& prefix) {
  fs::path& folder = Folder();
  if (folder.empty()) {
    const fs::path temporary = fs::temp_directory_path();
    RemoveFoldersOfDeadJobs(temporary, prefix);
    folder = temporary / (prefix + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Folder(), ignored);
    });
  }
  return folder;
}

// The input as the file name in the folder, replaced whole.
inline fs::path WriteInput(const fs::path& folder, const std::string& name, std::string_view data) {
  const fs::path path = folder / name;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(data.data(), static_cast<std::streamsize>(data.size()));
  return path;
}
}  // namespace fuzz_folder
