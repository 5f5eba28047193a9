/*
 * Edits file names as text and creates temporary files, passing ordering and folder lookups on to
 * the host links. GetTempFileNameInTempDir finds the system's folder and hands it to
 * GetTempFileNameIn, which makes the file on disk and returns its path.
 */
#include "EngineClientUnits.h"

#include <stdlib.h>
#include <unistd.h>

#include "HostLinks.h"

std::string VFS_ChangeFileExt(const std::string& fileName, const std::string& newExtension) {
  std::size_t nameStart = fileName.find_last_of("/\\");
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  std::size_t dot = fileName.rfind('.');
  // A dot before the last separator belongs to a folder: "a.b/c" with ".cir" becomes "a.b/c.cir".
  if (dot == std::string::npos || dot < nameStart) return fileName + newExtension;
  return fileName.substr(0, dot) + newExtension;
}

int NaturalCompareStrings(const std::string& a, const std::string& b, bool caseSensitive) {
  return HostNaturalCompare(a, b, caseSensitive);
}

std::string GetUserAppDataFolderEx() { return HostUserAppDataFolder(); }

std::string GetTempFileNameInTempDir() {
  std::string folder = HostTempFolder();
  // The system's answer must fit a buffer of 255 characters.
  if (folder.empty() || folder.size() > 255) return {};
  return GetTempFileNameIn(folder);
}

std::string GetTempFileNameIn(const std::string& folder) {
  if (folder.empty()) return {};
  std::string pattern = folder;
  if (pattern.back() != '/' && pattern.back() != '\\') pattern += '/';
  pattern += "pelXXXXXX.tmp";
  // The call overwrites the six X in place, and 4 is the length of ".tmp". The file stays on disk
  // after the descriptor is closed.
  int fd = ::mkstemps(pattern.data(), 4);
  if (fd < 0) return {};
  ::close(fd);
  return pattern;
}
