#pragma once
// The folders of every test: the program folder with the built modules, which
// ctest hands over (cmake/SuiteTargets.cmake), and the source tree, which
// SUITE_SOURCE_DIR names or else the configure step wrote beside the modules.
// A test program started by hand without them fails naming the variable,
// instead of reading null.
// Kept in the lowest folder's tests so that every test folder may include it.
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace suite_test {
inline std::string EnvironmentFolder(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value)
    throw std::runtime_error(std::string(name) + " is not set: run the tests through ctest, or set SUITE_BIN_DIR=" +
                             "<build>/bin and SUITE_SOURCE_DIR=<source tree>");
  return value;
}
inline std::string BinDir() { return EnvironmentFolder("SUITE_BIN_DIR"); }
inline std::string SourceDir() {
  const char* value = std::getenv("SUITE_SOURCE_DIR");
  if (value && *value) return value;
  std::ifstream written(BinDir() + "/suite_source_dir.txt");
  std::string folder;
  if (std::getline(written, folder) && !folder.empty()) return folder;
  return EnvironmentFolder("SUITE_SOURCE_DIR");
}
}  // namespace suite_test
