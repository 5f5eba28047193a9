/*
 * Finds the settings file in the user's application data folder and fills the engine's options
 * from one section of it, passing a default for each key.
 */
#include "Kestra_Preferences.h"

#include "EngineClientUnits.h"
#include "HostLinks.h"

namespace {
const char* const Section = "Tessaly";
const char* const DefaultModelFolder = "Sim\\";
}  // namespace

std::string GetKestraIniPath() {
  std::string folder = GetUserAppDataFolderEx();
  // An empty folder gets no separator, so the result is then the bare file name.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  std::string path = folder + "Kestra.ini";
  return path.size() > 255 ? path.substr(0, 255) : path;
}

void TKestraPreferences::Load() { LoadFrom(GetKestraIniPath()); }

void TKestraPreferences::LoadFrom(const std::string& iniPath) {
  const THostIniFile ini(iniPath);
  ModelPath = ini.ReadString(Section, "ModelPath", DefaultModelFolder);
  SimcodeCompilePath = ini.ReadString(Section, "SimcodeCompilePath", DefaultModelFolder);
  SimcodeCreateCompiledOutput = ini.ReadInteger(Section, "SimcodeCreateCompiledOutput", 0) != 0;
  AlwaysLoadErrorFile = ini.ReadInteger(Section, "AlwaysLoadErrorFile", 0) != 0;
  ShowHints = ini.ReadInteger(Section, "ShowHints", 1) != 0;
  ShowWarnings = ini.ReadInteger(Section, "ShowWarnings", 1) != 0;
  // Replaces a path that reads back empty, so both paths are non-empty after a load.
  if (ModelPath.empty()) ModelPath = DefaultModelFolder;
  if (SimcodeCompilePath.empty()) SimcodeCompilePath = DefaultModelFolder;
}
