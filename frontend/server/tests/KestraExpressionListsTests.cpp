// Kestra's recent filter expressions through the whole road: the host loads
// the front end from a program folder of the test's own, whose example file
// fills the list; the host's options store keeps what the module saved.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>
#include "HostRunFixture.h"

namespace fs = std::filesystem;

namespace {
class KestraExpressionLists : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = FreshTestFolder("kestra_expressions");
    bin_ = dir_ / "bin";
    fs::create_directories(bin_ / "System");
    for (const auto& e : fs::directory_iterator(KESTRA_ENGINE_DIR)) fs::copy(e.path(), bin_ / e.path().filename());
  }
  void TearDown() override { fs::remove_all(dir_); }
  RunResult LoadAndExit() {
    std::ofstream(dir_ / "test.hscript") << "load " << (bin_ / "Kestra.so").string() << "\n";
    return RunHost("XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + (bin_ / "halvard").string(), dir_,
                   "--script " + (dir_ / "test.hscript").string());
  }
  fs::path Stored() const { return dir_ / "prefs/SIM/SIMRecentFilters.Txt"; }
  // The stored file's keys of the recent section, with its section checked.
  std::map<std::string, std::string> StoredKeys() const {
    std::map<std::string, std::string> keys;
    std::ifstream is(Stored());
    std::string line, section;
    while (std::getline(is, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') section = line;
      else if (size_t eq = line.find('='); eq != std::string::npos) {
        EXPECT_EQ(section, "[Recent SIM Filter Expressions]") << line;
        keys[line.substr(0, eq)] = line.substr(eq + 1);
      }
    }
    return keys;
  }
  fs::path dir_, bin_;
};
}  // namespace

TEST_F(KestraExpressionLists, TheOldExampleIsStoredInTheNewFormatAndReloadsAsSaved) {
  // Blank-line separated blocks: two lines, a bar, then single lines to 100
  // expressions, one more than the list keeps behind its all-entry.
  std::ofstream example(bin_ / "System/ExampleSIMFilters.Txt");
  example << "a\r\nb\r\n\r\n|\r\n\r\n";
  for (int i = 3; i <= 100; ++i) example << "e" << i << "\r\n\r\n";
  example << "not ended\r\n";
  example.close();

  RunResult r = LoadAndExit();
  ASSERT_EQ(r.code, 0) << r.err << r.trace;
  ASSERT_TRUE(fs::exists(Stored())) << r.trace;
  auto keys = StoredKeys();
  EXPECT_EQ(keys["NewFileFormat"], "True");
  EXPECT_EQ(keys["RecentExpressionCount"], "100");
  EXPECT_EQ(keys.count("RecentExpression1"), 0u);  // the all-entry
  EXPECT_EQ(keys["RecentExpression2"], "a|b");
  EXPECT_EQ(keys["RecentExpression3"], "||");
  EXPECT_EQ(keys["RecentExpression100"], "e99");
  EXPECT_EQ(keys.count("RecentExpression101"), 0u);
  EXPECT_EQ(keys["RecentHighlightParams2"], "Select=True|Zoom=True|Clear=True|Mask=True");
  EXPECT_EQ(keys["RecentDescription2"], "");
  for (auto& [key, value] : keys) {
    EXPECT_NE(value, "e100") << key;
    EXPECT_NE(value, "not ended") << key;
  }
  EXPECT_TRUE(fs::exists(dir_ / "prefs/SIM/SIMFavoriteFilters.Txt"));

  // Cleared flags, once under the writer's name and once under the reader's,
  // come back as saved; the stored file, not the example, fills the list.
  std::string text = ReadWholeFile(Stored());
  auto replace = [&text](const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("RecentHighlightParams2=Select=True|Zoom=True|Clear=True|Mask=True",
          "RecentHighlightParams2=Select=False|Zoom=True|Clear=False|Mask=False");
  replace("RecentHighlightParams3=Select=True|Zoom=True|Clear=True|Mask=True",
          "RecentHighlightParams3=Select=True|Zoom=False|ClearExisting=False|Mask=True");
  replace("RecentDescription4=", "RecentDescription4=third one");
  std::ofstream(Stored()) << text;
  std::ofstream(bin_ / "System/ExampleSIMFilters.Txt") << "other\r\n\r\n";

  r = LoadAndExit();
  ASSERT_EQ(r.code, 0) << r.err << r.trace;
  keys = StoredKeys();
  EXPECT_EQ(keys["RecentExpressionCount"], "100");
  EXPECT_EQ(keys["RecentExpression2"], "a|b");
  EXPECT_EQ(keys["RecentHighlightParams2"], "Select=False|Zoom=True|Clear=False|Mask=False");
  EXPECT_EQ(keys["RecentHighlightParams3"], "Select=True|Zoom=False|Clear=False|Mask=True");
  EXPECT_EQ(keys["RecentDescription4"], "third one");
  for (auto& [key, value] : keys) EXPECT_NE(value, "other") << key;
}
