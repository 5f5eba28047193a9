// The text report of a library, written beside it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "LibraryReport.h"

namespace fs = std::filesystem;

// The report kind picks the class: 0 writes text, 1 gives the PDF class. The text file takes the
// library's name with its extension replaced, so lib.IntLib leads to lib.txt in the same folder.
TEST(LibraryReport, TextReportBesideTheLibrary) {
  fs::path dir = fs::temp_directory_path() / ("libreport_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string title = (dir / "lib.IntLib").string();
  auto report = CreateLibraryReport(0, title);
  report->BeginReport();
  report->BeginSection("S");
  report->WriteLine("a");
  report->EndSection();
  report->EndReport();
  // Read only after EndReport, when the report is complete.
  std::ifstream is(dir / "lib.txt");
  std::stringstream text;
  text << is.rdbuf();
  EXPECT_EQ(text.str(), "Simulation model report for: " + title + "\n" + std::string(50, '-') + "\nS\n\na\n");
  EXPECT_EQ(dynamic_cast<TLibraryReport_Text*>(report.get())->OutputFileName(), (dir / "lib.txt").string());

  // For kind 1 only the class and the absence of other.txt are checked, not a PDF's content.
  auto pdf = CreateLibraryReport(1, (dir / "other.IntLib").string());
  pdf->BeginReport();
  pdf->WriteLine("a");
  pdf->EndReport();
  EXPECT_NE(dynamic_cast<TLibraryReport_PDF*>(pdf.get()), nullptr);
  EXPECT_FALSE(fs::exists(dir / "other.txt"));
  fs::remove_all(dir);
}
