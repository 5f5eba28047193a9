#pragma once
// The library report writers: a plain-text file beside the library, or the
// PDF report (written by the host; nothing here).
#include <memory>
#include <string>

class TLibraryReport {
public:
  explicit TLibraryReport(std::string title) : title_(std::move(title)) {}
  virtual ~TLibraryReport() = default;
  virtual void BeginReport() = 0;
  virtual void EndReport() = 0;
  virtual void BeginSection(const std::string& title) = 0;
  virtual void EndSection() = 0;
  virtual void WriteLine(const std::string& text) = 0;
  const std::string& Title() const { return title_; }

private:
  std::string title_;
};

class TLibraryReport_Text : public TLibraryReport {
public:
  explicit TLibraryReport_Text(const std::string& title);
  void BeginReport() override;
  // Closes the file and has the host open and show it as a "Text" document.
  void EndReport() override;
  void BeginSection(const std::string& title) override;
  void EndSection() override {}
  void WriteLine(const std::string& text) override;
  const std::string& OutputFileName() const { return outputFileName_; }

private:
  std::string outputFileName_;
  std::string text_;  // written whole at the end
};

class TLibraryReport_PDF : public TLibraryReport {
public:
  using TLibraryReport::TLibraryReport;
  void BeginReport() override {}
  void EndReport() override {}
  void BeginSection(const std::string&) override {}
  void EndSection() override {}
  void WriteLine(const std::string&) override {}
};

// Kind 1: the PDF report; any other kind: the text report.
std::unique_ptr<TLibraryReport> CreateLibraryReport(int kind, const std::string& title);
