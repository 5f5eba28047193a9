#pragma once
// A test with a fresh folder of its own under /tmp, removed after it, and
// the reading back of what the code under test wrote there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

// The whole file as bytes ("" when it cannot be read).
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TRunFolderTest : public ::testing::Test {
protected:
  // The folder is /tmp/<prefix>-XXXXXX.
  explicit TRunFolderTest(std::string prefix) : Prefix(std::move(prefix)) {}

  void SetUp() override {
    std::string pattern = "/tmp/" + Prefix + "-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Dir = pattern;
  }
  void TearDown() override {
    if (Dir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }

  const std::string Prefix;
  std::filesystem::path Dir;
};
