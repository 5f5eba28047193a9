#pragma once
// The engine's reading of the front end's settings file Kestra.ini, section
// "Tessaly". The engine only reads it; the front end writes it.
#include <string>

#include "TPellarObject.h"

std::string GetKestraIniPath();

class TKestraPreferences : public TPellarObject {
public:
  const char* ClassName() const override { return "TKestraPreferences"; }
  void Load();
  void LoadFrom(const std::string& iniPath);

  std::string ModelPath;
  std::string SimcodeCompilePath;
  bool SimcodeCreateCompiledOutput = false;
  bool AlwaysLoadErrorFile = false;
  bool ShowHints = true;
  bool ShowWarnings = true;
};
