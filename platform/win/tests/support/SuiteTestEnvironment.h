#pragma once
// The folders ctest hands every test (cmake/SuiteTargets.cmake): the program
// folder with the built modules, and the source tree. A test program started
// by hand without them fails naming the variable, instead of reading null.
// Kept in the lowest folder's tests so that every test folder may include it.
#include <cstdlib>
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
inline std::string SourceDir() { return EnvironmentFolder("SUITE_SOURCE_DIR"); }
}  // namespace suite_test
