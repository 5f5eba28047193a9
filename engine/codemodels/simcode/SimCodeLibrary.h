#pragma once
// The SimCode model library: finds one model for a device instance, in source
// (compiled here) or as compiled text, and the library mode "MakeBinFile"
// that compiles every source model of a library into a ".bin" file in the
// compile folder, itself a library that an instance's "file" can name.
#include <string>
#include <vector>

#include "SimCodeProgram.h"

inline constexpr const char* kSimCodeDefaultLibrary = "sim_code.txt";
inline constexpr const char* kSimCodeLibraryMode = "MakeBinFile";

struct TSimCodeLoadRequest {
  std::string NetlistName;                             // a relative library resolves against its folder
  std::string FileParameter = kSimCodeDefaultLibrary;  // the instance's "file"
  std::string FuncName;                                // the instance's "func"
  std::string InstanceName;
  int NIn = 0, NOut = 0;  // the device's pins
  int Mode = 1;           // 1 for an "xsimcode" instance
  // The settings SimcodeCompilePath (relative to the settings folder) and
  // SimcodeCreateCompiledOutput.
  std::string CompilePath;
  std::string SettingsFolder;
  bool CreateCompiledOutput = false;
};

struct TSimCodeLoadResult {
  int Status = 0;                       // 0 or the error number
  std::vector<std::string> ErrorLines;  // for the simulation's error file
  std::string ContextError;             // the code-model context's error text
  std::string Message;                  // for the code-model message report
  std::vector<std::string> ListingLines;
  std::string CompiledTextFile;  // the ".bin" file of library mode
};

// Fills program (the record kept in the instance's event state) with the
// model; false on failure, whose texts the result holds. On success in library
// mode the program is the last model handled.
bool LoadSimCodeModel(const TSimCodeLoadRequest& request, TSimCodeProgram& program, TSimCodeLoadResult& result);

// The compile folder: a relative setting resolves against the settings folder.
std::string SimCodeCompileFolder(const std::string& compilePath, const std::string& settingsFolder);
// The ".bin" file of a netlist in the compile folder.
std::string SimCodeCompiledTextFile(const std::string& folder, const std::string& netlistName);
