#pragma once
// Where a SIMetrix installation lives: the stored install path (through the
// running server "Sim", else the store itself), the registry's open command,
// or a folder the user picks.
#include <string>
#include "HostClient.h"
#include "SimInterfaces.h"

// The ISIMetrixPreferences of the running server "Sim"; nil when there is none.
TIntf<ISIMetrixPreferences> GetSIMetrixPreferences();
std::string GetStoredSIMetrixInstallPath();
void StoreSIMetrixInstallPath(const std::string& path);
// The installation folder named by the registry's SIMetrix open command,
// with its trailing separator; empty when the key cannot be read.
std::string ReadSIMetrixRegistryPath();
// The folder the user picks; empty on cancel.
std::string BrowseForSIMetrixFolder();
// True when path, or its parent, holds both programs under "bin/"; the path
// then ends with a separator and names the installation itself.
bool IsValidSIMetrixFolder(std::string& path);
void FindSIMetrixInstallation(bool allowBrowse, bool storeResult, std::string& path);
bool IsSIMetrixInstalled();

// The installation folder of an open command's text (the part after the key
// read), for the registry route and its tests.
std::string SIMetrixFolderOfCommand(const std::string& command);
