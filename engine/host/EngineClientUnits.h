#pragma once
// The routines that only the engine's build of the shared client units adds:
// a local extension change, the host's file-name routine, natural ordering,
// the application-data folder and unique temporary files.
#include <string>

// The extension of the file-name part replaced (a dot in a folder name is no
// extension); a name without one gets the new extension appended.
std::string VFS_ChangeFileExt(const std::string& fileName, const std::string& newExtension);
// The file-name part as the host computes it (empty without the host's
// export) is the client library's Client_ExtractFileNameFromPath.
int NaturalCompareStrings(const std::string& a, const std::string& b, bool caseSensitive);
std::string GetUserAppDataFolderEx();
// A new, empty, uniquely named file created exclusively in the folder (or the
// system's temporary folder); empty text on failure.
std::string GetTempFileNameInTempDir();
std::string GetTempFileNameIn(const std::string& folder);
