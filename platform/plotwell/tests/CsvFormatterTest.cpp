// Rows handed to the formatter reach the file as the CSV text of their
// values, in the order they came, however many threads turn blocks of them
// into text, or none (the caller does).
#include "CsvFormatter.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CsvWriter.h"
#include "OutputFile.h"

namespace {

TEST(CsvFormatter, BlocksReachTheFileInTheOrderTheyCame) {
  std::string pattern = (std::filesystem::temp_directory_path() / "csvformat-XXXXXX").string();
  const std::filesystem::path folder = mkdtemp(pattern.data());
  constexpr size_t kCells = 3000, kRows = 60;
  for (size_t threads : {0, 1, 3}) {
    SCOPED_TRACE(threads);
    const std::string path = (folder / ("rows" + std::to_string(threads) + ".csv")).string();
    // Blocks (a few rows of this width) of short and of long forms by
    // turns: a thread formats a short one while another is still at a long
    // one before it. Made first, so that the rows are handed faster than
    // they are formatted.
    const size_t blockRows = 16 * 1024 / kCells;
    std::vector<double> values(kCells * kRows);
    std::string expected;
    for (size_t v = 0; v < values.size(); ++v) {
      const size_t row = v / kCells;
      values[v] = (row / blockRows) % 2 ? std::sin(1e-3 * static_cast<double>(v)) : static_cast<double>(row);
      expected += FormatCsvNumber(values[v]) + (v % kCells + 1 < kCells ? "," : "\n");
    }
    // The work given aside is done once, on a thread of the formatter's
    // (not at all without threads).
    std::atomic<int> asides = 0;
    std::atomic<bool> asideOnCaller = false;
    const std::thread::id caller = std::this_thread::get_id();
    {
      TOutputFile file(path);
      ASSERT_TRUE(file.Stream());
      TCsvFormatter formatter(file, kCells, threads, [&] {
        ++asides;
        asideOnCaller = std::this_thread::get_id() == caller;
      });
      for (size_t r = 0; r < kRows; ++r) std::copy_n(&values[r * kCells], kCells, formatter.NextRow());
      // With threads, what comes after the rows is done on one of them once
      // all are in the file; without, the caller waits.
      std::promise<bool> done;
      if (formatter.Then([&](bool written) { done.set_value(written && file.Commit(false)); }))
        ASSERT_TRUE(done.get_future().get());
      else ASSERT_TRUE(formatter.Drain() && file.Commit(false));
      EXPECT_EQ(formatter.Then([](bool) {}), threads > 0);
    }
    EXPECT_EQ(asides, threads > 0 ? 1 : 0);
    EXPECT_FALSE(asideOnCaller);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(text.str() == expected) << text.str().size() << " bytes against " << expected.size();
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
